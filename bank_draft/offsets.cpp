/*
 * Converts print offsets between typed text and millimetres. Reading parses first and checks the
 * range after, and the status line reuses the two-decimal form of the entries, so both show the
 * same rounding.
 */
#include "offsets.h"

#include "number_text.h"
#include "settings.h"

#include <cstdio>

namespace bank_draft {

std::optional<double> parse_offset(std::string_view text)
{
    const std::optional<double> mm = read_typed_number(text, "en");
    if (!mm || !print_offset_in_range(*mm))
        return std::nullopt;
    return mm;
}

std::string offset_text(double mm)
{
    // A finite double has at most 309 digits before the point.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.2f", mm);
    return buf;
}

std::string offset_status_text(double x_mm, double y_mm)
{
    return "Offset set to X=" + offset_text(x_mm) + "mm Y=" + offset_text(y_mm) + "mm";
}

}  // namespace bank_draft
