#pragma once

#include <cstddef>
#include <string>

namespace bank_draft {

class Connection;

inline constexpr const char* SPREADSHEET_FILE_NAME = "bank_drafts_export.xlsx";

// Writes the register to an .xlsx workbook at `path`: one sheet each for the
// drafts (the 21 draft fields with their payee and drawer, by ascending id),
// the payees and the drawers, headed in the current language. Cells are
// typed: ids and amounts are numbers (amounts shown with three decimals),
// stored dates and moments that read as dd/mm/yyyy (hh:mm:ss) are dates,
// everything else (serials and account numbers included) is text, written
// as a plain string that no spreadsheet runs as a formula. An amount that is
// not a finite number is written as the text the file held. The file is
// written whole or not at all; a failure throws Error naming the file and
// the reason. Returns the number of drafts written.
std::size_t write_spreadsheet(Connection& conn, const std::string& path);

// The same on a connection of its own to the register at `db_path`.
std::size_t export_spreadsheet(const std::string& db_path, const std::string& path);

}  // namespace bank_draft
