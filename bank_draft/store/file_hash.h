#pragma once

#include <string>
#include <string_view>

namespace bank_draft {

// FNV-1a, 64 bits, of `bytes`, as 16 lower-case hex digits. Not a
// cryptographic hash: it tells whether a layout file changed between two
// prints, not whether someone forged one.
std::string fnv1a64_hex(std::string_view bytes);

// The same of the bytes of the layout file at `path`; empty when it cannot be
// read (the print goes on; the record then says nothing of its content).
std::string layout_file_hash(const std::string& path);

}  // namespace bank_draft
