#include "printing/widgets/printer_paper_dialog.h"

#include "settings.h"
#include "support/fake_print_platform.h"
#include "translations.h"
#include "widgets/qt_text.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace bank_draft {
namespace {

using testing::FakePrinter;
using testing::FakePrintPlatform;

class PrinterPaperDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LANG = "fr";
        fake.printers = {FakePrinter("Plain"), FakePrinter("Office", {{"A4", 210000, 297000},
                                                                      {BILL_FORM_NAME, 175000, 115000}})};
        fake.default_name = "Office";
        dialog = std::make_unique<PrinterPaperDialog>(std::vector<std::string>{"Plain", "Office"}, nullptr);
        dialog->show();
    }
    void TearDown() override { LANG = saved_; }

    QComboBox* printers() const { return dialog->findChild<QComboBox*>("printer_list"); }
    QComboBox* papers() const { return dialog->findChild<QComboBox*>("paper_list"); }
    QStringList paper_labels() const
    {
        QStringList out;
        for (int i = 0; i < papers()->count(); ++i)
            out << papers()->itemText(i);
        return out;
    }
    void choose_printer(int index)
    {
        printers()->setCurrentIndex(index);
        emit printers()->activated(index);
    }

    FakePrintPlatform fake;
    std::unique_ptr<PrinterPaperDialog> dialog;
    std::string saved_ = LANG;
};

TEST_F(PrinterPaperDialogTest, TheDefaultPrinterShowsItsOwnBillFormFirstAndSelected)
{
    EXPECT_EQ(printers()->currentText(), "Office");
    EXPECT_EQ(paper_labels(), (QStringList{"Bill Of Exchange 175x115  (175 x 115 mm)", "A4", "Defaut imprimante"}));
    EXPECT_EQ(papers()->currentIndex(), 0);
    EXPECT_TRUE(printers()->hasFocus() || !dialog->isActiveWindow());
}

TEST_F(PrinterPaperDialogTest, ChangingPrinterRebuildsTheListAndReselectsTheBillEntry)
{
    papers()->setCurrentIndex(1);
    choose_printer(0);
    EXPECT_EQ(paper_labels(), (QStringList{"Bill Of Exchange 175x115  (175 x 115 mm)", "Defaut imprimante"}));
    EXPECT_EQ(papers()->currentIndex(), 0);
    QTest::mouseClick(dialog->findChild<QPushButton*>("btn_ok"), Qt::LeftButton);
    ASSERT_TRUE(dialog->choice());
    EXPECT_EQ(dialog->choice()->first, "Plain");
    EXPECT_EQ(dialog->choice()->second, (PaperSpec{BILL_FORM_NAME, 175000, 115000}));
}

TEST_F(PrinterPaperDialogTest, PrinterDefaultMeansNoPaper)
{
    papers()->setCurrentIndex(2);
    QTest::keyClick(printers(), Qt::Key_Return);
    ASSERT_TRUE(dialog->choice());
    EXPECT_EQ(dialog->choice()->first, "Office");
    EXPECT_FALSE(dialog->choice()->second);
}

TEST_F(PrinterPaperDialogTest, ReturnConfirmsOnlyFromThePrinterListAndEscapeCancels)
{
    QTest::keyClick(papers(), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->choice());
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->choice());
}

TEST_F(PrinterPaperDialogTest, CancelAndClosingGiveNothing)
{
    QTest::mouseClick(dialog->findChild<QPushButton*>("btn_cancel"), Qt::LeftButton);
    EXPECT_FALSE(dialog->choice());
    dialog->show();
    dialog->close();
    EXPECT_FALSE(dialog->choice());
}

}  // namespace
}  // namespace bank_draft
