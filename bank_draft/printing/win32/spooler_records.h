#pragma once

#include "printing/win32/spooler_api.h"

#include <string>
#include <utility>
#include <vector>

namespace bank_draft {

// For spoolers that are not Windows's own (the tests' scripted one): lays
// level-1 records out as the spooler does (records first, their strings
// after them) and answers a two-call query with them. A buffer too small (null included) gives
// false with `needed` set; nothing is written then.
struct FormEntry {
    FormEntry(std::string n, std::int32_t w, std::int32_t h, std::int32_t l = 0, std::int32_t t = 0, std::int32_t r = 0,
              std::int32_t b = 0)
        : name(std::move(n)), cx(w), cy(h), left(l), top(t), right(r), bottom(b)
    {
    }
    std::string name;
    std::int32_t cx = 0, cy = 0;                            // thousandths of a millimetre
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;  // imageable area
};

bool pack_printer_records(const std::vector<std::string>& names, std::byte* buffer, std::uint32_t size,
                          std::uint32_t& needed, std::uint32_t& returned);
bool pack_form_records(const std::vector<FormEntry>& forms, std::byte* buffer, std::uint32_t size,
                       std::uint32_t& needed, std::uint32_t& returned);
// A null-terminated wide text answered the same way, `length` in characters.
bool pack_text(const std::string& text, char16_t* buffer, std::uint32_t& length);

}  // namespace bank_draft
