/*
 * Reduces bytes, or a file read whole up to a size limit, to a fixed-width hex text.
 */
#include "file_hash.h"

#include "bounded_read.h"

#include <cstdint>
#include <exception>

namespace bank_draft {

std::string fnv1a64_hex(std::string_view bytes)
{
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        // Through unsigned char, since a negative char would be sign-extended and change the upper
        // bits too.
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(16, '0');
    // Filled from the last digit back, so leading zeros stay.
    for (int i = 15; i >= 0; --i, h >>= 4)
        out[static_cast<std::size_t>(i)] = digits[h & 0xF];
    return out;
}

std::string layout_file_hash(const std::string& path)
{
    if (path.empty())
        return {};
    try {
        return fnv1a64_hex(read_regular_file(path, MAX_LAYOUT_BYTES));
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace bank_draft
