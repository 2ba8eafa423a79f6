#pragma once

namespace bank_draft {

// The bill form, the page composed for it and the image printed on it.
inline constexpr double BILL_PDF_WIDTH_MM = 175.0;
inline constexpr double BILL_PDF_HEIGHT_MM = 115.0;

}  // namespace bank_draft
