/*
 * Reads and writes single fields of a device mode held as raw bytes. The 32-bit and name functions
 * are built on the 16-bit pair, so byte order is settled there. Offsets are not checked: the
 * caller must supply a buffer that reaches past the field.
 */
#include "printing/win32/devmode.h"

#include <algorithm>

namespace bank_draft::devmode {

// The layout is little-endian, as on every machine Windows runs on; reading
// byte by byte keeps it so on any host.
std::uint16_t get_u16(const std::byte* dm, std::size_t offset)
{
    return static_cast<std::uint16_t>(std::to_integer<unsigned>(dm[offset]) |
                                      (std::to_integer<unsigned>(dm[offset + 1]) << 8));
}

std::uint32_t get_u32(const std::byte* dm, std::size_t offset)
{
    return get_u16(dm, offset) | (static_cast<std::uint32_t>(get_u16(dm, offset + 2)) << 16);
}

void put_u16(std::byte* dm, std::size_t offset, std::uint16_t value)
{
    // Low byte first: 2970 (0x0B9A) is stored as 9A 0B.
    dm[offset] = static_cast<std::byte>(value & 0xFF);
    dm[offset + 1] = static_cast<std::byte>(value >> 8);
}

void put_u32(std::byte* dm, std::size_t offset, std::uint32_t value)
{
    put_u16(dm, offset, static_cast<std::uint16_t>(value & 0xFFFF));
    put_u16(dm, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

std::u16string get_name(const std::byte* dm, std::size_t offset)
{
    std::u16string name;
    for (std::size_t i = 0; i < NAME_UNITS; ++i) {
        const char16_t c = get_u16(dm, offset + 2 * i);
        if (c == 0)
            break;
        name += c;
    }
    return name;
}

bool put_name(std::byte* dm, std::size_t offset, std::u16string_view name)
{
    if (name.size() > NAME_UNITS)
        return false;
    // Clearing the whole field first ends a shorter name with a null and wipes what a longer one
    // left; a name of 32 units fills it without a null.
    std::fill(dm + offset, dm + offset + 2 * NAME_UNITS, std::byte{0});
    for (std::size_t i = 0; i < name.size(); ++i)
        put_u16(dm, offset + 2 * i, name[i]);
    return true;
}

}  // namespace bank_draft::devmode
