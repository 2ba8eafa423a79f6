#pragma once

namespace bank_draft {

// The bill form, the page composed for it and the image printed on it.
inline constexpr double BILL_PDF_WIDTH_MM = 175.0;
inline constexpr double BILL_PDF_HEIGHT_MM = 115.0;

inline constexpr double PT_PER_MM = 72.0 / 25.4;
inline constexpr double BILL_PDF_WIDTH_PT = BILL_PDF_WIDTH_MM * PT_PER_MM;    // 496.063
inline constexpr double BILL_PDF_HEIGHT_PT = BILL_PDF_HEIGHT_MM * PT_PER_MM;  // 325.984

// A layout may name a form of another size, within these bounds each way.
inline constexpr double SHEET_MIN_MM = 50.0;
inline constexpr double SHEET_MAX_MM = 400.0;

// The size of the form a bill is composed for and printed on.
struct SheetSize {
    double width_mm = BILL_PDF_WIDTH_MM;
    double height_mm = BILL_PDF_HEIGHT_MM;

    double width_pt() const { return width_mm * PT_PER_MM; }
    double height_pt() const { return height_mm * PT_PER_MM; }
    bool is_bill() const { return width_mm == BILL_PDF_WIDTH_MM && height_mm == BILL_PDF_HEIGHT_MM; }
    bool operator==(const SheetSize&) const = default;
};

}  // namespace bank_draft
