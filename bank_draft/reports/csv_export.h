#pragma once

#include "store/value.h"

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace bank_draft {

class Connection;
class QueryCancel;

inline constexpr const char* EXPORT_FILE_NAME = "bank_drafts_export.csv";

// One field: quoted only when it holds a comma, a double quote, a carriage
// return or a line feed, with inner quotes doubled.
std::string csv_field(std::string_view text);

// A text field as csv_field, but a text that a spreadsheet would run as a
// formula (one beginning with =, +, -, @, a tab or a carriage return) gets a
// leading apostrophe, which shows it as the text it is.
std::string csv_text_field(std::string_view text);

// One record, fields separated by commas and ended by CR LF. Values are
// written as stored: integers as digits, reals in their shortest round-trip
// form (1500.0), no value as an empty field.
void write_csv_record(std::ostream& out, const std::vector<Value>& fields);

// What a long export tells as it goes, what stops it, and how many threads
// format it. `step` is called on the writing thread every EXPORT_STEP
// drafts (every block of EXPORT_STEP ids when several threads format) and
// after the last, with the drafts written so far and the number there are;
// once `cancel` is cancelled the export stops with QueryCancelled.
struct ExportProgress {
    std::function<void(std::size_t written, std::size_t total)> step;
    QueryCancel* cancel = nullptr;
    int threads = 1;  // helpers that read and format blocks of drafts, each over a connection of its own
};
inline constexpr std::size_t EXPORT_STEP = 4096;

// The header of the 21 draft fields, then every draft with its payee and
// drawer, by ascending id; every column but id and amount is a text field
// (csv_text_field), and so is an amount that is not a finite number. Each
// row goes to `out` as it is read: memory does not grow with the register.
// Returns the number of drafts written.
std::size_t write_drafts_csv(Connection& conn, std::ostream& out, const ExportProgress& progress = {});

// Writes every draft of the register at `db_path` to `path` in one piece:
// a failure or a cancel leaves the previous file as it was and no temporary
// file. Returns the number of drafts.
std::size_t export_drafts_csv(const std::string& db_path, const std::string& path,
                              const ExportProgress& progress = {});

}  // namespace bank_draft
