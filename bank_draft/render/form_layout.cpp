/*
 * Reads a form layout from JSON into a FormLayout and refuses one that could not be printed as
 * written. load_form_layout_at turns the outcome into a status, read_form_layout fetches the text,
 * and parse_form_layout hands the sheet and each field entry to sheet_of and placement_of. Those
 * convert members through number_of and throw Error at the first bad value, so no partly read
 * layout is returned. check_cells and check_sheet test finished values and can be called without
 * any JSON.
 */
#include "form_layout.h"

#include "app_paths.h"
#include "bounded_read.h"
#include "errors.h"
#include "store/draft_view.h"
#include "translations.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <utility>

namespace bank_draft {

namespace {

using ordered_json = nlohmann::ordered_json;


// A JSON number, or a text holding a decimal number such as "12.5".
std::optional<double> number_of(const ordered_json& v)
{
    if (v.is_number())
        return v.get<double>();
    if (!v.is_string())
        return std::nullopt;
    std::string s = v.get<std::string>();
    auto b = s.find_first_not_of(" \t\r\n");
    auto e = s.find_last_not_of(" \t\r\n");
    if (b == std::string::npos)
        return std::nullopt;
    s = s.substr(b, e - b + 1);
    const char* first = s.data();
    const char* last = s.data() + s.size();
    // std::from_chars takes no leading plus, so "+12.5" has it removed here.
    if (*first == '+')
        ++first;
    double out = 0;
    auto [ptr, err] = std::from_chars(first, last, out, std::chars_format::general);
    // The whole text must be used up, which refuses "12.5mm"; the finite test is needed because
    // from_chars also reads "inf" and "nan".
    if (err != std::errc() || ptr != last || !std::isfinite(out))
        return std::nullopt;
    return out;
}

// false, null, 0, "", [] and {} are false; everything else is true.
bool truth_of(const ordered_json& v)
{
    if (v.is_null())
        return false;
    if (v.is_boolean())
        return v.get<bool>();
    if (v.is_number())
        return v.get<double>() != 0.0;
    if (v.is_string())
        return !v.get_ref<const std::string&>().empty();
    if (v.is_array() || v.is_object())
        return !v.empty();
    return true;
}

// An absent member gives nullopt, while one that is present but not a number throws. A default
// applied with value_or therefore never hides a mistyped value, and null counts as mistyped.
std::optional<double> numeric_member(const ordered_json& entry, const char* name, const std::string& key)
{
    auto it = entry.find(name);
    if (it == entry.end())
        return std::nullopt;
    auto n = number_of(*it);
    if (!n)
        throw Error(t("err_layout_entry_not_number", {{"key", key}, {"name", std::string(name)}}));
    return n;
}

// A value outside [low, high] makes the entry unusable: placed as it is, it
// would land off the page or break the PDF.
double bounded(double v, double low, double high, const char* name, const char* unit, const std::string& key)
{
    // Written as a negated range so that NaN, which fails every comparison, is refused too. Both
    // limits are themselves allowed.
    if (!(v >= low && v <= high))
        throw Error(t("err_layout_entry_outside", {{"key", key},
                                                   {"name", std::string(name)},
                                                   {"low", static_cast<std::int64_t>(low)},
                                                   {"high", static_cast<std::int64_t>(high)},
                                                   {"unit", std::string(unit)}}));
    return v;
}

// Converts the "cells" member. Count and pitch are required; groups, gap, alignment and skipped
// characters keep their defaults when absent.
CellSpec cells_of(const std::string& key, const ordered_json& v)
{
    if (!v.is_object())
        throw Error(t("err_layout_cells_not_object", {{"key", key}}));
    CellSpec c;
    auto count = numeric_member(v, "count", key);
    // Tested as a double before the cast, since converting an out-of-range double to int is
    // undefined. 12 and "12" pass, 12.5 and 65 do not.
    if (!count || *count != std::floor(*count) || *count < 1 || *count > CELLS_MAX_COUNT)
        throw Error(t("err_layout_cells_count", {{"key", key}, {"high", std::int64_t{CELLS_MAX_COUNT}}}));
    c.count = static_cast<int>(*count);
    auto pitch = numeric_member(v, "pitch_mm", key);
    if (!pitch)
        throw Error(t("err_layout_cells_pitch_absent", {{"key", key}}));
    c.pitch_mm = *pitch;
    if (auto it = v.find("groups"); it != v.end()) {
        if (!it->is_array())
            throw Error(t("err_layout_cells_groups", {{"key", key}, {"count", std::int64_t{c.count}}}));
        for (const auto& g : *it) {
            auto n = number_of(g);
            // Each group is tested alone here; whether the groups add up to the count is left to
            // check_cells.
            if (!n || *n != std::floor(*n) || *n < 1 || *n > CELLS_MAX_COUNT)
                throw Error(t("err_layout_cells_groups", {{"key", key}, {"count", std::int64_t{c.count}}}));
            c.groups.push_back(static_cast<int>(*n));
        }
    }
    c.group_gap_mm = numeric_member(v, "group_gap_mm", key).value_or(0.0);
    if (auto it = v.find("align"); it != v.end()) {
        // A value that is not a text is dumped as JSON so that the error can show it: 1 is
        // reported as "1".
        const std::string align = it->is_string() ? it->get<std::string>() : it->dump();
        if (align == "right")
            c.align = CellSpec::Align::right;
        else if (align != "left")
            throw Error(t("err_layout_cells_align", {{"key", key}, {"align", align}}));
    }
    if (auto it = v.find("skip"); it != v.end()) {
        if (!it->is_string())
            throw Error(t("err_layout_cells_skip", {{"key", key}}));
        c.skip = it->get<std::string>();
    }
    // Pitch range, group sum and gap have not been tested until this call.
    check_cells(key, c);
    return c;
}

SheetSize sheet_of(const ordered_json& v)
{
    // Both stay empty unless the value is an array of exactly two, width first, as in [175, 115];
    // a wrong shape and a wrong element thus share one error.
    std::optional<double> w, h;
    if (v.is_array() && v.size() == 2) {
        w = number_of(v[0]);
        h = number_of(v[1]);
    }
    if (!w || !h)
        throw Error(t("err_layout_sheet_not_size"));
    SheetSize sheet{*w, *h};
    check_sheet(sheet);
    return sheet;
}

// Builds one placement. Absent members fall back to position 0, 0, a size of 9 pt, bold type, no
// width limit and no cells. Negative positions down to -LAYOUT_MAX_MM are accepted.
FieldPlacement placement_of(const std::string& key, const ordered_json& entry)
{
    // An entry that cannot be placed makes the whole layout unusable rather
    // than silently leaving a value off the bill.
    if (!entry.is_object())
        throw Error(t("err_layout_entry_not_object", {{"key", key}}));
    FieldPlacement p;
    p.key = key;
    const char* mm = "mm";
    p.x_mm = bounded(numeric_member(entry, "x_mm", key).value_or(0.0), -LAYOUT_MAX_MM, LAYOUT_MAX_MM, "x_mm", mm, key);
    p.y_mm = bounded(numeric_member(entry, "y_mm", key).value_or(0.0), -LAYOUT_MAX_MM, LAYOUT_MAX_MM, "y_mm", mm, key);
    p.size =
        bounded(numeric_member(entry, "size", key).value_or(9.0), LAYOUT_MIN_SIZE, LAYOUT_MAX_SIZE, "size", "pt", key);
    if (auto w = numeric_member(entry, "max_width_mm", key)) {
        // Zero needs its own test because bounded accepts its lower limit.
        if (*w <= 0.0)
            throw Error(t("err_layout_entry_width", {{"key", key}}));
        p.max_width_mm = bounded(*w, 0.0, LAYOUT_MAX_MM, "max_width_mm", "mm", key);
    }
    if (auto it = entry.find("bold"); it != entry.end())
        p.bold = truth_of(*it);
    if (auto it = entry.find("cells"); it != entry.end())
        p.cells = cells_of(key, *it);
    return p;
}

}  // namespace

SheetSize layout_sheet(const std::optional<FormLayout>& layout)
{
    return layout && layout->sheet_mm ? *layout->sheet_mm : SheetSize{};
}

// Works on a finished CellSpec, so it repeats the count test that cells_of made on the raw number.
void check_cells(const std::string& key, const CellSpec& c)
{
    if (c.count < 1 || c.count > CELLS_MAX_COUNT)
        throw Error(t("err_layout_cells_count", {{"key", key}, {"high", std::int64_t{CELLS_MAX_COUNT}}}));
    bounded(c.pitch_mm, CELLS_MIN_PITCH_MM, CELLS_MAX_PITCH_MM, "cells.pitch_mm", "mm", key);
    if (!c.groups.empty()) {
        long sum = 0;
        for (int g : c.groups) {
            // Spoils the sum so that a group below 1 cannot be offset by a larger neighbour: for a
            // count of 5, groups 6 and -1 would add up to 5, but here end at -1000001.
            if (g < 1)
                sum = -1'000'000;
            sum += g;
        }
        // A count of 10 accepts groups 4, 4, 2 and refuses 4, 4. No groups at all skips the test.
        if (sum != c.count)
            throw Error(t("err_layout_cells_groups", {{"key", key}, {"count", std::int64_t{c.count}}}));
    }
    if (!(c.group_gap_mm >= 0.0 && c.group_gap_mm <= LAYOUT_MAX_MM))
        throw Error(t("err_layout_cells_gap", {{"key", key}}));
}

void check_sheet(const SheetSize& sheet)
{
    for (auto [value, name] : {std::pair{sheet.width_mm, "width"}, std::pair{sheet.height_mm, "height"}})
        if (!(value >= SHEET_MIN_MM && value <= SHEET_MAX_MM))
            throw Error(t("err_layout_sheet_outside", {{"name", std::string(name)},
                                                       {"low", static_cast<std::int64_t>(SHEET_MIN_MM)},
                                                       {"high", static_cast<std::int64_t>(SHEET_MAX_MM)}}));
}

const std::vector<std::string>& layout_field_keys()
{
    // Built on first use and kept for the life of the program, so the returned reference stays
    // valid. The plain keys come first, then the same keys with "_2".
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> base;
        for (std::string_view k : DraftView::KEYS)
            if (k != "created_at" && k != "updated_at")
                base.emplace_back(k);
        base.emplace_back("amount_words");
        // A copy, because the loop below reads base while it appends.
        std::vector<std::string> all = base;
        for (const std::string& k : base)
            all.push_back(k + "_2");
        return all;
    }();
    return keys;
}

bool is_layout_field_key(std::string_view key)
{
    const auto& keys = layout_field_keys();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

FormLayout read_form_layout(const std::string& path) { return parse_form_layout(read_regular_file(path, MAX_LAYOUT_BYTES)); }

FormLayout parse_form_layout(const std::string& text)
{
    // The JSON parser would skip a byte-order mark by itself, so it has to be refused before
    // parsing.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        throw Error(t("err_layout_bom"));
    // With exceptions turned off, malformed text comes back as a discarded value, which is
    // reported as Error like the other refusals.
    ordered_json doc = ordered_json::parse(text, nullptr, false);
    if (doc.is_discarded())
        throw Error(t("err_layout_not_json"));
    if (!doc.is_object())
        throw Error(t("err_layout_not_object"));

    FormLayout layout;
    layout.has_members = !doc.empty();
    // An "image" that is not a text is ignored, unlike a wrong "sheet_mm" or "fields".
    if (auto it = doc.find("image"); it != doc.end() && it->is_string())
        layout.image = it->get<std::string>();
    if (auto it = doc.find("sheet_mm"); it != doc.end())
        layout.sheet_mm = sheet_of(*it);
    if (auto it = doc.find("fields"); it != doc.end()) {
        if (!it->is_object())
            throw Error(t("err_layout_fields_not_object"));
        // Unknown keys are converted and kept as well, so a malformed entry refuses the layout
        // even under a key that places nothing.
        for (const auto& [key, entry] : it->items())
            layout.fields.push_back(placement_of(key, entry));
    }
    // A file holding just "image", or nothing but unknown field keys, is refused here; {} passes
    // because has_members is false.
    if (layout.has_members &&
        std::none_of(layout.fields.begin(), layout.fields.end(),
                     [](const FieldPlacement& f) { return is_layout_field_key(f.key); }))
        throw Error(t("err_layout_no_field"));
    return layout;
}

LoadedLayout load_form_layout_at(const std::string& path)
{
    LoadedLayout found;
    std::error_code ec;
    // The error_code form does not throw when the path cannot be examined; it returns false, so
    // that case also counts as missing.
    if (!std::filesystem::exists(fs_path(path), ec)) {
        found.status = LayoutStatus::missing;
        return found;
    }
    // Error becomes status "bad" with its message as the reason; other exceptions pass through to
    // the caller.
    try {
        found.layout = read_form_layout(path);
        found.status = LayoutStatus::ok;
    } catch (const Error& e) {
        found.status = LayoutStatus::bad;
        found.reason = e.what();
    }
    return found;
}

}  // namespace bank_draft
