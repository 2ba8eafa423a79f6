#pragma once

#include "render/calibration_page.h"
#include "render/field_boxes.h"
#include "settings.h"

#include <optional>
#include <string>
#include <vector>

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
};

// The bill meant to land at `offset` on paper, as `calibration` corrects it
// (none: drawn as asked).
SheetPlacement corrected_placement(double offset_x_mm, double offset_y_mm,
                                   const std::optional<PrinterCalibration>& calibration);

// The calibration kept for `printer`, if any.
std::optional<PrinterCalibration> printer_calibration(const std::string& printer);

// The sheet a device context offers and the part of it the device can print,
// in millimetres from the sheet's top-left corner.
struct PrintableArea {
    double sheet_width = 0.0, sheet_height = 0.0;
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
};

// A field that would not be printed whole, with how far it reaches beyond the
// printable area (or the sheet, when `off_sheet`).
struct FieldOutside {
    std::string field;
    double mm = 0.0;
    bool off_sheet = false;
};

// Every field, once and in the order first met, that reaches beyond the
// printable area by more than a hundredth of a millimetre once the bill is
// placed at `at`; its largest excess.
std::vector<FieldOutside> fields_outside(const std::vector<FieldBox>& boxes, const SheetPlacement& at,
                                         const PrintableArea& area);

struct DraftView;
struct FormLayout;
struct PaperSpec;

// The fields of `record`'s bill that would fall outside what `printer` can
// print on `paper`, placed by the settings offsets and the printer's
// calibration, drawn with `layout` (none: the built-in positions); empty too
// when the device tells nothing of its area.
std::vector<FieldOutside> bill_fields_outside(const DraftView& record, const std::string& printer,
                                              const std::optional<PaperSpec>& paper,
                                              const std::optional<FormLayout>& layout);

// One line per field for the question asked before printing.
std::string fields_outside_text(const std::vector<FieldOutside>& fields);

}  // namespace bank_draft
