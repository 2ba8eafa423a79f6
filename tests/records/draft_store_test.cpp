/*
 * Exercises a draft's path from typed form to stored row and back, with the stores of payees and
 * drawers it depends on. A form goes through check_draft, which returns either a cleaned
 * CheckedDraft or a warning key, and a checked draft is what the insert, update and duplicate
 * search take. Tests that touch the register run once on a file and once on a server, while the
 * check tests need no register. Language and clock are shared state set from outside the calls, so
 * a test sets them before the call whose parsing, wording, serial or timestamp depends on them.
 */
#include "app_paths.h"
#include "errors.h"
#include "records/draft_store.h"
#include "records/party_store.h"
#include "settings.h"
#include "store/database.h"
#include "support/fixed_clock.h"
#include "support/register_stores.h"
#include "support/scoped_language.h"
#include "support/temp_app_dir.h"
#include "translations.h"

#include <gtest/gtest.h>

#include <array>

namespace bank_draft {
namespace {

using testing::install_fixed_clock;

// Returns the new row's id. The values go in by position, name then address, the order in which
// read_party_for_edit hands them back.
std::int64_t add_payee(const std::string& name, const std::string& address = "")
{
    return insert_party(DB_PATH, PAYEES, {name, address});
}

// The values are positional, so their order matters. The preview test reads "Rue 1", "Sfax" and
// the twenty-digit account number back under their own keys, and changing them here breaks it.
std::int64_t add_drawer(const std::string& name)
{
    return insert_party(DB_PATH, DRAWERS, {name, "Rue 1", "Sfax", "BIAT", "Av. Habib", "12345678901234567890", "TND"});
}

// The smallest form that passes check_draft once a payee and a drawer are given; the invoice
// fields and free texts stay empty because they are optional. "1500" has no separator, so it reads
// the same in English and French.
DraftForm filled_form()
{
    DraftForm f;
    f.date = "15/01/2024";
    f.due_date = "15/04/2024";
    f.amount = "1500";
    f.status = "Active";
    return f;
}

// Unwraps a check that is expected to pass. ASSERT macros cannot be used in a function that
// returns a value, so the warning key is reported first and std::get then throws
// bad_variant_access, which ends the test instead of letting it go on with a made-up draft.
CheckedDraft checked(const std::variant<CheckedDraft, std::string>& r)
{
    if (auto* failed = std::get_if<std::string>(&r))
        ADD_FAILURE() << "check failed with " << *failed;
    return std::get<CheckedDraft>(r);
}

// Every register-touching case runs on a file and on a server.
class DraftStore : public testing::StoreTest {};
INSTANTIATE_TEST_SUITE_P(Stores, DraftStore, testing::both_stores(), testing::store_name);

// Reads the row with its own SELECT, so a save is judged by what was stored. Tests index the
// result by column position: 0 serial, 5 amount, 6 invoice_date, 10 status, 11 created_at, 12
// updated_at. A new column belongs at the end, or those indexes shift. A missing draft gives an
// empty Row.
Row stored_row(std::int64_t id)
{
    Connection conn(DB_PATH);
    auto rows = conn.query(
        "SELECT serial, payee_id, drawer_id, date, due_date, amount, invoice_date, invoice_number, purpose, "
        "observation, status, created_at, updated_at FROM drafts WHERE id = ?",
        {id});
    return rows.empty() ? Row{} : rows.front();
}

// The two "Same" payees are added with others between them, so their relative order in the list
// comes from their ids and not from being neighbours.
TEST_P(DraftStore, NamesOrderedByCodePointWithDuplicatesByAge)
{
    std::int64_t same1 = add_payee("Same");
    add_payee("zeta");
    // In UTF-8 the first byte is 0xC3, above 'z' at 0x7A, and capitals come before small letters,
    // hence "Beta", "Same", "alpha", "zeta", "Étoile".
    add_payee("\xC3\x89toile");  // "Étoile": accented letters sort after 'z'
    std::int64_t same2 = add_payee("Same");
    add_payee("alpha");
    add_payee("Beta");

    NameList names = read_names(DB_PATH, PAYEES);
    std::vector<std::string> order;
    for (const auto& e : names)
        order.push_back(e.name);
    EXPECT_EQ(order, (std::vector<std::string>{"Beta", "Same", "Same", "alpha", "zeta", "\xC3\x89toile"}));
    EXPECT_EQ(names[1].id, same1);
    EXPECT_EQ(names[2].id, same2);

    // With duplicate names the older row wins. Matching is exact, so "same" finds nothing, and an
    // empty text is no name at all.
    EXPECT_EQ(resolve_name(names, "Same"), same1);
    EXPECT_EQ(resolve_name(names, "same"), std::nullopt);
    EXPECT_EQ(resolve_name(names, ""), std::nullopt);
    EXPECT_EQ(name_of(names, same2), "Same");
    // The reverse lookup answers an unknown id and an absent one alike, with an empty text.
    EXPECT_EQ(name_of(names, 999), "");
    EXPECT_EQ(name_of(names, std::nullopt), "");
}

struct CheckCase {
    // Becomes the test's name through the generator at the end of the list, so it must be unique
    // and hold only letters, digits and underscores.
    const char* what;
    const char* lang;
    // Whether an id is passed for each party; false passes nullopt, as when nothing is chosen in
    // the form.
    bool payee, drawer;
    const char* amount;
    const char* date;
    const char* due_date;
    std::variant<double, std::string> expected;  // the amount saved, or the warning key
};

class DraftCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(DraftCheck, FirstFailureInOrderOrTheAmountRead)
{
    const CheckCase& c = GetParam();
    // Must come before check_draft, which takes no language argument but reads the amount by the
    // current one.
    apply_language(c.lang);
    DraftForm f;
    f.amount = c.amount;
    f.date = c.date;
    f.due_date = c.due_date;
    auto r = check_draft(c.payee ? std::optional<std::int64_t>(1) : std::nullopt,
                         c.drawer ? std::optional<std::int64_t>(2) : std::nullopt, f);
    // The alternative held by the expected value decides which side of the result is wanted: a
    // text is a warning key, a number is the amount to save.
    if (auto* key = std::get_if<std::string>(&c.expected)) {
        ASSERT_TRUE(std::holds_alternative<std::string>(r));
        EXPECT_EQ(std::get<std::string>(r), *key);
    } else {
        ASSERT_TRUE(std::holds_alternative<CheckedDraft>(r)) << std::get<std::string>(r);
        // Compared exactly on purpose: the rounded amount must be the very double that the literal
        // gives, not merely one close to it.
        EXPECT_EQ(std::get<CheckedDraft>(r).amount, std::get<double>(c.expected));
    }
    // The language outlasts the call, so English is put back for the tests that follow.
    apply_language("en");
}

using S = std::string;
INSTANTIATE_TEST_SUITE_P(
    Cases, DraftCheck,
    ::testing::Values(
        CheckCase{"empty_form_asks_payee_only", "en", false, false, "", "", "", S("validation_payee_required")},
        CheckCase{"drawer_next", "en", true, false, "", "", "", S("validation_drawer_required")},
        CheckCase{"amount_before_dates", "en", true, true, "", "", "", S("validation_amount")},
        CheckCase{"amount_blank", "en", true, true, "   ", "1/1/24", "2/2/24", S("validation_amount")},
        CheckCase{"amount_letters", "en", true, true, "abc", "1/1/24", "2/2/24", S("validation_amount")},
        CheckCase{"date_blanks", "en", true, true, "5", " \t ", "", S("validation_date_required")},
        CheckCase{"due_date_after_date", "en", true, true, "5", "1/1/2024", "  ", S("validation_due_date_required")},
        // Dates must be calendar dates; the date is judged before the due date.
        CheckCase{"date_no_such_day", "en", true, true, "5", "31/02/2027", "", S("validation_date_invalid")},
        CheckCase{"date_letters", "en", true, true, "5", "abc", "15/02/2027", S("validation_date_invalid")},
        CheckCase{"due_date_two_digit_year", "en", true, true, "5", "1/2/2027", "15/02/27",
                  S("validation_due_date_invalid")},
        CheckCase{"due_date_day_32", "fr", true, true, "5", "15.02.2027", "32/01/2027",
                  S("validation_due_date_invalid")},
        CheckCase{"english_grouping", "en", true, true, " 1,234.5 ", "15/01/2024", "15/04/2024", 1234.5},
        CheckCase{"french_comma_decimal", "fr", true, true, "1 234,5", "15/01/2024", "15/04/2024", 1234.5},
        CheckCase{"french_dot_without_comma", "fr", true, true, "1.234", "15/01/2024", "15/04/2024", 1.234},
        // The amount is stored as its three-decimal figure shows it.
        CheckCase{"rounded_to_the_figure", "en", true, true, "1.2345", "15/01/2024", "15/04/2024", 1.234},
        CheckCase{"rounded_with_carry", "en", true, true, "2.9996", "15/01/2024", "15/04/2024", 3.0},
        CheckCase{"half_millime_shows_one", "en", true, true, "0.0005", "15/01/2024", "15/04/2024", 0.001},
        CheckCase{"largest", "en", true, true, "1,000,000,000,000", "15/01/2024", "15/04/2024", 1e12},
        CheckCase{"largest_with_millimes", "fr", true, true, "999999999999,999", "15/01/2024", "15/04/2024",
                  999999999999.999},
        CheckCase{"french_no_break_space", "fr", true, true, "1\u00A0234,5", "15/01/2024", "15/04/2024", 1234.5},
        CheckCase{"french_narrow_no_break_space", "fr", true, true, "1\u202F234,5", "15/01/2024", "15/04/2024", 1234.5},
        // A bill cannot carry these.
        CheckCase{"negative", "en", true, true, "-5", "15/01/2024", "15/04/2024", S("validation_amount")},
        CheckCase{"zero", "en", true, true, "0", "15/01/2024", "15/04/2024", S("validation_amount")},
        CheckCase{"below_half_a_millime", "en", true, true, "0.0004", "15/01/2024", "15/04/2024",
                  S("validation_amount")},
        CheckCase{"negative_rounding_to_zero", "en", true, true, "-0.0004", "15/01/2024", "15/04/2024",
                  S("validation_amount")},
        CheckCase{"above_the_bound", "en", true, true, "1000000000000.001", "15/01/2024", "15/04/2024",
                  S("validation_amount")},
        CheckCase{"eighteen_nines", "en", true, true, "999999999999999999", "15/01/2024", "15/04/2024",
                  S("validation_amount")},
        CheckCase{"1e18", "en", true, true, "1e18", "15/01/2024", "15/04/2024", S("validation_amount")},
        CheckCase{"1e308", "en", true, true, "1e308", "15/01/2024", "15/04/2024", S("validation_amount")}),
    [](const auto& info) { return std::string(info.param.what); });

// Dates typed with dashes or year first all end as dd/mm/yyyy, the form in which they are stored
// and later compared.
TEST(DraftCheckTexts, TrimsTextsAndWritesTheThreeDatesInTheirOwnForm)
{
    DraftForm f;
    f.date = "  15-01-2024 ";
    f.due_date = "15-04-2024";
    f.invoice_date = "2024-01-15";
    f.amount = "1";
    f.invoice_number = " F-12 ";
    f.purpose = " Goods ";
    f.observation = "\tnone ";
    f.status = "En cours";
    // check_draft is given no database path, so the ids 3 and 4 need not exist; whether they do is
    // settled by the store at the insert.
    CheckedDraft d = checked(check_draft(3, 4, f));
    EXPECT_EQ(d.payee_id, 3);
    EXPECT_EQ(d.drawer_id, 4);
    EXPECT_EQ(d.date, "15/01/2024");
    EXPECT_EQ(d.due_date, "15/04/2024");
    EXPECT_EQ(d.invoice_date, "15/01/2024");
    EXPECT_EQ(d.invoice_number, "F-12");  // not a date: its dash stays
    EXPECT_EQ(d.purpose, "Goods");
    EXPECT_EQ(d.observation, "none");
    EXPECT_EQ(d.status, "En cours");
}

// The form as it was when editing began is the fourth argument of check_draft. A date whose text
// still equals the one in it is kept as it stands, so an old draft can be saved without first
// repairing dates the user never touched.
TEST(DraftCheckTexts, DatesLeftAsTheyWereStoredAreKeptTheOthersMustBeCalendarDates)
{
    // A draft stored long ago with dates in odd forms.
    DraftForm started = filled_form();
    started.date = "15/01/24";
    // No such day exists, so this date can pass only by being unchanged.
    started.due_date = "31/02/2027";
    started.invoice_date = "1/2/24";

    struct Case {
        const char* what;
        const char *date, *due_date, *invoice_date;
        // On success the three dates are in the order date, due date, invoice date.
        std::variant<std::array<const char*, 3>, std::string> expected;  // stored dates, or the warning key
    };
    // The exemption is judged field by field: correcting the due date to "28-02-2027" stores
    // "28/02/2027" and still leaves "15/01/24" alone. A changed date must be a full calendar date
    // even if the old one was not. The invoice date may be cleared, but emptying the date is
    // refused whatever the draft started with.
    const Case cases[] = {
        {"untouched", "15/01/24", "31/02/2027", "1/2/24", std::array{"15/01/24", "31/02/2027", "1/2/24"}},
        {"due date corrected", "15/01/24", "28-02-2027", "1/2/24", std::array{"15/01/24", "28/02/2027", "1/2/24"}},
        {"invoice date cleared", "15/01/24", "31/02/2027", " ", std::array{"15/01/24", "31/02/2027", ""}},
        {"date changed to another odd form", "16/01/24", "31/02/2027", "1/2/24", S("validation_date_invalid")},
        {"invoice date changed to a short year", "15/01/24", "31/02/2027", "1/2/25",
         S("validation_invoice_date_invalid")},
        {"invoice date no such day", "15/01/24", "31/02/2027", "30.02.2024", S("validation_invoice_date_invalid")},
        {"date emptied", "", "31/02/2027", "1/2/24", S("validation_date_required")},
    };
    for (const auto& c : cases) {
        // Starts from the stored form so that the amount and status stay valid and a failure can
        // come only from the dates.
        DraftForm f = started;
        f.date = c.date;
        f.due_date = c.due_date;
        f.invoice_date = c.invoice_date;
        auto r = check_draft(1, 2, f, started);
        if (auto* key = std::get_if<std::string>(&c.expected)) {
            ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c.what;
            EXPECT_EQ(std::get<std::string>(r), *key) << c.what;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<CheckedDraft>(r)) << c.what << ": " << std::get<std::string>(r);
        const auto& d = std::get<CheckedDraft>(r);
        const auto& dates = std::get<std::array<const char*, 3>>(c.expected);
        EXPECT_EQ(d.date, dates[0]) << c.what;
        EXPECT_EQ(d.due_date, dates[1]) << c.what;
        EXPECT_EQ(d.invoice_date, dates[2]) << c.what;
    }
    // Without a starting form (a new draft), every date is judged.
    EXPECT_EQ(std::get<std::string>(check_draft(1, 2, started)), "validation_date_invalid");
    // Both kinds of date warning, missing and invalid, lead to the form field concerned; a warning
    // about something else gives an empty name.
    EXPECT_EQ(date_field_of_failure("validation_invoice_date_invalid"), "invoice_date");
    EXPECT_EQ(date_field_of_failure("validation_due_date_required"), "due_date");
    EXPECT_EQ(date_field_of_failure("validation_amount"), "");
}

TEST_P(DraftStore, NewDraftTakesSerialAndTimestampsFromTheClock)
{
    // The fixed time gives the serial digit for digit: 2024-01-15 09:30:05 becomes
    // BD-20240115093005.
    auto clock = install_fixed_clock(2024, 1, 15, 9, 30, 5);
    std::int64_t p = add_payee("P"), d = add_drawer("D");
    DraftForm f = filled_form();
    // Typed year first, to see that what reaches the column is the checked form, 15/01/2024.
    f.invoice_date = "2024-01-15";
    std::int64_t id = insert_draft(DB_PATH, checked(check_draft(p, d, f)));

    Row r = stored_row(id);
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(value_text(r[0]), "BD-20240115093005");
    EXPECT_EQ(value_number(r[1]), p);
    EXPECT_EQ(value_number(r[2]), d);
    EXPECT_DOUBLE_EQ(value_number(r[5]), 1500);
    EXPECT_EQ(value_text(r[6]), "15/01/2024");
    EXPECT_EQ(value_text(r[11]), "15/01/2024 09:30:05");
    EXPECT_EQ(value_text(r[12]), "15/01/2024 09:30:05");

    // Editing later keeps the serial and created_at, and moves updated_at.
    clock->advance(std::chrono::hours(26));
    f.amount = "2000";
    // The result is the number of rows changed, 1 here and 0 for an id that is not in the
    // register. 26 hours after 09:30:05 on the 15th is 11:30:05 on the 16th.
    EXPECT_EQ(update_draft(DB_PATH, id, checked(check_draft(p, d, f))), 1);
    r = stored_row(id);
    EXPECT_EQ(value_text(r[0]), "BD-20240115093005");
    EXPECT_DOUBLE_EQ(value_number(r[5]), 2000);
    EXPECT_EQ(value_text(r[11]), "15/01/2024 09:30:05");
    EXPECT_EQ(value_text(r[12]), "16/01/2024 11:30:05");

    EXPECT_EQ(update_draft(DB_PATH, id + 1, checked(check_draft(p, d, f))), 0);  // a draft removed meanwhile
}

// A refused save is told in the user's language, the store's words after ours.
TEST_P(DraftStore, ARefusedSaveIsToldInFrench)
{
    ScopedLanguage fr("fr");
    CheckedDraft d = checked(check_draft(add_payee("P"), add_drawer("D"), filled_form()));
    // Changed after the check, since check_draft does not look in the register; the refusal then
    // comes from the foreign key at the insert.
    d.payee_id += 99;  // a payee removed meanwhile
    try {
        insert_draft(DB_PATH, d);
        ADD_FAILURE() << "a draft without its payee was saved";
    } catch (const IntegrityError& e) {
        // The opening bracket is part of the expected text because the store's own message follows
        // it. SQLite's wording is fixed and compared whole; for a server only this prefix is
        // compared.
        const std::string ours = "La modification est en conflit avec le contenu du registre.\n(";
        if (on_server())
            EXPECT_EQ(std::string(e.what()).substr(0, ours.size()), ours) << e.what();
        else
            EXPECT_EQ(std::string(e.what()), ours + "FOREIGN KEY constraint failed)");
    }
    // The refused insert must leave no row behind.
    EXPECT_EQ(count_drafts(DB_PATH), 0);
}

TEST_P(DraftStore, DraftsSavedInOneSecondEachGetASerialOfTheirOwn)
{
    // The clock stands still until advanced, so the three inserts compete for one serial and the
    // later ones take the suffixes -2 and -3.
    auto clock = install_fixed_clock(2024, 1, 15, 9, 30, 5);
    const std::int64_t p = add_payee("P");
    CheckedDraft d = checked(check_draft(p, add_drawer("D"), filled_form()));
    std::vector<std::string> serials;
    for (int i = 0; i < 3; ++i)
        serials.push_back(value_text(stored_row(insert_draft(DB_PATH, d))[0]));
    EXPECT_EQ(serials, (std::vector<std::string>{"BD-20240115093005", "BD-20240115093005-2", "BD-20240115093005-3"}));

    // Another failure in the same second is not taken for a serial taken.
    CheckedDraft orphan = d;
    // A missing payee must come out as IntegrityError at once, not set off a search for another
    // suffix.
    orphan.payee_id = p + 99;
    EXPECT_THROW(insert_draft(DB_PATH, orphan), IntegrityError);
    EXPECT_EQ(count_drafts(DB_PATH), 3);

    // The next second starts again without a suffix.
    clock->advance(std::chrono::seconds(1));
    EXPECT_EQ(value_text(stored_row(insert_draft(DB_PATH, d))[0]), "BD-20240115093006");

    // A suffix freed by a delete (the clock set back, say) is not needed:
    // the serial goes past those taken.
    {
        // The inner block ends this connection, and with it the delete, before the next insert.
        Connection conn(DB_PATH);
        conn.execute("DELETE FROM drafts WHERE serial = 'BD-20240115093005-2'");
    }
    clock->advance(std::chrono::seconds(-1));
    // With the plain serial and -3 left, the next suffix is one past the highest, 4. Counting the
    // rows left would give 3, which is taken.
    EXPECT_EQ(value_text(stored_row(insert_draft(DB_PATH, d))[0]), "BD-20240115093005-4");
}

// A file has no row version, so the optional stays empty there and the save goes through without
// one.
TEST_P(DraftStore, TheVersionReadForAnEditIsTheServersOnly)
{
    const std::int64_t p = add_payee("P"), dr = add_drawer("D");
    const CheckedDraft d = checked(check_draft(p, dr, filled_form()));
    const std::int64_t id = insert_draft(DB_PATH, d);
    auto stored = read_draft_for_edit(DB_PATH, id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->version.has_value(), on_server());
    // A copy, because update_draft writes the new version through the pointer; the version first
    // read is kept for comparison.
    RowVersion version = stored->version;
    EXPECT_EQ(update_draft(DB_PATH, id, d, &version), 1);
    if (on_server()) {
        // The save moves the version it holds, so a second save from the same
        // dialog is not taken for someone else's.
        EXPECT_EQ(version, *stored->version + 1);
        // The version handed back equals the one a fresh read gives, so the dialog need not read
        // the draft again between two saves.
        EXPECT_EQ(read_draft_for_edit(DB_PATH, id)->version, version);
        EXPECT_EQ(update_draft(DB_PATH, id, d, &version), 1);
    }
    // Parties follow the same rule as drafts: a version on a server, none in a file.
    auto payee = read_party_for_edit(DB_PATH, PAYEES, p);
    ASSERT_TRUE(payee);
    EXPECT_EQ(payee->values, (std::vector<std::string>{"P", ""}));
    EXPECT_EQ(payee->version.has_value(), on_server());
}

TEST_P(DraftStore, StoredDraftReadForEditing)
{
    std::int64_t p = add_payee("P"), d = add_drawer("D");
    {
        // Inserted directly because the form cannot produce the second draft, which has no
        // parties, dates or amount. The reads below count on a new register numbering these rows 1
        // and 2.
        Connection conn(DB_PATH);
        conn.execute(
            "INSERT INTO drafts (serial, payee_id, drawer_id, date, due_date, amount, status) "
            "VALUES ('BD-1', ?, ?, '15/01/2024', '15/04/2024', 1500, 'En cours')",
            {p, d});
        conn.execute("INSERT INTO drafts (serial, status) VALUES ('BD-2', NULL)");
    }
    auto full = read_draft_for_edit(DB_PATH, 1);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->payee_id, p);
    EXPECT_EQ(full->drawer_id, d);
    // The amount for editing is written with a dot and no grouping, whatever the language.
    EXPECT_EQ(full->form.amount, "1500.0");
    EXPECT_EQ(full->form.status, "En cours");
    EXPECT_EQ(full->form.due_date, "15/04/2024");

    // The edit text reads back as the same amount in either language.
    for (const char* lang : {"en", "fr"}) {
        apply_language(lang);
        // This works in French because a dot without a comma is taken as the decimal point; read
        // as grouping, "1500.0" would become 15000.
        EXPECT_DOUBLE_EQ(checked(check_draft(p, d, full->form)).amount, 1500) << lang;
    }
    apply_language("en");

    auto bare = read_draft_for_edit(DB_PATH, 2);
    ASSERT_TRUE(bare);
    // A null reference stays absent, whereas null amount and status become empty texts that the
    // form can show.
    EXPECT_EQ(bare->payee_id, std::nullopt);
    EXPECT_EQ(bare->form.amount, "");
    EXPECT_EQ(bare->form.status, "");
    EXPECT_EQ(read_draft_for_edit(DB_PATH, 3), std::nullopt);
}

TEST_P(DraftStore, RemovingADraftTouchesOnlyThatDraftAndItsParties)
{
    auto clock = install_fixed_clock(2024, 1, 15, 9, 30, 5);
    const std::int64_t p = add_payee("P"), d = add_drawer("D");
    // Both drafts come from one checked draft, so they share their payee and drawer, and removing
    // the first leaves those parties still in use by the second.
    const CheckedDraft draft = checked(check_draft(p, d, filled_form()));
    const std::int64_t first = insert_draft(DB_PATH, draft);
    clock->advance(std::chrono::seconds(1));
    const std::int64_t second = insert_draft(DB_PATH, draft);

    EXPECT_EQ(remove_draft(DB_PATH, first), 1);
    // Removing a draft twice is no error; the count of 0 tells the caller that nothing was there.
    EXPECT_EQ(remove_draft(DB_PATH, first), 0) << "already gone";
    EXPECT_TRUE(stored_row(first).empty());
    EXPECT_FALSE(stored_row(second).empty());
    // The payee and drawer stay, and can go once no draft refers to them.
    EXPECT_EQ(remove_draft(DB_PATH, second), 1);
    EXPECT_EQ(read_names(DB_PATH, PAYEES).size(), 1u);
    EXPECT_NO_THROW(delete_party(DB_PATH, PAYEES, p));
    EXPECT_NO_THROW(delete_party(DB_PATH, DRAWERS, d));
}

TEST_P(DraftStore, NewFormProposesTodayAndTheActiveStatus)
{
    // One second before midnight, so a date taken from a later moment or a zone further east would
    // show as the 16th. The returned handle serves to move the clock and is not needed to keep it
    // fixed.
    install_fixed_clock(2024, 1, 15, 23, 59, 59);
    DraftForm f = new_draft_form();
    EXPECT_EQ(f.date, "15/01/2024");
    // Compared with the catalogue's text, so the test does not depend on the language in force.
    EXPECT_EQ(f.status, t("status_active"));
    EXPECT_EQ(f.amount, "");
}

// The parties are read from the register by id while the rest comes from the unsaved form, trimmed
// and with its dates rewritten as a save would do.
TEST_P(DraftStore, PreviewRecordFromTheForm)
{
    std::int64_t p = add_payee("Ali", "Tunis");
    std::int64_t d = add_drawer("Sotumag");
    DraftForm f = filled_form();
    f.date = " 15-01-2024 ";
    f.purpose = " Goods ";
    f.amount = "12.5";

    DraftView v = draft_preview_record(DB_PATH, p, d, f);
    EXPECT_EQ(v.text("payee_name"), "Ali");
    EXPECT_EQ(v.text("payee_address"), "Tunis");
    EXPECT_EQ(v.text("drawer_name"), "Sotumag");
    EXPECT_EQ(v.text("drawer_address"), "Rue 1");
    EXPECT_EQ(v.text("location"), "Sfax");
    EXPECT_EQ(v.text("account_number"), "12345678901234567890");
    EXPECT_EQ(v.text("date"), "15/01/2024");
    EXPECT_EQ(v.text("purpose"), "Goods");
    EXPECT_DOUBLE_EQ(v.amount(), 12.5);
    // The dialog's preview has no identity, serial, currency or timestamps.
    for (auto key : {"id", "serial", "currency", "created_at", "updated_at"})
        EXPECT_TRUE(is_null(v.get(key))) << key;

    // No payee chosen, a drawer gone, an unreadable amount: empty texts and 0.
    f.amount = "abc";
    // An id with no row is treated like no choice at all, so the preview still opens. These fields
    // are empty texts and not nulls, unlike the keys checked just above.
    DraftView empty = draft_preview_record(DB_PATH, std::nullopt, d + 100, f);
    for (auto key : {"payee_name", "payee_address", "drawer_name", "bank_name", "account_number"})
        EXPECT_EQ(empty.get(key), Value{std::string()}) << key;
    EXPECT_DOUBLE_EQ(empty.amount(), 0);
    // An amount Save refuses previews as none, rather than as a bill that cannot be.
    for (const char* refused : {"-5", "1e18"}) {
        f.amount = refused;
        EXPECT_DOUBLE_EQ(draft_preview_record(DB_PATH, p, d, f).amount(), 0) << refused;
    }
    // The preview rounds as the save does, so 2.9996 shows as the 3.000 that would be stored.
    f.amount = "2.9996";
    EXPECT_EQ(draft_preview_record(DB_PATH, p, d, f).amount(), 3.0);
}

// The status is stored as text in the language of the moment, which is why the same draft is
// marked once in each language.
TEST_P(DraftStore, MarkPaidStoresThePaidTextOfTheLanguageAndTheTime)
{
    const std::int64_t p = add_payee("Ali"), d = add_drawer("Sotumag");
    auto clock = install_fixed_clock(2024, 1, 15, 9, 30, 5);
    const std::int64_t id = insert_draft(DB_PATH, checked(check_draft(p, d, filled_form())));
    clock->advance(std::chrono::seconds(60));
    // The second pass marks a draft that is already paid: it still counts as one row changed, and
    // its text is replaced. The clock has moved once, by 60 seconds, so both passes expect
    // 09:31:05. English comes last and stays in force afterwards.
    for (const auto& [lang, text] : {std::pair{"fr", "Pay\u00e9e"}, std::pair{"en", "Paid"}}) {
        apply_language(lang);
        EXPECT_EQ(mark_draft_paid(DB_PATH, id), 1);
        const Row row = stored_row(id);
        EXPECT_EQ(value_text(row[10]), text);
        EXPECT_EQ(value_text(row[11]), "15/01/2024 09:30:05");  // created_at kept
        EXPECT_EQ(value_text(row[12]), "15/01/2024 09:31:05");
    }
    EXPECT_EQ(mark_draft_paid(DB_PATH, id + 1), 0);
}

// Two rules are tried, each within one payee: the same invoice number, or the same amount together
// with the same due date.
TEST_P(DraftStore, DuplicatesAreTheSamePayeeWithTheInvoiceOrWithAmountAndDueDate)
{
    const std::int64_t ali = add_payee("Ali"), sami = add_payee("Sami"), d = add_drawer("Sotumag");
    install_fixed_clock(2024, 1, 15, 9, 30, 5);
    DraftForm stored = filled_form();
    stored.invoice_number = "F-17";
    const std::int64_t id = insert_draft(DB_PATH, checked(check_draft(ali, d, stored)));

    using Rule = DuplicateDraft::Rule;
    struct Case {
        const char* what;
        std::int64_t payee;
        const char *invoice, *amount, *due_date;
        // The draft being edited, left out of the search so that it is not reported as its own
        // duplicate.
        std::optional<std::int64_t> self;
        std::optional<Rule> found;
    };
    // The invoice cases use 99 and another due date so that only the first rule can match. An
    // invoice number matches whole and without regard to letter case, so "F-171" is not "F-17".
    // With no invoice typed, the amount and due date still decide, and there a single millime,
    // 1500.001 against 1500, is enough to differ.
    const Case cases[] = {
        {"same invoice", ali, "F-17", "99", "01/06/2024", std::nullopt, Rule::same_invoice},
        {"same invoice in other letter case", ali, " f-17", "99", "01/06/2024", std::nullopt, Rule::same_invoice},
        {"same amount and due date", ali, "F-18", "1500.000", "15/04/2024", std::nullopt,
         Rule::same_amount_and_due_date},
        {"no invoice, same amount and due date", ali, "", "1500", "15-04-2024", std::nullopt,
         Rule::same_amount_and_due_date},
        {"a longer invoice number", ali, "F-171", "99", "01/06/2024", std::nullopt, std::nullopt},
        {"another payee", sami, "F-17", "1500", "15/04/2024", std::nullopt, std::nullopt},
        {"one millime more", ali, "F-18", "1500.001", "15/04/2024", std::nullopt, std::nullopt},
        {"another due date", ali, "", "1500", "16/04/2024", std::nullopt, std::nullopt},
        {"the draft itself, edited", ali, "F-17", "1500", "15/04/2024", id, std::nullopt},
    };
    for (const auto& c : cases) {
        DraftForm f = filled_form();
        f.invoice_number = c.invoice;
        f.amount = c.amount;
        f.due_date = c.due_date;
        // The search takes a checked draft, so " f-17" is already trimmed and "15-04-2024" already
        // written with slashes when they are compared.
        const auto dup = find_duplicate(DB_PATH, checked(check_draft(c.payee, d, f)), c.self);
        // Stops here on a mismatch, since the reads below need the optional to hold a value.
        ASSERT_EQ(dup.has_value(), c.found.has_value()) << c.what;
        if (dup) {
            EXPECT_EQ(dup->rule, *c.found) << c.what;
            EXPECT_EQ(dup->id, id);
            EXPECT_EQ(dup->serial, "BD-20240115093005");
            EXPECT_EQ(dup->date, "15/01/2024");
        }
    }
}

TEST(TypedAmountWords, FollowTheTextAsSaveWouldReadIt)
{
    struct Case {
        const char* lang;
        const char* typed;
        std::string words;  // empty, the amount message, or the words
    };
    // In English the comma is dropped as grouping, so "1.234,5" is 1.2345, rounded to 1.234: one
    // dinar and 234 millimes. In French the comma is the decimal mark and the dot is grouping,
    // which gives 1234.5, or 500 millimes after the dinars. Blank text gives no words and no
    // warning, while an amount that a save would refuse gives the warning in place of words.
    const Case cases[] = {
        {"en", "", ""},
        {"en", "  ", ""},
        // The costly slip: French grouping typed in English reads as one dinar.
        {"en", "1.234,5", "One dinars and two hundred thirty-four millimes"},
        {"fr", "1.234,5", "Mille deux cent trente-quatre dinars et cinq cents millimes"},
        {"en", "2.9996", "Three dinars"},
        {"en", "abc", "Amount must be a valid number."},
        {"en", "-5", "Amount must be a valid number."},
        {"fr", "0,0004", "Le montant doit etre un nombre valide."},
        {"fr", "1e18", "Le montant doit etre un nombre valide."},
    };
    for (const auto& c : cases) {
        apply_language(c.lang);  // the refusal speaks the catalogue's language
        EXPECT_EQ(typed_amount_words(c.typed, c.lang), c.words) << c.lang << " '" << c.typed << "'";
    }
    apply_language("en");
}

}  // namespace
}  // namespace bank_draft
