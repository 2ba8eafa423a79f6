/*
 * Checks the print offsets first as plain text functions, then through the window's debug entries.
 * parse_offset() turns typed text into a number or nothing, and offset_text() and
 * offset_status_text() turn numbers back into what the window shows. The window tests then type
 * into the entries, apply them and look at the stored values, the settings file and the status
 * line. They reach the widgets through members of app, so these must be set once start() has run.
 */
#include "main_window_fixture.h"

#include "main_window/offsets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace bank_draft {
namespace {

using testing::MainWindowTest;

// White space around a number is ignored but not within it, one sign is allowed, and a digit is
// needed both in the number and after an 'e'. Words such as "inf" are refused, and so is "1e999",
// which is too large for a double.
TEST(OffsetText, ReadsPlainDecimalNumbersOnly)
{
    struct Case {
        const char* text;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"1.5", 1.5},
        {" -2 ", -2.0},
        {"+.5", 0.5},
        {"3.", 3.0},
        {"1e1", 10.0},
        {"-2.5E-1", -0.25},
        {"\t7\n", 7.0},
        {"0", 0.0},
        {"1,5", std::nullopt},  // a decimal comma
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"abc", std::nullopt},
        {"1.5mm", std::nullopt},
        {"1 5", std::nullopt},
        {"--1", std::nullopt},
        {"+-1", std::nullopt},
        {".", std::nullopt},
        {"1e", std::nullopt},
        {"e5", std::nullopt},
        {"0x10", std::nullopt},
        {"1_0", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1e999", std::nullopt},
    };
    // Exact comparison is fine here, as each expected value, such as -0.25 or 10, has an exact
    // binary form.
    for (const Case& c : cases)
        EXPECT_EQ(parse_offset(c.text), c.expected) << '"' << c.text << '"';
}

TEST(OffsetText, ShowsTwoDecimals)
{
    EXPECT_EQ(offset_text(2), "2.00");
    // -0.125 lies exactly halfway between two results; the tie goes to the even digit, so it ends
    // in 2 and not 3.
    EXPECT_EQ(offset_text(-0.125), "-0.12");
    EXPECT_EQ(offset_status_text(1.5, -0.25), "Offset set to X=1.50mm Y=-0.25mm");
}

// The same steps as a user's run in debug mode: the globals are set after the base set-up and
// before start() builds the window.
class OffsetEntryTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        DEBUG_MODE = true;
        LANG = "en";
        start();
    }
    // Searches by caption, which ties the tests to English; null means the window has no such
    // button.
    QPushButton* apply_button() const
    {
        for (auto* b : window->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Apply"))
                return b;
        return nullptr;
    }
    // Clearing first matters because key presses add to the text already in the entry.
    void type(QLineEdit* edit, const char* text)
    {
        edit->clear();
        QTest::keyClicks(edit, QString::fromUtf8(text));
    }
};

TEST_F(OffsetEntryTest, DebugModeShowsTheEntriesWithTheCurrentOffsets)
{
    // Stops the test here if the entry was not made, as the next lines would follow a null
    // pointer.
    ASSERT_NE(app->offset_x_var, nullptr);
    EXPECT_EQ(app->offset_x_var->text(), QStringLiteral("0.00"));
    EXPECT_EQ(app->offset_y_var->text(), QStringLiteral("0.00"));
    EXPECT_NE(apply_button(), nullptr);

    // The quoted "-3" checks that an offset stored as text is accepted like a number. Both come
    // back with two decimals.
    dir.write("bank_draft_config.json", R"({"lang": "en", "offset_x_mm": 1.5, "offset_y_mm": "-3"})");
    restart();
    EXPECT_EQ(app->offset_x_var->text(), QStringLiteral("1.50"));
    EXPECT_EQ(app->offset_y_var->text(), QStringLiteral("-3.00"));
}

TEST_F(OffsetEntryTest, ApplyStoresSavesAndConfirms)
{
    type(app->offset_x_var, "1.5");
    // A leading blank is harmless, as in the " -2 " row of the parsing table.
    type(app->offset_y_var, " -0.25");
    apply_button()->click();

    EXPECT_TRUE(fake->shown.empty());
    EXPECT_EQ(PRINT_OFFSET_X_MM, 1.5);
    EXPECT_EQ(PRINT_OFFSET_Y_MM, -0.25);
    EXPECT_EQ(app->status_label->text(), QStringLiteral("Offset set to X=1.50mm Y=-0.25mm"));
    EXPECT_EQ(config().at("offset_x_mm"), 1.5);
    EXPECT_EQ(config().at("offset_y_mm"), -0.25);
    EXPECT_EQ(app->offset_x_var->text(), QStringLiteral("1.5")) << "the typed text stays";

    // Return in either entry applies too.
    type(app->offset_y_var, "4");
    // Return in Y applies X as well, which still reads "1.5" and stays valid.
    QTest::keyClick(app->offset_y_var, Qt::Key_Return);
    EXPECT_EQ(PRINT_OFFSET_Y_MM, 4.0);
}

TEST_F(OffsetEntryTest, ABadYKeepsTheGoodXAndWritesNothing)
{
    // Differs from both the typed text and the 0.00 on show, so the later checks can tell which of
    // the three was kept.
    PRINT_OFFSET_Y_MM = 0.75;
    type(app->offset_x_var, "2");
    type(app->offset_y_var, "abc");
    QTest::keyClick(app->offset_x_var, Qt::Key_Return);

    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "warning");
    EXPECT_EQ(fake->shown[0].title, qs(t("err_title")));
    EXPECT_EQ(fake->shown[0].text, QStringLiteral("Invalid offset value. Expected a number in mm."));
    EXPECT_EQ(PRINT_OFFSET_X_MM, 2.0);
    EXPECT_EQ(PRINT_OFFSET_Y_MM, 0.75);
    // One refused entry causes both to be redrawn, so the accepted "2" also turns into "2.00".
    EXPECT_EQ(app->offset_x_var->text(), QStringLiteral("2.00"));
    EXPECT_EQ(app->offset_y_var->text(), QStringLiteral("0.75"));
    // The good X is used but not saved, because the pair was not accepted as a whole.
    EXPECT_FALSE(config_exists());
}

// X stays at 0.0 and not 1.0: reading must not stop at the comma and take the part before it.
TEST_F(OffsetEntryTest, ADecimalCommaIsRefused)
{
    type(app->offset_x_var, "1,5");
    apply_button()->click();
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(PRINT_OFFSET_X_MM, 0.0);
    EXPECT_EQ(app->offset_x_var->text(), QStringLiteral("0.00"));
}

}  // namespace
}  // namespace bank_draft
