#pragma once

#include "errors.h"
#include "store/value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bank_draft {

// The row_version a server register keeps for each payee, drawer and draft,
// as an edit read it; none on a file, which one clerk uses at a time.
using RowVersion = std::optional<std::int64_t>;

// A save refused because another clerk changed or deleted the row after it
// was read for editing: nothing was written.
class EditConflict : public Error {
public:
    enum class Cause { changed, deleted };
    EditConflict(const std::string& message, Cause cause) : Error(message), cause_(cause) {}
    Cause cause() const { return cause_; }

private:
    Cause cause_;
};

// `UPDATE table SET sets WHERE id = ?` (the values of `sets` in `params`),
// in one transaction. Without a version read (a file), as it always was:
// returns the rows changed, 0 when the row is gone. With one, the row is
// written only while it is still at that version; the version it then has
// goes back into `*read_at`, and anything else throws EditConflict with the
// message of `changed_key` or `deleted_key`; on a server, so does a version
// that was never read (the row was gone when the edit opened it). `table` is one of ours, never
// the user's.
int update_row(const std::string& db_path, std::string_view table, const std::string& sets, std::vector<Value> params,
               std::int64_t id, RowVersion* read_at, std::string_view changed_key, std::string_view deleted_key);

}  // namespace bank_draft
