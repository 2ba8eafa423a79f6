/*
 * Keeps the print history of the register: a row is inserted when a sheet goes out, and later
 * updates of that row record how its job ended and how the user judged the paper. The id returned
 * by the insert ties these calls together. Reads share one path, where a fixed SELECT takes a
 * filter, runs on a connection of its own and has its rows turned into entries by column position.
 * States are stored as short texts, so writing, filtering and reading go through the same code
 * table.
 */
#include "sheet_history.h"

#include "clock.h"
#include "database.h"
#include "errors.h"
#include "translations.h"

#include <array>

namespace bank_draft {
namespace {

// Indexed by the numeric value of SheetState, so the order must follow the enum. The texts are
// also stored in the rows: after renaming one, rows holding the old text would read back as sent.
constexpr std::array<const char*, 5> STATE_CODES = {"sent", "printed", "failed", "spoiled", "good"};

// entry_of reads these columns by position, so a column added or moved here must be matched there.
// The trailing space lets a WHERE clause follow directly.
constexpr const char* SELECT_SHEETS =
    "SELECT id, draft_id, serial, sent_at, printer, paper_name, paper_width_mm, paper_height_mm, "
    "offset_x_mm, offset_y_mm, calibration_offset_x_mm, calibration_offset_y_mm, calibration_scale_x, "
    "calibration_scale_y, layout_path, layout_hash, outcome_code, outcome_reason, state FROM print_history ";

// A value not held as an integer goes through value_number and loses any fraction. outcome_code
// takes this way while it is still NULL, before sheet_finished fills it.
std::int64_t int_of(const Value& v)
{
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return *i;
    return static_cast<std::int64_t>(value_number(v));
}

SheetEntry entry_of(const Row& r)
{
    SheetEntry e;
    e.id = int_of(r.at(0));
    SheetRecord& s = e.sheet;
    s.draft_id = int_of(r.at(1));
    s.serial = value_text(r.at(2));
    e.sent_at = value_text(r.at(3));
    s.printer = value_text(r.at(4));
    s.paper_name = value_text(r.at(5));
    s.paper_width_mm = value_number(r.at(6));
    s.paper_height_mm = value_number(r.at(7));
    s.offset_x_mm = value_number(r.at(8));
    s.offset_y_mm = value_number(r.at(9));
    s.calibration_offset_x_mm = value_number(r.at(10));
    s.calibration_offset_y_mm = value_number(r.at(11));
    s.calibration_scale_x = value_number(r.at(12));
    s.calibration_scale_y = value_number(r.at(13));
    s.layout_path = value_text(r.at(14));
    s.layout_hash = value_text(r.at(15));
    e.code = static_cast<long>(int_of(r.at(16)));
    e.reason = value_text(r.at(17));
    // A state this version does not know reads as the cautious one.
    e.state = sheet_state_from_code(value_text(r.at(18))).value_or(SheetState::sent);
    return e;
}

// `where` is pasted into the SQL as it stands, so it must be fixed text with its values bound
// through `params`; empty, it selects the whole table.
std::vector<SheetEntry> entries(const std::string& db_path, const std::string& where, const std::vector<Value>& params)
{
    Connection conn(db_path);
    std::vector<SheetEntry> out;
    // Ids grow with every sheet: the newest first whatever the clock said.
    for (const Row& r : conn.query(std::string(SELECT_SHEETS) + where + " ORDER BY id DESC", params))
        out.push_back(entry_of(r));
    return out;
}

}  // namespace

const char* sheet_state_code(SheetState state) { return STATE_CODES[static_cast<std::size_t>(state)]; }

std::optional<SheetState> sheet_state_from_code(const std::string& code)
{
    for (std::size_t i = 0; i < STATE_CODES.size(); ++i)
        if (code == STATE_CODES[i])
            return static_cast<SheetState>(i);
    return std::nullopt;
}

std::string sheet_state_text(SheetState state) { return t(std::string("history_state_") + sheet_state_code(state)); }

std::int64_t RegisterSheetLog::sheet_sent(const SheetRecord& s)
{
    Connection conn(db_path_);
    conn.execute(
        "INSERT INTO print_history (draft_id, serial, sent_at, printer, paper_name, paper_width_mm, paper_height_mm, "
        "offset_x_mm, offset_y_mm, calibration_offset_x_mm, calibration_offset_y_mm, calibration_scale_x, "
        "calibration_scale_y, layout_path, layout_hash, state) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {s.draft_id, s.serial, now_text("%d/%m/%Y %H:%M:%S"), s.printer, s.paper_name, s.paper_width_mm,
         s.paper_height_mm, s.offset_x_mm, s.offset_y_mm, s.calibration_offset_x_mm, s.calibration_offset_y_mm,
         s.calibration_scale_x, s.calibration_scale_y, s.layout_path, s.layout_hash,
         std::string(sheet_state_code(SheetState::sent))});
    // SQLite keeps the last row id per connection, so it must be read from the one that ran the
    // insert.
    return conn.last_insert_id();
}

void RegisterSheetLog::sheet_finished(std::int64_t sheet_id, SheetState state, int code, const std::string& reason)
{
    if (state != SheetState::printed && state != SheetState::failed)
        throw Error(t("history_err_bad_state"));
    Connection conn(db_path_);
    conn.execute("UPDATE print_history SET state = ?, outcome_code = ?, outcome_reason = ? WHERE id = ?",
                 {std::string(sheet_state_code(state)), std::int64_t{code}, reason, sheet_id});
}

void RegisterSheetLog::sheet_judged(std::int64_t sheet_id, SheetState state)
{
    if (state != SheetState::good && state != SheetState::spoiled)
        throw Error(t("history_err_bad_state"));
    Connection conn(db_path_);
    // A sheet that never printed cannot be judged good: the guard trusts it.
    const int changed = conn.execute(
        "UPDATE print_history SET state = ? WHERE id = ? AND state IN (?, ?, ?)",
        {std::string(sheet_state_code(state)), sheet_id, std::string(sheet_state_code(SheetState::printed)),
         std::string(sheet_state_code(SheetState::good)), std::string(sheet_state_code(SheetState::spoiled))});
    // SQLite counts matched rows even when the value stays the same, so judging a good sheet good
    // again gives 1. Zero means the id is unknown or the sheet is still sent or failed.
    if (changed == 0)
        throw Error(t("history_err_not_printed"));
}

std::vector<SheetEntry> draft_sheets(const std::string& db_path, std::int64_t draft_id)
{
    return entries(db_path, "WHERE draft_id = ?", {draft_id});
}

std::vector<SheetEntry> all_sheets(const std::string& db_path) { return entries(db_path, "", {}); }

std::optional<SheetEntry> last_good_sheet(const std::string& db_path, std::int64_t draft_id)
{
    auto found = entries(db_path, "WHERE draft_id = ? AND state = ?",
                         {draft_id, std::string(sheet_state_code(SheetState::good))});
    if (found.empty())
        return std::nullopt;
    // Entries come newest first: with sheets 3 and 5 good and 7 spoiled, this is 5.
    return found.front();
}

}  // namespace bank_draft
