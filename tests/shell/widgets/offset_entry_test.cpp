#include "main_window_fixture.h"

#include "offsets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace bank_draft {
namespace {

using testing::MainWindowTest;

class OffsetEntryTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        DEBUG_MODE = true;
        LANG = "en";
        start();
    }
    QPushButton* apply_button() const
    {
        for (auto* b : window->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Apply"))
                return b;
        return nullptr;
    }
    void type(QLineEdit* edit, const char* text)
    {
        edit->clear();
        QTest::keyClicks(edit, QString::fromUtf8(text));
    }
};

TEST_F(OffsetEntryTest, DebugModeShowsTheEntriesWithTheCurrentOffsets)
{
    ASSERT_NE(ui().get<QLineEdit>("offset_x"), nullptr);
    EXPECT_EQ(ui().get<QLineEdit>("offset_x")->text(), QStringLiteral("0.00"));
    EXPECT_EQ(ui().get<QLineEdit>("offset_y")->text(), QStringLiteral("0.00"));
    EXPECT_NE(apply_button(), nullptr);

    dir.write("bank_draft_config.json", R"({"lang": "en", "offset_x_mm": 1.5, "offset_y_mm": "-3"})");
    restart();
    EXPECT_EQ(ui().get<QLineEdit>("offset_x")->text(), QStringLiteral("1.50"));
    EXPECT_EQ(ui().get<QLineEdit>("offset_y")->text(), QStringLiteral("-3.00"));
}

TEST_F(OffsetEntryTest, ApplyStoresSavesAndConfirms)
{
    type(ui().get<QLineEdit>("offset_x"), "1.5");
    type(ui().get<QLineEdit>("offset_y"), " -0.25");
    apply_button()->click();

    EXPECT_TRUE(fake->shown.empty());
    EXPECT_EQ(PRINT_OFFSET_X_MM, 1.5);
    EXPECT_EQ(PRINT_OFFSET_Y_MM, -0.25);
    EXPECT_EQ(ui().status()->text(), QStringLiteral("Offset set to X=1.50mm Y=-0.25mm"));
    EXPECT_EQ(config().at("offset_x_mm"), 1.5);
    EXPECT_EQ(config().at("offset_y_mm"), -0.25);
    EXPECT_EQ(ui().get<QLineEdit>("offset_x")->text(), QStringLiteral("1.5")) << "the typed text stays";

    // Return in either entry applies too.
    type(ui().get<QLineEdit>("offset_y"), "4");
    QTest::keyClick(ui().get<QLineEdit>("offset_y"), Qt::Key_Return);
    EXPECT_EQ(PRINT_OFFSET_Y_MM, 4.0);
}

TEST_F(OffsetEntryTest, ABadYKeepsTheGoodXAndWritesNothing)
{
    PRINT_OFFSET_Y_MM = 0.75;
    type(ui().get<QLineEdit>("offset_x"), "2");
    type(ui().get<QLineEdit>("offset_y"), "abc");
    QTest::keyClick(ui().get<QLineEdit>("offset_x"), Qt::Key_Return);

    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "warning");
    EXPECT_EQ(fake->shown[0].title, qs(t("err_title")));
    EXPECT_EQ(fake->shown[0].text, QStringLiteral("Invalid offset value. Expected a number in mm."));
    EXPECT_EQ(PRINT_OFFSET_X_MM, 2.0);
    EXPECT_EQ(PRINT_OFFSET_Y_MM, 0.75);
    EXPECT_EQ(ui().get<QLineEdit>("offset_x")->text(), QStringLiteral("2.00"));
    EXPECT_EQ(ui().get<QLineEdit>("offset_y")->text(), QStringLiteral("0.75"));
    EXPECT_FALSE(config_exists());
}

TEST_F(OffsetEntryTest, ADecimalCommaIsRefused)
{
    type(ui().get<QLineEdit>("offset_x"), "1,5");
    apply_button()->click();
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(PRINT_OFFSET_X_MM, 0.0);
    EXPECT_EQ(ui().get<QLineEdit>("offset_x")->text(), QStringLiteral("0.00"));
}

}  // namespace
}  // namespace bank_draft
