/*
 * Opens the printer and paper dialog on a fake platform with two printers, works it by mouse,
 * keyboard and combo box signals, and reads the result from `choice()`. That result is a printer
 * name with an optional paper, or nothing when the dialog was not confirmed. The dialog draws on
 * the language and on the remembered `PRINT_CHOICE`, both global, so the fixture sets them before
 * building it and puts them back afterwards. Labels are expected in French.
 */
#include "printing/widgets/printer_paper_dialog.h"

#include "settings.h"
#include "support/fake_print_platform.h"
#include "translations.h"
#include "widgets/qt_text.h"

#include <QComboBox>
#include <QLabel>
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
        apply_language("fr");
        // Plain is given no forms, while Office lists A4 before the bill form. Sizes are in
        // thousandths of a millimetre: 175000 is shown as 175 mm.
        fake.printers_table = {FakePrinter("Plain"), FakePrinter("Office", {{"A4", 210000, 297000},
                                                                      {BILL_FORM_NAME, 175000, 115000}})};
        fake.default_name = "Office";
        PRINT_CHOICE = {};
        dialog = std::make_unique<PrinterPaperDialog>(std::vector<std::string>{"Plain", "Office"}, nullptr);
        dialog->show();
    }
    void TearDown() override
    {
        // `saved_` was filled when the fixture was constructed, before SetUp switched to French.
        apply_language(saved_);
        PRINT_CHOICE = {};
    }

    QComboBox* printers() const { return dialog->findChild<QComboBox*>("printer_list"); }
    QComboBox* papers() const { return dialog->findChild<QComboBox*>("paper_list"); }
    QStringList paper_labels() const
    {
        QStringList out;
        for (int i = 0; i < papers()->count(); ++i)
            out << papers()->itemText(i);
        return out;
    }
    // Qt emits `activated` only for a choice made by the user, not for `setCurrentIndex`, so the
    // signal is sent by hand.
    void choose_printer(int index)
    {
        printers()->setCurrentIndex(index);
        emit printers()->activated(index);
    }

    FakePrintPlatform fake;
    std::unique_ptr<PrinterPaperDialog> dialog;
    std::string saved_ = LANG;
};

// The bill form leads although the printer lists it second, and the entry for the printer's
// default comes last.
TEST_F(PrinterPaperDialogTest, TheDefaultPrinterShowsItsOwnBillFormFirstAndSelected)
{
    EXPECT_EQ(printers()->currentText(), "Office");
    EXPECT_EQ(paper_labels(), (QStringList{"Bill Of Exchange 175x115  (175 x 115 mm)", "A4", "Defaut imprimante"}));
    EXPECT_EQ(papers()->currentIndex(), 0);
    // A window that is not active cannot have the focus, so the check applies only when it is.
    EXPECT_TRUE(printers()->hasFocus() || !dialog->isActiveWindow());
}

// Starts from A4, so that index 0 afterwards shows a fresh selection. Plain has no bill form of
// its own, yet the entry is offered and gives the full 175 x 115 mm paper.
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

// Index 2 is the printer's default. The choice then holds a printer but an empty paper, which
// differs from no choice at all.
TEST_F(PrinterPaperDialogTest, PrinterDefaultMeansNoPaper)
{
    papers()->setCurrentIndex(2);
    QTest::keyClick(printers(), Qt::Key_Return);
    ASSERT_TRUE(dialog->choice());
    EXPECT_EQ(dialog->choice()->first, "Office");
    EXPECT_FALSE(dialog->choice()->second);
}

// Return in the paper list neither closes the dialog nor makes a choice.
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
    // Shown again because Cancel has already closed it; closing the window is a second way out.
    dialog->show();
    dialog->close();
    EXPECT_FALSE(dialog->choice());
}

// Each printer shows the paper last chosen on it; the printer last chosen
// comes first, before the default one.
TEST_F(PrinterPaperDialogTest, TheLastPrinterAndEachPrintersLastPaperArePreselected)
{
    PRINT_CHOICE.printer = "Plain";
    // An empty value is a remembered choice of the printer's default, not a missing entry: without
    // one, the bill form would be selected, as in the tests above.
    PRINT_CHOICE.papers["Plain"] = std::nullopt;
    PRINT_CHOICE.papers["Office"] = "A4";
    // Built anew because the fixture's dialog was made before these choices were set.
    dialog = std::make_unique<PrinterPaperDialog>(std::vector<std::string>{"Plain", "Office"}, nullptr,
                                                  "Traite S1 - Acme - 10,000 TND");
    dialog->show();
    EXPECT_EQ(dialog->findChild<QLabel*>("print_about")->text(), "Traite S1 - Acme - 10,000 TND");
    EXPECT_EQ(printers()->currentText(), "Plain");
    EXPECT_EQ(papers()->currentText(), "Defaut imprimante");
    choose_printer(1);
    EXPECT_EQ(papers()->currentText(), "A4");
    // Going back to Plain finds its own paper again, not the A4 just shown for Office.
    choose_printer(0);
    EXPECT_EQ(papers()->currentText(), "Defaut imprimante");
    QTest::keyClick(printers(), Qt::Key_Return);
    ASSERT_TRUE(dialog->choice());
    EXPECT_EQ(dialog->choice()->first, "Plain");
    EXPECT_FALSE(dialog->choice()->second);

    // Without a draft to name, no such line.
    PrinterPaperDialog plain(std::vector<std::string>{"Plain"}, nullptr);
    EXPECT_EQ(plain.findChild<QLabel*>("print_about"), nullptr);
}

}  // namespace
}  // namespace bank_draft
