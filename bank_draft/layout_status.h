#pragma once

namespace bank_draft {

// What was found at a layout file's path: a usable layout, nothing, or a file
// that is not a usable layout. Only held while the program runs; the settings
// file never records it.
enum class LayoutStatus { ok, missing, bad };

}  // namespace bank_draft
