#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace bank_draft {

class Connection;
struct SortKeys;

// Registers on `conn` the SQL functions the draft list's heading sorts order
// by, for what SQLite's own functions cannot say. Each takes one column's
// value and reads it as the list shows it (a null as an empty text, a
// number as the program writes it):
//   list_text_key(x)    its collation key in `language`, a blob;
//   list_date_key(x)    a blob that puts a day/month/year date first, by its
//                       day, and any other text after, by collation key;
//   list_status_key(x)  the collation key of the status as the catalogue's
//                       current language names it, whichever language stored it;
//   list_amount_key(x)  the amount as a number: 0 for none, below every
//                       number when it is not a finite one.
// They live on the connection only and no schema object names them, so that a
// program without them still reads and writes the file. Registering again
// replaces them (another language).
void register_list_sort_keys(Connection& conn, const std::string& language);

// The same keys computed here, for a database that cannot call functions of
// ours (a register on a server): the rows are read with the column as the
// list reads it and sorted by these, which compare as the blobs above do
// (bytes, a prefix first). A reference stays valid until the next call.
class ListSortKeys {
public:
    explicit ListSortKeys(const std::string& language);
    ~ListSortKeys();
    ListSortKeys(const ListSortKeys&) = delete;
    ListSortKeys& operator=(const ListSortKeys&) = delete;

    const std::string& text_key(std::string_view text);
    const std::string& date_key(std::string_view text);
    const std::string& status_key(std::string_view text);
    // `amount` as RowScan::amount reads it: NaN (no finite number) below
    // every number.
    static double amount_key(double amount);

private:
    std::shared_ptr<SortKeys> keys_;
};

}  // namespace bank_draft
