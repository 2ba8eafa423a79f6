#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace bank_draft {

class Connection;
class QueryCancel;

// The display texts of a draft list row after its id, in column order.
enum DraftListCell : std::size_t {
    kSerial,
    kDate,
    kDueDate,
    kPayee,
    kAmount,
    kCurrency,
    kBank,
    kDrawer,
    kInvoiceNumber,
    kInvoiceDate,
    kStatus,
    kGoodPrint,  // a mark when the draft has a sheet confirmed good
    kDraftListCells
};

// The rows of one list query, in the order received. Every text lives in one
// shared buffer, so that a register of 100,000 drafts is a few allocations
// rather than a million, to fill and to free; a payee's or drawer's texts are
// kept once, however many drafts name them.
class DraftListRows {
public:
    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    std::int64_t id(std::size_t row) const { return rows_[row].id; }
    // The stored amount, 0 for none, NaN when it is not a finite number.
    double amount(std::size_t row) const { return rows_[row].amount; }
    // The cell as the list shows it: the stored text, empty for a null or
    // for a payee or drawer that no longer exists; the amount in its
    // three-decimal display form of the current language, empty for a null
    // or zero amount; a known status in the current language, whichever
    // language stored it.
    std::string text(std::size_t row, DraftListCell cell) const;
    // The row showing draft `id`, if any: a binary search while the rows
    // came newest first, as every query here gives them.
    std::optional<std::size_t> find(std::int64_t id) const;

    // Building: the payees and drawers first, then the drafts.
    void add_payee(std::int64_t id, std::string_view name);
    void add_drawer(std::int64_t id, std::string_view currency, std::string_view bank, std::string_view name);
    // `payee_id` and `drawer_id` are none when the draft names none.
    void begin_row(std::int64_t id, double amount, std::optional<std::int64_t> payee_id,
                   std::optional<std::int64_t> drawer_id);
    // The draft's own texts, in order: serial, date, due date, invoice
    // number, invoice date, status.
    void add_text(std::string_view text);
    // The row begun last has a printed sheet the user confirmed good.
    void mark_good_print() { rows_.back().good_print = true; }

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;
    static constexpr std::size_t kOwnTexts = 6;
    struct Span {
        std::uint32_t start = 0;
        std::uint32_t end = 0;
    };
    struct Row {
        std::int64_t id = 0;
        double amount = 0;
        std::uint32_t payee = kNone;   // index into payees_
        std::uint32_t drawer = kNone;  // index into drawers_
        bool good_print = false;
        std::array<std::uint32_t, kOwnTexts + 1> start{};  // a text ends where the next starts
    };
    struct Drawer {
        Span currency, bank, name;
    };
    Span store(std::string_view text);
    std::string span_text(Span s) const;

    std::vector<Row> rows_;
    std::vector<Span> payees_;
    std::vector<Drawer> drawers_;
    std::unordered_map<std::int64_t, std::uint32_t> payee_index_;
    std::unordered_map<std::int64_t, std::uint32_t> drawer_index_;
    // Grown by hand: std::string's append costs a tenth of a large reload.
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
    std::size_t filled_ = 0;
    bool newest_first_ = true;  // every row's id below the one before
};

// Every draft, newest id first, that matches `search` (trimmed; empty lists
// everything), each marked when the print history holds a sheet of it
// confirmed good. The trimmed text, wrapped in '%', is bound to seven LIKE tests:
// payee name, serial, bank, drawer, serial again, invoice number, due date.
// A draft whose payee or drawer is gone matches none of that one's tests.
// Read on its own connection to the register at `db_path`.
DraftListRows load_draft_list(const std::string& db_path, std::string_view search);

// What the list shows: the drafts that match `search` (trimmed; empty lists
// everything), newest id first, or in the order of list column
// `sort_column` (0 is the id, then the cells in DraftListCell order), ties
// kept newest first in both directions. Texts sort in the collation order
// of `language`.
struct DraftListRequest {
    std::string search;
    std::optional<int> sort_column;
    bool descending = false;
    std::string language;
};

// The ids of the drafts `request` lists, in the list's order, read from the
// database without loading the drafts themselves; the order is the one
// draft_list_order gives the same rows. `first_screen`, when given, is called
// once on the calling thread with the first `screen` ids (all of them when
// fewer) as soon as they are known: before the rest are read for the
// register's order, the id and the good-print mark, and with the list's
// indexes (list_indexes) for the amount, the payee, the drawer's columns, the
// status, the date and due date, and the serial while every serial is of
// capitals, digits and - . / only; for the invoice number and date, odd
// serials and a search's drafts, once the database has sorted them all. On a
// server, which calls no function of ours, a heading sort reads each draft's
// id and the column it sorts by, and sorts them here by the same keys; the
// first screen then comes once they are sorted. A search first brings the
// search index in step, so `conn` must be able to write; it must not be
// inside a transaction.
// Throws QueryCancelled when `cancel` is cancelled before the ids are
// complete, whether or not it interrupted a statement; DbError on failure.
std::vector<std::int64_t> draft_list_ids(Connection& conn, const DraftListRequest& request, QueryCancel& cancel,
                                         const std::function<void(const std::vector<std::int64_t>&)>& first_screen = {},
                                         std::size_t screen = 200);

// The rows of the drafts `ids` (a window of the list), newest first, found by
// DraftListRows::find; a draft deleted since is not among them. Reads only
// those drafts, the payees and drawers they name and their sheets.
DraftListRows draft_list_window(Connection& conn, std::span<const std::int64_t> ids);

}  // namespace bank_draft
