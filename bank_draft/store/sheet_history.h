#pragma once

#include "sheet_log.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bank_draft {

// One row of the register's print history: a sheet as it went out and what
// became of it.
struct SheetEntry {
    std::int64_t id = 0;
    SheetRecord sheet;
    std::string sent_at;  // dd/mm/yyyy hh:mm:ss on the program's clock
    SheetState state = SheetState::sent;
    long code = 0;       // a failed job's system code
    std::string reason;  // a failed job's cause, in the words it was told
};

// The sheet log of the register at `db_path`: each call opens its own
// connection, so the print worker's thread shares nothing with the window's.
// A call that cannot write throws DbError.
class RegisterSheetLog final : public SheetLog {
public:
    explicit RegisterSheetLog(std::string db_path) : db_path_(std::move(db_path)) {}
    std::int64_t sheet_sent(const SheetRecord& sheet) override;
    void sheet_finished(std::int64_t sheet_id, SheetState state, int code, const std::string& reason) override;
    // Only a sheet that printed (or was judged before) takes a judgement.
    void sheet_judged(std::int64_t sheet_id, SheetState state) override;

private:
    std::string db_path_;
};

// The sheets of draft `draft_id`, newest first; deleted drafts keep theirs.
std::vector<SheetEntry> draft_sheets(const std::string& db_path, std::int64_t draft_id);

// Every sheet of the register, newest first.
std::vector<SheetEntry> all_sheets(const std::string& db_path);

// The draft's newest sheet the user confirmed good; spoiled ones do not count.
std::optional<SheetEntry> last_good_sheet(const std::string& db_path, std::int64_t draft_id);

// The state's name as the register stores it, and back (none for another text).
const char* sheet_state_code(SheetState state);
std::optional<SheetState> sheet_state_from_code(const std::string& code);

// The state in the current language.
std::string sheet_state_text(SheetState state);

}  // namespace bank_draft
