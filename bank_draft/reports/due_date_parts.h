#pragma once

#include "store/database.h"

#include <optional>
#include <string>
#include <string_view>

namespace bank_draft {

class RowScan;

// The year and month of a due date, cut as SQLite's length() and substr()
// would cut them: by characters, and only from a date of ten characters.
// Every date the program writes is ten ASCII bytes and is cut in place;
// in a file anything else (other characters, a number, a blob) is handed to
// SQLite so that the reports group exactly as the database would. A server
// keeps due dates as text in UTF-8, which is cut here by its characters.
class DueDateParts {
public:
    explicit DueDateParts(Connection& conn);

    // Reads column `col` of the scan's row; false when it is not a date of
    // ten characters. The parts stay valid until the next read.
    bool read(RowScan& scan, int col);
    std::string_view year() const { return year_; }
    std::string_view month() const { return month_; }

private:
    bool read_exactly(RowScan& scan, int col);

    std::optional<Statement> exact_;  // none on a server
    std::string year_text_, month_text_;  // the parts SQLite cut
    std::string_view year_, month_;
};

// `text` cut as substr() cuts a text of valid UTF-8 when it holds exactly ten
// characters: characters 7 to 10 as the year, 4 and 5 as the month; false
// for a text of another length.
bool cut_due_date_characters(std::string_view text, std::string_view& year, std::string_view& month);

}  // namespace bank_draft
