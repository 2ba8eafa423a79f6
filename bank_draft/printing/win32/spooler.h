#pragma once

#include "printing/print_platform.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bank_draft {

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

// Adds `paper` as a form, all of it printable, to the printer opened with
// full rights: none when added, else the spooler's code of the failure.
// Throws Error like build_devmode for a name a form cannot hold.
std::optional<std::uint32_t> add_form(const std::string& printer, const PaperSpec& paper);

}  // namespace bank_draft
