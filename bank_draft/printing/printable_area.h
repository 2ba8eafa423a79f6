#pragma once

#include "printing/calibration.h"
#include "printing/print_platform.h"
#include "render/field_boxes.h"

#include <optional>
#include <string>
#include <vector>

namespace bank_draft {

// The sheet a printer offers and the part of it it can print, in
// millimetres from the sheet's top-left corner.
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

// The fields of `record`'s bill that would fall outside what `printer` can
// print on `paper` with the bill placed at `at`, drawn with `layout` (none:
// the built-in positions); empty too when the printer tells nothing of its
// area.
std::vector<FieldOutside> bill_fields_outside(const DraftView& record, const std::string& printer,
                                              const std::optional<PaperSpec>& paper, const SheetPlacement& at,
                                              const std::optional<FormLayout>& layout);

// One line per field for the question asked before printing, numbers written
// as `lang` writes them.
std::string fields_outside_text(const std::vector<FieldOutside>& fields, const std::string& lang);

}  // namespace bank_draft
