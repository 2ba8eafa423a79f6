#pragma once

#include "render/calibration_page.h"
#include "settings.h"

#include <map>
#include <optional>
#include <string>

namespace bank_draft {

// The correction that brings the crosses, printed uncorrected, from where
// they landed to where they belong, on each axis. Throws Error with a message
// for the user when the measurements cannot be right: a position that is
// not a number, negative or beyond a metre; the second cross before the
// first; X and Y swapped; or a correction beyond the limits of settings.h.
PrinterCalibration solve_calibration(const SheetPoint& first_landed, const SheetPoint& second_landed);

// Where the bill goes in the device's terms: its corner (mm from the sheet's
// corner) and its scale on each axis.
struct SheetPlacement {
    double x_mm = 0.0;
    double y_mm = 0.0;
    double scale_x = 1.0;
    double scale_y = 1.0;
    // The page printed: the layout's sheet, the bill's size without one.
    SheetSize page = {};
};

// The bill meant to land at `offset` on paper, as `calibration` corrects it
// (none: drawn as asked).
SheetPlacement corrected_placement(double offset_x_mm, double offset_y_mm,
                                   const std::optional<PrinterCalibration>& calibration);

// The calibration kept for `printer` among `kept`, if any.
std::optional<PrinterCalibration> printer_calibration(const std::map<std::string, PrinterCalibration>& kept,
                                                      const std::string& printer);

}  // namespace bank_draft
