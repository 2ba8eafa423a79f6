#pragma once

#include <cstddef>
#include <string>

namespace bank_draft {

// Size limits for the files the program reads, by kind.
inline constexpr std::size_t MAX_SETTINGS_BYTES = std::size_t{4} << 20;  // a few hundred bytes in practice
inline constexpr std::size_t MAX_LAYOUT_BYTES = std::size_t{4} << 20;
// An uncompressed 16-bit scan of the 175 x 115 mm form at 600 dpi.
inline constexpr std::size_t MAX_IMAGE_BYTES = std::size_t{128} << 20;

// Reads the whole file at `path` (UTF-8), which must be a regular file of at
// most `max_bytes`. It is opened without blocking, so a FIFO or a device in
// its place never stalls the program or feeds it without end. Throws Error
// with a short reason otherwise.
std::string read_regular_file(const std::string& path, std::size_t max_bytes);

}  // namespace bank_draft
