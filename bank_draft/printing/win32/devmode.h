#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bank_draft {

// A device mode: the public DEVMODEW part as published (220 bytes, wide
// strings), then the driver's private bytes, carried unchanged. Only the
// fields touched here are named, by their byte offsets.
namespace devmode {

constexpr std::size_t DEVICE_NAME = 0;    // WCHAR[32]
constexpr std::size_t SIZE = 68;          // WORD: size of the public part
constexpr std::size_t DRIVER_EXTRA = 70;  // WORD: private bytes after it
constexpr std::size_t FIELDS = 72;        // DWORD
constexpr std::size_t ORIENTATION = 76;
constexpr std::size_t PAPER_SIZE = 78;
constexpr std::size_t PAPER_LENGTH = 80;  // short, tenths of a millimetre
constexpr std::size_t PAPER_WIDTH = 82;   // short, tenths of a millimetre
constexpr std::size_t COLOR = 92;
constexpr std::size_t FORM_NAME = 102;  // WCHAR[32]
constexpr std::size_t PUBLIC_SIZE = 220;
constexpr std::size_t NAME_UNITS = 32;

constexpr std::uint32_t DM_ORIENTATION = 0x1;
constexpr std::uint32_t DM_PAPERSIZE = 0x2;
constexpr std::uint32_t DM_PAPERLENGTH = 0x4;
constexpr std::uint32_t DM_PAPERWIDTH = 0x8;
constexpr std::uint32_t DM_COLOR = 0x800;
constexpr std::uint32_t DM_FORMNAME = 0x10000;

constexpr std::int16_t DMORIENT_PORTRAIT = 1;
constexpr std::int16_t DMPAPER_USER = 256;
constexpr std::int16_t DMCOLOR_COLOR = 2;

std::uint16_t get_u16(const std::byte* dm, std::size_t offset);
std::uint32_t get_u32(const std::byte* dm, std::size_t offset);
void put_u16(std::byte* dm, std::size_t offset, std::uint16_t value);
void put_u32(std::byte* dm, std::size_t offset, std::uint32_t value);
inline std::int16_t get_i16(const std::byte* dm, std::size_t offset)
{
    return static_cast<std::int16_t>(get_u16(dm, offset));
}

// A WCHAR[32] field: up to its first null, or all 32 units.
std::u16string get_name(const std::byte* dm, std::size_t offset);
// Stores the name, null-terminated when shorter than 32 units and the
// rest zeroed. Returns false, writing nothing, for a longer name.
bool put_name(std::byte* dm, std::size_t offset, std::u16string_view name);

}  // namespace devmode

}  // namespace bank_draft
