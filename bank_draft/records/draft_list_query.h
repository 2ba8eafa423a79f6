#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bank_draft {

class Connection;

// The display texts of a draft list row after its id, in column order.
enum DraftListCell : std::size_t {
    kSerial, kDate, kDueDate, kPayee, kAmount, kCurrency,
    kBank, kDrawer, kInvoiceNumber, kInvoiceDate, kStatus,
    kDraftListCells
};

// The rows of one list query, in the order received. Every text lives in one
// shared buffer, so that a register of 100,000 drafts is a few allocations
// rather than a million, to fill and to free.
class DraftListRows {
public:
    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    std::int64_t id(std::size_t row) const { return rows_[row].id; }
    // The cell as the list shows it: the stored text, empty for a null; the
    // amount in its three-decimal display form of the current language,
    // empty for a null or zero amount.
    std::string text(std::size_t row, DraftListCell cell) const;
    // The row showing draft `id`, if any.
    std::optional<std::size_t> find(std::int64_t id) const;

    // Building, one row at a time.
    void begin_row(std::int64_t id, double amount);
    void add_text(std::string_view text);  // the cells other than the amount, in order

private:
    // Texts of the ten cells other than the amount, as offsets into buffer_;
    // a cell ends where the next one starts.
    static constexpr std::size_t kTexts = kDraftListCells - 1;
    struct Row {
        std::int64_t id = 0;
        double amount = 0;
        std::array<std::uint32_t, kTexts + 1> start{};
    };
    std::vector<Row> rows_;
    // Grown by hand: std::string's append costs a tenth of a large reload.
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
    std::size_t filled_ = 0;
};

// Every draft, newest id first, that matches `search` (trimmed; empty lists
// everything). The trimmed text, wrapped in '%', is bound to seven LIKE tests:
// payee name, serial, bank, drawer, serial again, invoice number, due date.
DraftListRows query_draft_list(Connection& conn, std::string_view search);

// The same on its own connection to DB_PATH.
DraftListRows load_draft_list(std::string_view search);

}  // namespace bank_draft
