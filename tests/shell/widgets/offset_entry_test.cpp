/*
 * Types into the print offset entries of debug mode and checks the places a value can reach: the
 * two PRINT_OFFSET variables, the settings file, the status line and the entries themselves. The
 * button or Return applies both entries together. When both are good they are stored, saved and
 * confirmed, and the typed text stays. When one is refused there is a single warning, the good one
 * still takes effect, both entries are rewritten from the values in use, and no settings file
 * appears.
 */
#include "main_window_fixture.h"

#include "offsets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

namespace bank_draft {
namespace {

using testing::MainWindowTest;

// DEBUG_MODE and the language are set before start(), because the window is built with or without
// the entries according to them.
class OffsetEntryTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        DEBUG_MODE = true;
        apply_language("en");
        start();
    }
    // Finds the button by its English caption, so it works only while the window is in English. It
    // returns null when there is no such button.
    QPushButton* apply_button() const
    {
        for (auto* b : window->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Apply"))
                return b;
        return nullptr;
    }
    // Sends real key presses, so the text takes the same way as a user's typing. The entry is
    // cleared first, since the keys insert into what is already there.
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

    // One offset is written as a number and the other as a string; both have to be read. The file
    // must be in place before restart(), which loads it.
    dir.write("bank_draft_config.json", R"({"lang": "en", "offset_x_mm": 1.5, "offset_y_mm": "-3"})");
    restart();
    EXPECT_EQ(ui().get<QLineEdit>("offset_x")->text(), QStringLiteral("1.50"));
    EXPECT_EQ(ui().get<QLineEdit>("offset_y")->text(), QStringLiteral("-3.00"));
}

TEST_F(OffsetEntryTest, ApplyStoresSavesAndConfirms)
{
    type(ui().get<QLineEdit>("offset_x"), "1.5");
    // The leading space is deliberate: it must be ignored when the number is read.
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
    // Only Y was retyped; X still holds "1.5" from before, so applying both again is accepted.
    QTest::keyClick(ui().get<QLineEdit>("offset_y"), Qt::Key_Return);
    EXPECT_EQ(PRINT_OFFSET_Y_MM, 4.0);
}

TEST_F(OffsetEntryTest, ABadYKeepsTheGoodXAndWritesNothing)
{
    // Set behind the entry's back, which still shows 0.00. Finding "0.75" in it later proves the
    // text was rewritten from the value in use.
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
    // After a refusal the accepted entry is rewritten too, as "2.00", while after a full success
    // "2" would have stayed as typed.
    EXPECT_EQ(ui().get<QLineEdit>("offset_x")->text(), QStringLiteral("2.00"));
    EXPECT_EQ(ui().get<QLineEdit>("offset_y")->text(), QStringLiteral("0.75"));
    // X is in force for this run although nothing was saved: a refusal of either value keeps both
    // out of the file.
    EXPECT_FALSE(config_exists());
}

// The comma must reach the entry and be refused there. If it were dropped on the way, the text
// would read 15, a good number, and no warning would come.
TEST_F(OffsetEntryTest, ADecimalCommaIsRefused)
{
    type(ui().get<QLineEdit>("offset_x"), "1,5");
    apply_button()->click();
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(PRINT_OFFSET_X_MM, 0.0);
    EXPECT_EQ(ui().get<QLineEdit>("offset_x")->text(), QStringLiteral("0.00"));
}

// A refused entry goes back to the offset in use; the other entry's good value
// is taken all the same, whichever of the two was refused.
TEST_F(OffsetEntryTest, ARefusedOffsetKeepsTheOther)
{
    // The typed texts, then the values in use after applying, then what the entries show. In the
    // first row X is refused and returns to 0.5 while Y becomes 2.
    struct Case {
        const char* x;
        const char* y;
        double x_after, y_after;
        const char* x_shown;
        const char* y_shown;
    };
    const Case cases[] = {
        {"1,5", "2", 0.5, 2.0, "0.50", "2.00"},
        {"3", "abc", 3.0, 0.75, "3.00", "0.75"},
        {"150", "-4", 0.5, -4.0, "0.50", "-4.00"},  // beyond the 100 mm the bill can move
        {"1", "-100.5", 1.0, 0.75, "1.00", "0.75"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        fake->shown.clear();
        // Each round starts again from 0.5 and 0.75, since the one before has changed at least one
        // of them.
        PRINT_OFFSET_X_MM = 0.5;
        PRINT_OFFSET_Y_MM = 0.75;
        type(ui().get<QLineEdit>("offset_x"), c.x);
        type(ui().get<QLineEdit>("offset_y"), c.y);
        apply_button()->click();
        ASSERT_EQ(fake->shown.size(), 1u);
        EXPECT_EQ(fake->shown[0].text, QStringLiteral("Invalid offset value. Expected a number in mm."));
        EXPECT_EQ(PRINT_OFFSET_X_MM, c.x_after);
        EXPECT_EQ(PRINT_OFFSET_Y_MM, c.y_after);
        EXPECT_EQ(ui().get<QLineEdit>("offset_x")->text(), QString::fromUtf8(c.x_shown));
        EXPECT_EQ(ui().get<QLineEdit>("offset_y")->text(), QString::fromUtf8(c.y_shown));
        EXPECT_FALSE(config_exists());
    }
}

// Makes the write itself fail while both values are good, which is a different outcome from a
// refused entry: an error instead of a warning, and the value stays in use.
TEST_F(OffsetEntryTest, AnUnwrittenSettingsFileIsReportedNotConfirmed)
{
    set_config_write_step([](std::ostream&, std::string_view) { throw std::runtime_error("No space left on device"); });
    // Kept for comparison, because the confirmation must not appear when nothing was saved.
    const QString status_before = ui().status()->text();
    type(ui().get<QLineEdit>("offset_x"), "1.5");
    apply_button()->click();
    // The normal write step returns before the checks, so a failed ASSERT cannot leave the
    // throwing one in place for later tests.
    set_config_write_step(nullptr);

    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "error");
    EXPECT_TRUE(fake->shown[0].text.contains("No space left on device")) << ss(fake->shown[0].text);
    EXPECT_EQ(ui().status()->text(), status_before);
    EXPECT_EQ(PRINT_OFFSET_X_MM, 1.5) << "it holds until the program ends";
}

}  // namespace
}  // namespace bank_draft
