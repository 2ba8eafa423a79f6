/*
 * Carries one draft at a time between the dialog's form, the register and the preview.
 * read_draft_for_edit turns a stored draft into form texts, check_draft turns the edited form into
 * a CheckedDraft or the key of the first failure, and insert_draft, update_draft and
 * find_duplicate take that checked record. The name lists link the texts shown in the dialog to
 * payee and drawer ids. No state is kept between calls: each works from the database path and its
 * arguments. DATE_RULES and draft_values fix orders that several functions depend on.
 */
#include "draft_store.h"

#include "clock.h"
#include "errors.h"
#include "store/amount_format.h"
#include "store/database.h"
#include "store/number_words.h"
#include "store/text_format.h"
#include "translations.h"

#include <algorithm>

namespace bank_draft {
namespace {

std::optional<std::int64_t> id_value(const Value& v)
{
    // Only an integer counts as an id; a value of another type gives none and is not converted.
    if (auto* i = std::get_if<std::int64_t>(&v))
        return *i;
    return std::nullopt;
}

// The amount as the dialog shows it: a number in its round-trip form, a text
// kept from an old file as it is.
std::string amount_form_text(const Value& v)
{
    // Both number types are tested because a column may hand back a whole amount as an integer and
    // a fractional one as a double.
    if (std::holds_alternative<std::int64_t>(v) || std::holds_alternative<double>(v))
        return amount_edit_text(value_number(v));
    return value_text(v);
}

// The pointer to member lets one loop read the same date from two forms, the typed one and the one
// the dialog started with.
struct DateRule {
    std::string DraftForm::*field;
    const char* required_key;  // none for an optional date
    const char* invalid_key;
};
// The order is shared by index with `out` in check_draft and `fields` in date_field_of_failure; a
// rule added or moved here must be added or moved in both.
constexpr DateRule DATE_RULES[] = {
    {&DraftForm::date, "validation_date_required", "validation_date_invalid"},
    {&DraftForm::due_date, "validation_due_date_required", "validation_due_date_invalid"},
    {&DraftForm::invoice_date, nullptr, "validation_invoice_date_invalid"},
};

// The text to store for one date entry, or none when it must be refused.
// The calendar check comes first; normalize_date keeps its own rule after it.
std::optional<std::string> checked_date(const std::string& typed, const std::string& started)
{
    // Compared byte for byte and before the calendar check, so an old date the calendar would
    // refuse does not block a change to another field. Even one added space counts as a change and
    // sends the text through the check.
    if (typed == started)
        return typed;  // untouched: kept as stored, whatever its form
    // An empty string means "store no date", while none means "refuse". Through check_draft, a
    // blank required date has already been turned away, so only an optional one gets this far.
    if (trimmed(typed).empty())
        return std::string();
    auto date = read_calendar_date(typed);
    if (!date)
        return std::nullopt;
    return normalize_date(calendar_date_text(*date));
}

// A date as the preview shows it: its own form when it reads as a date.
std::string preview_date(const std::string& typed)
{
    // Unlike checked_date, nothing is refused here: the preview must show something for a
    // half-typed date, so a text that does not read as one goes to normalize_date.
    auto date = read_calendar_date(typed);
    return date ? calendar_date_text(*date) : normalize_date(typed);
}

// Far more drafts than clerks save in one second; past it something else is wrong.
constexpr int MAX_SERIALS_A_SECOND = 1000;

// The order must match the column lists in insert_draft, where the serial precedes these ten
// values, and in update_draft. The values are bound by position, so a swap would put a text in the
// wrong column.
std::vector<Value> draft_values(const CheckedDraft& d)
{
    return {d.payee_id, d.drawer_id, d.date, d.due_date, d.amount, d.purpose,
            d.status,   d.invoice_date, d.invoice_number, d.observation};
}

}  // namespace

NameList read_names(const std::string& db_path, const PartyKind& kind)
{
    const std::string name(kind.name_field().column);
    Connection conn(db_path);
    // SQLite orders texts by their bytes, which is code-point order; the
    // server follows its database's collation unless told otherwise.
    const std::string order = conn.is_server() ? name + " COLLATE \"C\", id" : name + ", id";
    // Table and column names cannot be bound as parameters, so they are joined into the statement
    // from `kind`. The id settles the order of equal names, which decides the one resolve_name
    // picks.
    auto rows = conn.query("SELECT id, " + name + " FROM " + std::string(kind.table) + " ORDER BY " + order);
    NameList out;
    out.reserve(rows.size());
    for (const auto& r : rows)
        out.push_back({id_value(r[0]).value_or(0), value_text(r[1])});
    return out;
}

// The match is exact, with no trimming or case folding, and the first entry wins: with a list from
// read_names, if ids 4 and 9 have the same name, the result is 4.
std::optional<std::int64_t> resolve_name(const NameList& list, std::string_view shown)
{
    for (const auto& e : list)
        if (e.name == shown)
            return e.id;
    return std::nullopt;
}

// An id that is absent from the list gives the same empty text as no id at all, so the caller
// cannot tell the two apart.
std::string name_of(const NameList& list, std::optional<std::int64_t> id)
{
    if (id)
        for (const auto& e : list)
            if (e.id == *id)
                return e.name;
    return {};
}

DraftForm new_draft_form()
{
    DraftForm f;
    f.date = now_text("%d/%m/%Y");
    // The status is kept as text in the language of the moment; the draft list translates known
    // statuses when it shows them.
    f.status = t("status_active");
    return f;
}

std::optional<StoredDraft> read_draft_for_edit(const std::string& db_path, std::int64_t id)
{
    Connection conn(db_path);
    // The server keeps the draft's version beside it, read in the same statement.
    auto rows = conn.query(conn.is_server() ? "SELECT payee_id, drawer_id, date, due_date, amount, purpose, status, "
                                              "invoice_date, invoice_number, observation, row_version FROM drafts "
                                              "WHERE id = ?"
                                            : "SELECT payee_id, drawer_id, date, due_date, amount, purpose, status, "
                                              "invoice_date, invoice_number, observation FROM drafts WHERE id = ?",
                           {id});
    if (rows.empty())
        return std::nullopt;
    const Row& r = rows.front();
    StoredDraft d;
    // row_version is selected last, at index 10, so that indexes 0 to 9 mean the same columns in
    // both statements.
    if (conn.is_server())
        d.version = id_value(r.at(10));
    // A draft that names no payee or drawer keeps none here, and check_draft refuses it until one
    // is chosen.
    d.payee_id = id_value(r[0]);
    d.drawer_id = id_value(r[1]);
    d.form.date = value_text(r[2]);
    d.form.due_date = value_text(r[3]);
    d.form.amount = amount_form_text(r[4]);
    d.form.purpose = value_text(r[5]);
    d.form.status = value_text(r[6]);
    d.form.invoice_date = value_text(r[7]);
    d.form.invoice_number = value_text(r[8]);
    d.form.observation = value_text(r[9]);
    return d;
}

std::optional<double> read_draft_amount(std::string_view typed, std::string_view lang)
{
    auto parsed = parse_amount(trimmed(typed), lang);
    if (!parsed)
        return std::nullopt;
    const double amount = round_to_millimes(*parsed);
    // The range is tested after rounding, so an entry that rounds to 0.000 is refused and one that
    // rounds to 0.001 passes. Written as a negated "in range", the test also refuses NaN, for
    // which both comparisons are false.
    if (!(amount >= 0.001 && amount <= MAX_DRAFT_AMOUNT))
        return std::nullopt;
    return amount;
}

std::string typed_amount_words(std::string_view typed, std::string_view lang)
{
    // An empty field gives no words rather than the validation message, so the user is not told of
    // an error before typing.
    if (trimmed(typed).empty())
        return {};
    auto amount = read_draft_amount(typed, lang);
    if (!amount)
        return t("validation_amount");
    try {
        return number_to_words(*amount, lang);
    } catch (const Error& e) {  // no speller: say so where the words would be
        return e.what();
    }
}

// Stops at the first failure, in the order payee, drawer, amount, dates. The string returned is a
// translation key, not a message, and date_field_of_failure relies on that to find the field at
// fault.
std::variant<CheckedDraft, std::string> check_draft(std::optional<std::int64_t> payee_id,
                                                    std::optional<std::int64_t> drawer_id, const DraftForm& form,
                                                    const DraftForm& started)
{
    if (!payee_id)
        return std::string("validation_payee_required");
    if (!drawer_id)
        return std::string("validation_drawer_required");
    auto amount = read_draft_amount(form.amount, language());
    if (!amount)
        return std::string("validation_amount");
    CheckedDraft d;
    d.payee_id = *payee_id;
    d.drawer_id = *drawer_id;
    d.amount = *amount;
    // Targets in the order of DATE_RULES: entry i receives the date that rule i has checked.
    std::string* out[] = {&d.date, &d.due_date, &d.invoice_date};
    for (std::size_t i = 0; i < std::size(DATE_RULES); ++i) {
        const DateRule& rule = DATE_RULES[i];
        const std::string& typed = form.*rule.field;
        // Tested before checked_date, which would pass an unchanged blank: a draft stored without
        // a due date cannot be saved again until it gets one.
        if (rule.required_key && trimmed(typed).empty())
            return std::string(rule.required_key);
        auto text = checked_date(typed, started.*rule.field);
        if (!text)
            return std::string(rule.invalid_key);
        *out[i] = std::move(*text);
    }
    d.invoice_number = trimmed(form.invoice_number);
    d.purpose = trimmed(form.purpose);
    d.observation = trimmed(form.observation);
    d.status = trimmed(form.status);
    return d;
}

// Gives an empty view for a key that belongs to no date, such as a missing payee or a bad amount.
std::string_view date_field_of_failure(std::string_view failure_key)
{
    static constexpr std::string_view fields[] = {"date", "due_date", "invoice_date"};
    // required_key is tested for null first, because a string_view must not be compared with a
    // null pointer.
    for (std::size_t i = 0; i < std::size(DATE_RULES); ++i)
        if ((DATE_RULES[i].required_key && failure_key == DATE_RULES[i].required_key) ||
            failure_key == DATE_RULES[i].invalid_key)
            return fields[i];
    return {};
}

std::int64_t insert_draft(const std::string& db_path, const CheckedDraft& draft)
{
    // One reading of the clock, so the serial and created_at name the same second.
    const auto when = clock().now();
    const std::string now = format_local(when, "%d/%m/%Y %H:%M:%S");
    // A draft saved on 5 March 2024 at 14:07:09 gets BD-20240305140709; a second one in that same
    // second gets BD-20240305140709-2.
    const std::string serial = "BD-" + format_local(when, "%Y%m%d%H%M%S");
    auto params = draft_values(draft);
    // The serial goes in front, so that a retry need only replace params[0]. With ten draft values
    // and the two times, this fills the thirteen placeholders.
    params.insert(params.begin(), serial);
    params.emplace_back(now);
    params.emplace_back(now);
    Connection conn(db_path);
    Transaction tx(conn);
    // Each try in a savepoint: on a server a failed statement spoils the
    // whole transaction, and the file rolls back to the same point.
    for (int n = 1;;) {
        if (n > 1)
            params[0] = serial + "-" + std::to_string(n);
        conn.execute("SAVEPOINT draft_serial");
        try {
            conn.execute(
                "INSERT INTO drafts (serial, payee_id, drawer_id, date, due_date, amount, purpose, status, "
                "invoice_date, invoice_number, observation, created_at, updated_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                params);
        } catch (const IntegrityError&) {
            // ROLLBACK TO undoes the insert but leaves the savepoint open, so it is released as
            // well, or each retry would nest one deeper. Both must come before the queries below,
            // which a server would refuse in a failed transaction.
            conn.execute("ROLLBACK TO SAVEPOINT draft_serial");
            conn.execute("RELEASE SAVEPOINT draft_serial");
            // Only a serial taken is worth another try; a payee deleted
            // meanwhile is told as it is.
            if (n >= MAX_SERIALS_A_SECOND || conn.query("SELECT 1 FROM drafts WHERE serial = ?", {params[0]}).empty())
                throw;
            // Past the suffixes the second already has, rather than one by
            // one through them.
            const auto suffixed = static_cast<int>(
                value_number(conn.query("SELECT count(*) FROM drafts WHERE serial LIKE ?", {serial + "-%"}).at(0).at(0)));
            // With the bare serial, -2 and -3 taken, the count is 2 and the next try is -4. Where
            // -2 has been deleted and -3 and -4 remain, the count again leads to -4, which is
            // taken; n + 1 then moves on to -5, so each retry advances.
            n = std::max(n + 1, suffixed + 2);
            continue;
        }
        conn.execute("RELEASE SAVEPOINT draft_serial");
        break;
    }
    // Read on the connection that made the insert, before anything else is inserted there. An
    // exception before the commit leaves no draft behind.
    std::int64_t id = conn.last_insert_id();
    tx.commit();
    return id;
}

// The serial and created_at are not in the assignment list, so an edited draft keeps those it was
// given by insert_draft. updated_at is appended after the ten draft values to match its place at
// the end.
int update_draft(const std::string& db_path, std::int64_t id, const CheckedDraft& draft, RowVersion* read_at)
{
    auto params = draft_values(draft);
    params.emplace_back(now_text("%d/%m/%Y %H:%M:%S"));
    return update_row(db_path, "drafts",
                      "payee_id = ?, drawer_id = ?, date = ?, due_date = ?, amount = ?, purpose = ?, status = ?, "
                      "invoice_date = ?, invoice_number = ?, observation = ?, updated_at = ?",
                      std::move(params), id, read_at, "draft_conflict_changed", "draft_conflict_deleted");
}

int remove_draft(const std::string& db_path, std::int64_t id)
{
    Connection conn(db_path);
    return conn.execute("DELETE FROM drafts WHERE id = ?", {id});
}

std::int64_t count_drafts(const std::string& db_path)
{
    Connection conn(db_path);
    // count(*) gives one row even for an empty table, so the first cell is there to read.
    return static_cast<std::int64_t>(value_number(conn.query("SELECT count(*) FROM drafts")[0][0]));
}

// Writes the status and the time of change alone, leaving the other columns as they stand in the
// register.
int mark_draft_paid(const std::string& db_path, std::int64_t id)
{
    Connection conn(db_path);
    return conn.execute("UPDATE drafts SET status = ?, updated_at = ? WHERE id = ?",
                        {t("status_paid"), now_text("%d/%m/%Y %H:%M:%S"), id});
}

// The invoice number is tried first, and the amount with the due date only when that finds
// nothing; both look only at the same payee's drafts and report the lowest id. `self` keeps a
// draft being edited from matching itself. Amounts of 12.500 and 12.501 are 0.001 apart and so
// count as different.
std::optional<DuplicateDraft> find_duplicate(const std::string& db_path, const CheckedDraft& draft, std::optional<std::int64_t> self)
{
    // A new draft has no identity yet; 0 is never one.
    const std::int64_t own = self.value_or(0);
    Connection conn(db_path);
    auto first = [&](DuplicateDraft::Rule rule, std::string_view where,
                     std::vector<Value> params) -> std::optional<DuplicateDraft> {
        // Placed ahead of the rule's own values, because the id and payee placeholders come before
        // `where` in the statement.
        params.insert(params.begin(), {own, draft.payee_id});
        auto rows = conn.query("SELECT id, serial, date FROM drafts WHERE id <> ? AND payee_id = ? AND " +
                                   std::string(where) + " ORDER BY id LIMIT 1",
                               params);
        if (rows.empty())
            return std::nullopt;
        return DuplicateDraft{rule, id_value(rows[0][0]).value_or(0), value_text(rows[0][1]), value_text(rows[0][2])};
    };
    if (!draft.invoice_number.empty()) {
        // "F-12" and "f-12" are one invoice. SQLite folds ASCII letters only,
        // so the payee's invoice numbers are compared here, fully folded.
        const std::string wanted = folded_case(trimmed(draft.invoice_number));
        auto rows = conn.query(
            "SELECT id, serial, date, invoice_number FROM drafts WHERE id <> ? AND payee_id = ? "
            "AND invoice_number IS NOT NULL AND invoice_number <> '' ORDER BY id",
            {own, draft.payee_id});
        for (const auto& r : rows)
            if (folded_case(trimmed(value_text(r[3]))) == wanted)
                return DuplicateDraft{DuplicateDraft::same_invoice, id_value(r[0]).value_or(0), value_text(r[1]),
                                      value_text(r[2])};
    }
    // Amounts are stored to the millime; half a millime absorbs the binary rounding.
    return first(DuplicateDraft::same_amount_and_due_date, "abs(amount - ?) < 0.0005 AND due_date = ?",
                 {draft.amount, draft.due_date});
}

DraftView draft_preview_record(const std::string& db_path, std::optional<std::int64_t> payee_id, std::optional<std::int64_t> drawer_id,
                               const DraftForm& form)
{
    DraftView v;
    // Each of these keys is set to blank first, so the view has them all even when no payee or
    // drawer is chosen or the one chosen is gone.
    for (auto key : {"payee_name", "payee_address", "drawer_name", "drawer_address", "location", "bank_name",
                     "bank_address", "account_number"})
        v.set(key, std::string());
    Connection conn(db_path);
    if (payee_id) {
        auto rows = conn.query("SELECT payee_name, address FROM payees WHERE id = ?", {*payee_id});
        if (!rows.empty()) {
            v.set("payee_name", value_text(rows[0][0]));
            v.set("payee_address", value_text(rows[0][1]));
        }
    }
    if (drawer_id) {
        auto rows = conn.query(
            "SELECT drawer_name, address, location, bank_name, bank_address, account_number FROM drawers WHERE id = ?",
            {*drawer_id});
        if (!rows.empty()) {
            // In the order of the columns selected above; the drawer's `address` column becomes
            // drawer_address, apart from the payee's.
            const char* keys[] = {"drawer_name", "drawer_address", "location", "bank_name", "bank_address",
                                  "account_number"};
            for (std::size_t i = 0; i < std::size(keys); ++i)
                v.set(keys[i], value_text(rows[0][i]));
        }
    }
    // An amount that cannot be read or is out of range shows as 0, which no accepted amount can
    // be, since the least is 0.001.
    v.set("amount", read_draft_amount(form.amount, language()).value_or(0.0));
    v.set("date", preview_date(form.date));
    v.set("due_date", preview_date(form.due_date));
    v.set("invoice_date", preview_date(form.invoice_date));
    v.set("invoice_number", trimmed(form.invoice_number));
    v.set("purpose", trimmed(form.purpose));
    v.set("observation", trimmed(form.observation));
    v.set("status", trimmed(form.status));
    return v;
}

}  // namespace bank_draft
