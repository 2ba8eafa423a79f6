/*
 * Lays out lists of printers and forms in a caller's buffer the way the spooler does: fixed-size
 * records first, their strings packed behind them. Both lists go through one template that
 * measures, checks the room and then fills. A call without enough room still reports the size
 * needed, so the two-call query works against it.
 */
#include "printing/win32/spooler_records.h"

#include "printing/win32/wide_text.h"

#include <algorithm>
#include <cstring>

namespace bank_draft {

namespace {

// The extra unit is the terminator: "ABC" takes 8 bytes. Must agree with what put_text writes, or
// the strings would overrun the measured size.
std::size_t text_bytes(const std::string& s) { return (utf8_to_utf16(s).size() + 1) * sizeof(char16_t); }

// Copies `s` with its terminator to `at` and returns where it lies.
char16_t* put_text(std::byte*& at, const std::string& s)
{
    const std::u16string w = utf8_to_utf16(s);
    char16_t* start = reinterpret_cast<char16_t*>(at);
    std::memcpy(at, w.c_str(), (w.size() + 1) * sizeof(char16_t));
    // Moves the caller's position on, so the next string starts right behind this terminator.
    at += (w.size() + 1) * sizeof(char16_t);
    return start;
}

template <class Record, class Item, class Fill>
bool pack(const std::vector<Item>& items, const std::vector<std::string>& texts, std::byte* buffer, std::uint32_t size,
          std::uint32_t& needed, std::uint32_t& returned, Fill fill)
{
    // With 32-byte printer records, the names "A" and "BC" need 64 + 4 + 6 = 74 bytes. `texts`
    // must hold exactly the strings that `fill` writes.
    std::size_t total = sizeof(Record) * items.size();
    for (const std::string& t : texts)
        total += text_bytes(t);
    needed = static_cast<std::uint32_t>(total);
    // Set before the check, so a refused call reports no records while `needed` is already right.
    returned = 0;
    if (!buffer || size < total)
        return false;
    auto* records = reinterpret_cast<Record*>(buffer);
    std::byte* strings = buffer + sizeof(Record) * items.size();
    for (std::size_t i = 0; i < items.size(); ++i)
        records[i] = fill(items[i], strings);
    returned = static_cast<std::uint32_t>(items.size());
    return true;
}

}  // namespace

bool pack_printer_records(const std::vector<std::string>& names, std::byte* buffer, std::uint32_t size,
                          std::uint32_t& needed, std::uint32_t& returned)
{
    // The names serve both as the items and as the texts to measure.
    return pack<PrinterInfo1>(names, names, buffer, size, needed, returned,
                              [](const std::string& name, std::byte*& at) {
                                  // Value-initialised, so the flags are 0 and the description and
                                  // comment pointers null.
                                  PrinterInfo1 r{};
                                  r.name = put_text(at, name);
                                  return r;
                              });
}

bool pack_form_records(const std::vector<FormEntry>& forms, std::byte* buffer, std::uint32_t size,
                       std::uint32_t& needed, std::uint32_t& returned)
{
    std::vector<std::string> names;
    std::transform(forms.begin(), forms.end(), std::back_inserter(names), [](const FormEntry& f) { return f.name; });
    return pack<FormInfo1>(forms, names, buffer, size, needed, returned, [](const FormEntry& f, std::byte*& at) {
        FormInfo1 r{};
        r.name = put_text(at, f.name);
        r.cx = f.cx;
        r.cy = f.cy;
        r.left = f.left;
        r.top = f.top;
        r.right = f.right;
        r.bottom = f.bottom;
        return r;
    });
}

// Here `length` counts UTF-16 units with the terminator, not bytes: "ABC" needs 4. It is set to
// that need whether or not the text fitted, and a text that does not fit is not copied even in
// part.
bool pack_text(const std::string& text, char16_t* buffer, std::uint32_t& length)
{
    const std::u16string w = utf8_to_utf16(text);
    const auto units = static_cast<std::uint32_t>(w.size() + 1);
    const bool fits = buffer && length >= units;
    if (fits)
        std::memcpy(buffer, w.c_str(), units * sizeof(char16_t));
    length = units;
    return fits;
}

}  // namespace bank_draft
