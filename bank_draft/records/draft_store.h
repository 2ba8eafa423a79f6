#pragma once

#include "edit_conflict.h"
#include "party_kind.h"
#include "store/draft_view.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace bank_draft {

// The choices of a payee or drawer drop-down.
struct NameEntry {
    std::int64_t id = 0;
    std::string name;
};
using NameList = std::vector<NameEntry>;

// Every payee or drawer, ordered by name in code-point order; equal names keep
// the order of their identities, so a duplicated name means the oldest row.
NameList read_names(const std::string& db_path, const PartyKind& kind);

// The identity of the first entry whose name is exactly `shown`, or none.
std::optional<std::int64_t> resolve_name(const NameList& list, std::string_view shown);
// The name of the first entry with identity `id`, or empty text.
std::string name_of(const NameList& list, std::optional<std::int64_t> id);

// The texts of the draft dialog's entries.
struct DraftForm {
    std::string date, due_date, amount, invoice_date, invoice_number, purpose, observation, status;
    bool operator==(const DraftForm&) const = default;
};

// A new draft's entries: today's local date and the active status in the
// current language.
DraftForm new_draft_form();

struct StoredDraft {
    std::optional<std::int64_t> payee_id, drawer_id;
    DraftForm form;  // columns without value as empty text; the amount as its edit text
    RowVersion version;  // on a server, what update_draft checks the save against
};
// The stored draft for editing, or none when no draft has that identity.
std::optional<StoredDraft> read_draft_for_edit(const std::string& db_path, std::int64_t id);

// The amount a bill can carry, read from the typed text in `lang` and rounded to millimes. None when the text is not a number, or
// the amount is below one millime once rounded (zero and negative included)
// or above MAX_DRAFT_AMOUNT.
std::optional<double> read_draft_amount(std::string_view typed, std::string_view lang);
// 10^12 dinars: well within the words, and a double still holds every millime.
inline constexpr double MAX_DRAFT_AMOUNT = 1e12;

// What the draft dialog shows under the amount entry as the user types: empty
// for blank text, the amount message for an amount Save would refuse, else
// the amount in words in `lang`.
std::string typed_amount_words(std::string_view typed, std::string_view lang);

// A draft that passed the checks, its texts trimmed and its dates normalised.
struct CheckedDraft {
    std::int64_t payee_id = 0, drawer_id = 0;
    double amount = 0;
    std::string date, due_date, invoice_date, invoice_number, purpose, observation, status;
};

// Runs the save checks in order: payee, drawer, amount (read_draft_amount),
// date (given, then a calendar date), due date (the same), invoice date (a
// calendar date when given). Gives the checked draft, or the translation key
// of the first failure. A date is stored in the form dd/mm/yyyy, except one
// left as it was in `started` (the entries as the dialog opened): a date
// stored long ago in another form is kept as it is until the user changes it.
std::variant<CheckedDraft, std::string> check_draft(std::optional<std::int64_t> payee_id,
                                                    std::optional<std::int64_t> drawer_id, const DraftForm& form,
                                                    const DraftForm& started = {});

// The translation key of each date field's refusal, for the dialog to point
// at the entry: date, due_date, invoice_date.
std::string_view date_field_of_failure(std::string_view failure_key);

// Inserts a new draft with serial "BD-%Y%m%d%H%M%S" and both timestamps from
// one reading of clock(); returns its identity. A draft saved in the same
// second before it (here or by another clerk) already has that serial: it
// then takes the first free one of "BD-%Y%m%d%H%M%S-2", "-3" and on.
std::int64_t insert_draft(const std::string& db_path, const CheckedDraft& draft);
// Updates a draft and its updated_at; serial and created_at stay. Returns the
// number of rows changed, 0 when the draft is gone. With `read_at` holding
// the version read_draft_for_edit gave (a server), throws EditConflict
// instead when another clerk saved or deleted the draft since, and moves
// `*read_at` to the new version after the save.
int update_draft(const std::string& db_path, std::int64_t id, const CheckedDraft& draft, RowVersion* read_at = nullptr);
// Deletes a draft; returns the number of rows removed, 0 when it was gone.
int remove_draft(const std::string& db_path, std::int64_t id);
// How many drafts the register holds.
std::int64_t count_drafts(const std::string& db_path);

// Stores the paid status text of the current language and updated_at, as a
// save in the draft dialog would; returns the rows changed, 0 when it is gone.
int mark_draft_paid(const std::string& db_path, std::int64_t id);

// Another draft that looks like the same bill.
struct DuplicateDraft {
    enum Rule { same_invoice, same_amount_and_due_date } rule = same_invoice;
    std::int64_t id = 0;
    std::string serial, date;
};
// The oldest other draft (not `self`) with the same payee and invoice number
// (when it has one; letter case ignored), or else with the same payee, amount to the millime and
// due date; none when there is no such draft.
std::optional<DuplicateDraft> find_duplicate(const std::string& db_path, const CheckedDraft& draft, std::optional<std::int64_t> self);

// The 16-field record of the dialog's preview, built from the form without
// checks; missing payee or drawer give empty texts, an amount that
// read_draft_amount refuses gives 0.
DraftView draft_preview_record(const std::string& db_path, std::optional<std::int64_t> payee_id, std::optional<std::int64_t> drawer_id,
                               const DraftForm& form);

}  // namespace bank_draft
