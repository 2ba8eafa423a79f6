/*
 * Exercises printer and form listing, device-mode building and form registration over a scripted
 * spooler. The tests set up a FakeSpooler, call the function and check both its answer and the
 * trace the fake kept, such as printers opened and closed or device modes handed over for merging.
 * The fake has to exist before the call, because it is what installs the spooler API, and it must
 * outlive the calls made through it.
 */
#include "printing/win32/spooler.h"
#include "printing/win32/devmode.h"
#include "printing/win32/fake_spooler.h"
#include "printing/win32/wide_text.h"
#include "support/scoped_language.h"

#include "errors.h"

#include <gtest/gtest.h>

namespace bank_draft {
namespace {

using testing::win32::FakeCall;
using testing::win32::FakePrinter;
using testing::win32::FakeSpooler;
using namespace devmode;

// Sizes are in thousandths of a millimetre, so 175000 is 175 mm and turns into 1750 in a device
// mode, which holds tenths.
const PaperSpec BILL{BILL_FORM_NAME, 175000, 115000};
// The field masks in the order they are tried. The second drops 0xC from the first and the third
// drops 0x2 as well; the fourth takes those bits back but leaves out 0x10000, the form name.
constexpr std::uint32_t MASK_1 = 0x1080F, MASK_2 = 0x10803, MASK_3 = 0x10801, MASK_4 = 0x80F;

TEST(EnumPrinters, ListsNamesInOrderAndSkipsEmptyOnes)
{
    FakeSpooler fake;
    EXPECT_TRUE(enum_printers().empty());
    // The accented letter takes two UTF-8 bytes, and the last character lies outside the basic
    // plane, so it must survive as a surrogate pair in the packed records.
    fake.printers = {{"Office"}, {""}, {"Caf\xC3\xA9 \xF0\x9D\x84\x9E"}, {"Lab"}};
    EXPECT_EQ(enum_printers(), (std::vector<std::string>{"Office", "Caf\xC3\xA9 \xF0\x9D\x84\x9E", "Lab"}));
}

TEST(EnumPrinters, FailureOfEitherCallGivesAnEmptyList)
{
    // The listing asks twice, once for the size and once for the records. Failing from 1 stops the
    // sizing; failing from 2 lets a size through and then refuses the records.
    for (int from : {1, 2}) {
        FakeSpooler fake;
        fake.printers = {{"Office"}};
        fake.fail(FakeCall::enum_printers, 5, from);
        EXPECT_TRUE(enum_printers().empty()) << "failing from call " << from;
    }
}

TEST(EnumForms, ListsFormsUnfilteredAndClosesThePrinter)
{
    FakeSpooler fake;
    // The second A4 has the same name and an absurd size on purpose: duplicates and odd measures
    // must come through as they are.
    fake.printers = {{"P", {{"A4", 210000, 297000}, {"Bill", 175000, 115000}, {"A4", 1, 2}}}};
    EXPECT_EQ(enum_forms("P"),
              (std::vector<FormRecord>{{"A4", 210000, 297000}, {"Bill", 175000, 115000}, {"A4", 1, 2}}));
    EXPECT_EQ(fake.opened, 1);
    EXPECT_EQ(fake.closed, 1);
}

TEST(EnumForms, EmptyPathsCloseWhatWasOpenedAndNothingElse)
{
    struct Case {
        const char* what;
        const char* printer;
        bool with_forms;
        int fail_from;  // 0: no failure
        int closed;
    };
    // Only the unknown printer expects no close, as it was not opened. The printer without forms
    // succeeds with zero bytes needed, and both failing cases happen after opening, so the handle
    // must still be given back.
    for (const Case& c : {Case{"unknown printer", "Nope", true, 0, 0}, Case{"zero bytes needed", "P", false, 0, 1},
                          Case{"first call fails", "P", true, 1, 1}, Case{"second call fails", "P", true, 2, 1}}) {
        FakeSpooler fake;
        fake.printers = {{"P"}};
        if (c.with_forms)
            fake.printers[0].forms = {{"A4", 210000, 297000}};
        if (c.fail_from)
            fake.fail(FakeCall::enum_forms, 5, c.fail_from);
        EXPECT_TRUE(enum_forms(c.printer).empty()) << c.what;
        EXPECT_EQ(fake.closed, c.closed) << c.what;
        EXPECT_EQ(fake.opened, fake.closed) << c.what;
    }
}

TEST(DefaultPrinter, NameOrNone)
{
    FakeSpooler fake;
    EXPECT_EQ(default_printer(), std::nullopt);
    fake.default_name = "Salle \xC3\xA0 manger";
    EXPECT_EQ(default_printer(), "Salle \xC3\xA0 manger");
    // The fake has counted the uses made by the two lookups above, so use 2 is already past and
    // the next call fails at once.
    fake.fail(FakeCall::default_printer, 5, 2);
    EXPECT_EQ(default_printer(), std::nullopt);
}

// The six request fields, whatever the mask.
void expect_request(const DevMode& dm, const std::string& form_name, int width, int length)
{
    EXPECT_EQ(get_i16(dm.data(), ORIENTATION), 1);
    EXPECT_EQ(get_i16(dm.data(), PAPER_SIZE), 256);
    EXPECT_EQ(get_i16(dm.data(), PAPER_WIDTH), width);
    EXPECT_EQ(get_i16(dm.data(), PAPER_LENGTH), length);
    EXPECT_EQ(get_i16(dm.data(), COLOR), 2);
    EXPECT_EQ(utf16_to_utf8(get_name(dm.data(), FORM_NAME)), form_name);
}

TEST(BuildDevmode, NoPaperTouchesNoPrinter)
{
    FakeSpooler fake;
    fake.printers = {{"P"}};
    // The check on the paper has to come before the printer is opened.
    EXPECT_EQ(build_devmode("P", std::nullopt), std::nullopt);
    EXPECT_EQ(fake.opened, 0);
}

TEST(BuildDevmode, TriesTheFourMasksInOrderUntilTheDriverAccepts)
{
    struct Case {
        std::set<int> refused;
        std::uint32_t driver_fields;
        std::uint32_t result_fields;
    };
    const std::uint32_t own = DM_ORIENTATION | DM_PAPERSIZE;
    // The expected fields are the driver's own bits joined with the accepted mask. As the driver
    // already sets DM_PAPERSIZE, the second and third masks end in the same value, 0x10803, and
    // only the number of merges tells them apart.
    for (const Case& c : {Case{{}, own, own | MASK_1}, Case{{1}, own, own | MASK_2}, Case{{1, 2}, own, own | MASK_3},
                          Case{{1, 2, 3}, own, own | MASK_4},
                          // DM_FORMNAME survives the last mask only when the driver had set it.
                          Case{{1, 2, 3}, own | DM_FORMNAME, own | MASK_4 | DM_FORMNAME}}) {
        FakeSpooler fake;
        fake.printers = {{"P"}};
        fake.printers[0].refused_attempts = c.refused;
        fake.printers[0].driver_fields = c.driver_fields;
        const auto dm = build_devmode("P", BILL);
        ASSERT_TRUE(dm);
        EXPECT_EQ(get_u32(dm->data(), FIELDS), c.result_fields);
        // Refused attempts are recorded too: with {1, 2} refused there are three merges.
        ASSERT_EQ(fake.merges.size(), c.refused.size() + 1);
        for (const DevMode& attempt : fake.merges)
            expect_request(attempt, BILL_FORM_NAME, 1750, 1150);
        // The driver's own bytes come through untouched, whole.
        EXPECT_EQ(dm->size(), 236u);
        // Must match the value FakeSpooler fills the private bytes with.
        for (std::size_t i = PUBLIC_SIZE; i < dm->size(); ++i)
            ASSERT_EQ((*dm)[i], std::byte{0xA5});
        // All attempts share one opening of the printer.
        EXPECT_EQ(fake.opened, 1);
        EXPECT_EQ(fake.closed, 1);
    }
}

TEST(BuildDevmode, ReturnsWhatTheDriverLeftEvenWhenItSubstitutedThePaper)
{
    FakeSpooler fake;
    fake.printers = {{"P"}};
    // A4 in tenths of a millimetre. A substitution is not a failure at this level: the changed
    // size is returned, and the caller has to compare.
    fake.printers[0].substitute = std::make_pair(2100, 2970);
    const auto dm = build_devmode("P", BILL);
    ASSERT_TRUE(dm);
    EXPECT_EQ(get_i16(dm->data(), PAPER_WIDTH), 2100);
    EXPECT_EQ(get_i16(dm->data(), PAPER_LENGTH), 2970);
}

TEST(BuildDevmode, TruncatesThousandthsToTenths)
{
    FakeSpooler fake;
    fake.printers = {{"P"}};
    // Division by 100 drops the rest: 175099 gives 1750, and 80999 gives 809 where rounding would
    // give 810.
    const auto dm = build_devmode("P", PaperSpec{"probe", 175099, 80999});
    ASSERT_TRUE(dm);
    expect_request(*dm, "probe", 1750, 809);
}

TEST(BuildDevmode, DriverFailuresGiveNoneAndCloseThePrinter)
{
    struct Case {
        const char* what;
        std::optional<FakeCall> call;
        std::set<int> refused;
        std::size_t merges;
    };
    // The merge count shows how far the work got: four when the driver refuses each mask, none
    // when the size, the defaults or the printer itself is missing.
    for (const Case& c : {Case{"all four refused", std::nullopt, {1, 2, 3, 4}, 4},
                          Case{"size query answers 0", FakeCall::devmode_size, {}, 0},
                          Case{"defaults cannot be fetched", FakeCall::devmode_fetch, {}, 0},
                          Case{"printer cannot be opened", FakeCall::open_printer, {}, 0}}) {
        FakeSpooler fake;
        fake.printers = {{"P"}};
        fake.printers[0].refused_attempts = c.refused;
        if (c.call)
            fake.fail(*c.call, 5);
        EXPECT_EQ(build_devmode("P", BILL), std::nullopt) << c.what;
        EXPECT_EQ(fake.merges.size(), c.merges) << c.what;
        EXPECT_EQ(fake.opened, fake.closed) << c.what;
    }
}

TEST(BuildDevmode, DriverModeSmallerThanThePublicPartIsRefused)
{
    FakeSpooler fake;
    fake.printers = {{"P"}};
    // The refusal must come before the defaults are fetched, because the driver clears the whole
    // public part and would write past a buffer of 100 bytes.
    fake.printers[0].devmode_size = 100;
    EXPECT_EQ(build_devmode("P", BILL), std::nullopt);
    EXPECT_TRUE(fake.merges.empty());
}

TEST(BuildDevmode, FormNameFillsAtMost32Units)
{
    const std::string name31(31, 'x');
    const std::string name32(32, 'y');
    // 31 ASCII letters and one character outside the basic plane: 33 units.
    const std::string name33 = name31 + "\xF0\x9D\x84\x9E";
    FakeSpooler fake;
    fake.printers = {{"P"}};

    auto dm = build_devmode("P", PaperSpec{name31, 175000, 115000});
    ASSERT_TRUE(dm);
    EXPECT_EQ(utf16_to_utf8(get_name(dm->data(), FORM_NAME)), name31);
    // FORM_NAME is a byte offset and a unit takes two bytes, so this reads unit 31, the last of
    // the 32. A name of 31 letters leaves it free for the terminating zero.
    EXPECT_EQ(get_u16(dm->data(), FORM_NAME + 2 * 31), 0);

    dm = build_devmode("P", PaperSpec{name32, 175000, 115000});
    ASSERT_TRUE(dm);
    EXPECT_EQ(utf16_to_utf8(get_name(dm->data(), FORM_NAME)), name32);
    EXPECT_EQ(get_u16(dm->data(), FORM_NAME + 2 * 31), 'y');  // no room for a terminator

    // The two builds above have already opened the printer, so the count is compared with this
    // value and not with 0.
    const int opened = fake.opened;
    EXPECT_THROW(build_devmode("P", PaperSpec{name33, 175000, 115000}), Error);
    EXPECT_EQ(fake.opened, opened);
}

// Shortening a name would ask for another form: refused, in the user's
// language, before the printer is opened.
TEST(BuildDevmode, ANameTooLongIsRefusedInTheUsersLanguage)
{
    ScopedLanguage fr("fr");
    FakeSpooler fake;
    fake.printers = {{"P"}};
    const std::string name(33, 'z');
    // Caught by hand so that the text can be compared. FAIL keeps the test from passing when
    // nothing is thrown.
    try {
        build_devmode("P", PaperSpec{name, 175000, 115000});
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Le nom de papier \"" + name +
                                             "\" depasse les 32 caracteres qu'un pilote d'imprimante accepte ; "
                                             "choisissez un autre papier.");
    }
    EXPECT_EQ(fake.opened, 0);
}

TEST(AddForm, AddsThePaperAllPrintableOrGivesTheSpoolersCode)
{
    FakeSpooler fake;
    fake.printers = {{"P"}, {"Q"}};
    fake.printers[1].form_refusal = 1835;
    EXPECT_EQ(add_form("P", PaperSpec{BILL_FORM_NAME, 175000, 115000}), std::nullopt);
    ASSERT_EQ(fake.printers[0].forms.size(), 1u);
    const FormEntry& f = fake.printers[0].forms[0];
    EXPECT_EQ(f.name, BILL_FORM_NAME);
    // The printable rectangle starts at 0, 0 and ends at the sheet's own width and height, so the
    // form has no margins.
    EXPECT_EQ(std::vector<std::int32_t>({f.cx, f.cy, f.left, f.top, f.right, f.bottom}),
              std::vector<std::int32_t>({175000, 115000, 0, 0, 175000, 115000}));
    EXPECT_EQ(add_form("Q", PaperSpec{BILL_FORM_NAME, 175000, 115000}), 1835u);
    // This code comes from opening the printer, before a form is offered. Refusals on either path
    // reach the caller unchanged.
    EXPECT_EQ(add_form("Nobody", PaperSpec{BILL_FORM_NAME, 175000, 115000}), 1801u);
    EXPECT_EQ(fake.opened, fake.closed);
}

}  // namespace
}  // namespace bank_draft
