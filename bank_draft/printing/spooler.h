#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bank_draft {

inline const std::string BILL_FORM_NAME = "Bill Of Exchange 175x115";

// A requested paper; std::nullopt in its place means the printer's default.
struct PaperSpec {
    std::string form_name;
    long width = 0;  // thousandths of a millimetre
    long height = 0;
    bool operator==(const PaperSpec&) const = default;
};

// A printer's form: name and size in thousandths of a millimetre.
struct FormRecord {
    std::string name;
    long cx = 0;
    long cy = 0;
    bool operator==(const FormRecord&) const = default;
};

using DevMode = std::vector<std::byte>;

// Every spooler failure gives the empty list or nothing; nothing is shown.
std::vector<std::string> enum_printers();
std::vector<FormRecord> enum_forms(const std::string& printer);
std::optional<std::string> default_printer();

// The driver's complete device mode with the paper merged in by the first of
// four field masks the driver accepts, or nothing (no paper, or no attempt
// accepted). A driver may still substitute another paper: the printable
// area of a device context made with it tells what it really chose.
// Throws Error when the form name is longer than the 32 UTF-16 units the
// device mode can hold: shortening it would ask for another form.
std::optional<DevMode> build_devmode(const std::string& printer, const std::optional<PaperSpec>& paper);

// Adds the bill form (BILL_FORM_NAME, 175 x 115 mm, all of it printable)
// to the printer, opened with full rights: none when added, else the
// platform's code of the failure.
std::optional<std::uint32_t> add_bill_form(const std::string& printer);

}  // namespace bank_draft
