#pragma once

namespace bank_draft {

// The bill form, the page composed for it and the image printed on it.
inline constexpr double BILL_PDF_WIDTH_MM = 175.0;
inline constexpr double BILL_PDF_HEIGHT_MM = 115.0;

inline constexpr double PT_PER_MM = 72.0 / 25.4;
inline constexpr double BILL_PDF_WIDTH_PT = BILL_PDF_WIDTH_MM * PT_PER_MM;    // 496.063
inline constexpr double BILL_PDF_HEIGHT_PT = BILL_PDF_HEIGHT_MM * PT_PER_MM;  // 325.984

}  // namespace bank_draft
