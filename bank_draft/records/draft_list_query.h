#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bank_draft {

class Connection;

// One line of the draft list: the draft's id and its eleven display texts in
// column order (serial, date, due_date, payee, amount, currency, bank_name,
// drawer_name, invoice_number, invoice_date, status). A null value is empty;
// the amount is already in its three-decimal display form.
struct DraftListRow {
    std::int64_t id = 0;
    std::array<std::string, 11> cells;
};

// Index of each display text in DraftListRow::cells.
enum DraftListCell : std::size_t {
    kSerial, kDate, kDueDate, kPayee, kAmount, kCurrency,
    kBank, kDrawer, kInvoiceNumber, kInvoiceDate, kStatus,
};

// Every draft, newest id first, that matches `search` (trimmed; empty lists
// everything). The trimmed text, wrapped in '%', is bound to seven LIKE tests:
// payee name, serial, bank, drawer, serial again, invoice number, due date.
// The amount's display form follows the current language.
std::vector<DraftListRow> query_draft_list(Connection& conn, std::string_view search);

// The same on its own connection to DB_PATH.
std::vector<DraftListRow> load_draft_list(std::string_view search);

}  // namespace bank_draft
