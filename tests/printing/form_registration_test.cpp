/*
 * Drives the registration of the bill form with scripted printers and scripted rights, relaunch
 * and spooler answers, and checks the report and the message made from it. The launch takes no
 * platform argument, so it reaches the fakes through what they register of themselves. A test
 * fills the printer table, launches, then reads the outcome from the papers asked for, the
 * relaunch and restart counters, and the message text. Expected texts are in English, which the
 * fixture sets for each test.
 */
#include "printing/form_registration.h"

#include "printing/paper_choice.h"
#include "printing/registration_platform.h"
#include "settings.h"
#include "support/fake_print_platform.h"
#include "translations.h"

#include <gtest/gtest.h>

namespace bank_draft {
namespace {

using testing::failure;
using testing::FakePrinter;
using testing::FakePrintPlatform;

// Rights, relaunch and spooler as a test scripts them.
class FakeRegistration final : public RegistrationPlatform {
public:
    // The object registers itself for as long as it lives, and the destructor clears the pointer
    // so that it does not outlast the test. Keep one instance at a time: the first of two to go
    // would unregister the other.
    FakeRegistration() { set_registration_platform(this); }
    ~FakeRegistration() override { set_registration_platform(nullptr); }

    bool admin = true;
    // The tests use two values: with 42 the launch reports that it is relaunching, with 5 it
    // reports error 5.
    long relaunch_result = 42;
    // True leads to the restarted line, false to the warning, and nullopt to neither, though the
    // restart was still asked for and counted.
    std::optional<bool> restart_result = true;
    std::string admin_key = "format_admin_needed";
    int relaunches = 0, restarts = 0;

    bool is_admin() override { return admin; }
    long relaunch_elevated() override { return ++relaunches, relaunch_result; }
    std::optional<bool> restart_spooler() override { return ++restarts, restart_result; }
    std::string admin_needed_key() const override { return admin_key; }
};

// Holds both fakes for one test. The language in force is saved when the members are built, before
// SetUp switches to English, so TearDown can put it back.
class FormRegistration : public ::testing::Test {
protected:
    void SetUp() override { apply_language("en"); }
    void TearDown() override { apply_language(saved_); }

    std::string run_message() { return registration_message(launch_add_print_format()).text; }

    FakePrintPlatform print;
    FakeRegistration platform;
    std::string saved_ = LANG;
};

// Both spooler texts start with a blank line because they are appended straight to the counts or
// to the list of failed printers.
const std::string SPOOLER_RESTARTED = "\n\nPrint spooler service restarted to apply the change.";
const std::string SPOOLER_FAILED =
    "\n\nWarning: could not restart the print spooler service.\nRestart it manually (net stop spooler && net start "
    "spooler).";

// Only the counts part of the message; a case appends the failures and the spooler line itself.
// For example done(2, 0, 1, 3) is two added, none present, one failed, of three printers.
std::string done(int added, int exists, int failed, int total)
{
    return "Format 'Bill Of Exchange 175x115' added to " + std::to_string(added) + " printer(s).\nAlready present on " +
           std::to_string(exists) + " printer(s).\nFailed on " + std::to_string(failed) + " printer(s) (of " +
           std::to_string(total) + ").";
}

TEST_F(FormRegistration, CountsEachPrinterAndAddsTheSpoolerLineOnlyWhenAFormWasAdded)
{
    const PaperAdded added{PaperAdded::Kind::added, {}};
    const PaperAdded there{PaperAdded::Kind::exists, {}};
    // The message shows the words as given and adds no code of its own, so a cause that should
    // show its number carries it in the words.
    const auto refused = [](long code, std::string words) {
        return PaperAdded{PaperAdded::Kind::failed, failure(code, std::move(words))};
    };
    struct Case {
        const char* name;
        // Answer i goes to the printer named "P" plus i, so the third answer being refused is
        // listed as P2.
        std::vector<PaperAdded> answers;  // one per printer
        std::optional<bool> restart;
        std::string message;
        // Restarts asked for, not restarts that succeeded: 1 as soon as one form was added, 0 when
        // all were present or failed.
        int restarts;
    };
    const Case cases[] = {
        {"no printers", {}, true, done(0, 0, 0, 0), 0},
        {"present everywhere", {there, there, there}, true, done(0, 3, 0, 3), 0},
        // Each failed printer named with its cause; those that have the form are not.
        {"two added, one denied", {added, added, refused(5, "access denied (5)")}, true,
         done(2, 0, 1, 3) + "\n\nFailed on:\nP2: access denied (5)" + SPOOLER_RESTARTED, 1},
        {"restart failed", {added, refused(1028, "the printer does not support it (1028)")}, false,
         done(1, 0, 1, 2) + "\n\nFailed on:\nP1: the printer does not support it (1028)" + SPOOLER_FAILED, 1},
        {"two failed, one present", {there, refused(1801, "the printer was not found (1801)"), refused(4242, "4242")},
         true, done(0, 1, 2, 3) + "\n\nFailed on:\nP1: the printer was not found (1801)\nP2: 4242", 0},
        {"no restart needed", {added, there}, std::nullopt, done(1, 1, 0, 2), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so the table is refilled and the restart counter zeroed
        // each time; otherwise printers and counts would add up from case to case.
        print.printers_table.clear();
        for (std::size_t i = 0; i < c.answers.size(); ++i) {
            FakePrinter p("P" + std::to_string(i));
            p.add_answer = c.answers[i];
            print.printers_table.push_back(p);
        }
        platform.restart_result = c.restart;
        platform.restarts = 0;
        const RegistrationMessage message = registration_message(launch_add_print_format());
        // Printers that refuse the form do not turn the message into an error; they are only
        // listed in its text.
        EXPECT_FALSE(message.error);
        EXPECT_EQ(message.title, "Print Format");
        EXPECT_EQ(message.text, c.message);
        EXPECT_EQ(platform.restarts, c.restarts);
    }
}

TEST_F(FormRegistration, APrinterThatRefusesFailsWithoutStoppingTheOthers)
{
    print.printers_table = {FakePrinter("A"), FakePrinter("B"), FakePrinter("C")};
    const PaperAdded denied{PaperAdded::Kind::failed, failure(5, "access denied (5)")};
    print.printers_table[1].add_answer = denied;
    const auto results = add_print_format_to_all();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0], (FormResult{"A", {PaperAdded::Kind::added, {}}}));
    EXPECT_EQ(results[1], (FormResult{"B", denied}));
    EXPECT_EQ(results[2], (FormResult{"C", {PaperAdded::Kind::added, {}}}));
    // The bill paper, 175 x 115 mm, asked of each printer in turn.
    ASSERT_EQ(print.papers_added.size(), 3u);
    // The request to C, the last of three, shows that the refusal by B did not end the round.
    // Refused requests are recorded too, hence the size of 3.
    EXPECT_EQ(print.papers_added[2], std::make_pair(std::string("C"), PaperSpec{BILL_FORM_NAME, mm(175), mm(115)}));
}

TEST_F(FormRegistration, AnAddedFormIsThenThePrintersOwnBillEntry)
{
    // P starts with A4 alone, so the bill entry found below can only come from the launch.
    print.printers_table = {FakePrinter("P", {{"A4", mm(210), mm(297)}})};
    launch_add_print_format();
    const auto entries = paper_entries(print.papers("P"), "Printer default");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].label, "Bill Of Exchange 175x115  (175 x 115 mm)");
    EXPECT_EQ(entries[1].label, "A4");
}

// A layout naming another sheet registers that form, named with its size, and
// the paper list then offers the printer's own paper of that size first.
TEST_F(FormRegistration, ALayoutsOwnSheetIsTheFormRegisteredAndOffered)
{
    print.printers_table = {FakePrinter("P", {{"A4", mm(210), mm(297)}}), FakePrinter("Q")};
    const SheetSize sheet{200, 105};
    const FormInstallReport report = launch_add_print_format(sheet);
    const PaperSpec form{"Bill Of Exchange 200x105", mm(200), mm(105)};
    ASSERT_EQ(print.papers_added.size(), 2u);
    EXPECT_EQ(print.papers_added[0], std::make_pair(std::string("P"), form));
    EXPECT_EQ(print.papers_added[1], std::make_pair(std::string("Q"), form));
    // Searching backwards from position 0 can match only at the start, so this compares the
    // opening sentence and leaves the rest of the text open.
    EXPECT_EQ(registration_message(report).text.rfind("Format 'Bill Of Exchange 200x105' added to 2 printer(s).", 0),
              0u)
        << registration_message(report).text;

    const auto entries = paper_entries(print.papers("P"), "Printer default", sheet);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], (PaperEntry{"Bill Of Exchange 200x105  (200 x 105 mm)", form}));
    // The 175 x 115 mm form is not what this layout prints on.
    EXPECT_FALSE(matches_bill_size(mm(175), mm(115), sheet));
    // A paper 4 mm off on each side still counts as this sheet, while 175 x 115 mm is 25 and 10 mm
    // off.
    EXPECT_TRUE(matches_bill_size(mm(204), mm(101), sheet));

    // Sizes to the hundredth keep their decimals; the bill's own size keeps
    // the name printers already know.
    EXPECT_EQ(bill_paper({200.5, 105.25}).form_name, "Bill Of Exchange 200.5x105.25");
    EXPECT_EQ(bill_paper({175, 115}), (PaperSpec{BILL_FORM_NAME, mm(175), mm(115)}));
    EXPECT_EQ(bill_entry_suffix({200.5, 105.25}), "  (200.5 x 105.25 mm)");
}

TEST_F(FormRegistration, WithoutRightsAnElevatedCopyIsStartedOrTheRefusalShown)
{
    platform.admin = false;
    print.printers_table = {FakePrinter("P")};

    FormInstallReport report = launch_add_print_format();
    EXPECT_TRUE(report.relaunching);
    EXPECT_EQ(platform.relaunches, 1);
    EXPECT_TRUE(print.papers_added.empty()) << "nothing registered by the first process";
    RegistrationMessage message = registration_message(report);
    EXPECT_FALSE(message.error);
    EXPECT_EQ(message.text, t("format_admin_needed"));

    platform.admin_key = "format_admin_prompt";
    // The same report now gives another text: the key is asked of the platform when the message is
    // made, not stored at launch.
    EXPECT_EQ(registration_message(report).text, t("format_admin_prompt"));

    // Now the relaunch itself fails, and its result comes back as the error of the report.
    platform.relaunch_result = 5;
    report = launch_add_print_format();
    EXPECT_FALSE(report.relaunching);
    EXPECT_EQ(report.error, 5);
    message = registration_message(report);
    EXPECT_TRUE(message.error);
    EXPECT_EQ(message.text, t("format_admin_denied"));
}

}  // namespace
}  // namespace bank_draft
