/*
 * Holds a layout being edited: its fields, sheet size and background image. The editing methods
 * only build a LayoutEdit with the state before and after; apply carries it out and revert undoes
 * it. An edit's index refers to the field list as it was when the edit was made, so edits are
 * applied in order and reverted in reverse. save checks the layout, writes it as JSON, reads that
 * text back and compares it before the file is replaced.
 */
#include "layout_document.h"

#include "app_paths.h"
#include "atomic_file.h"
#include "bill_composer.h"
#include "bounded_read.h"
#include "errors.h"
#include "store/draft_view.h"
#include "translations.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace bank_draft {

namespace {

// Rounds to two decimals, so 12.346 becomes 12.35.
double hundredths(double v) { return std::round(v * 100.0) / 100.0; }

// NaN fails both comparisons and so counts as out of range.
bool within(double v, double low, double high) { return v >= low && v <= high; }

// Throws with the field's key when a number is out of range. An absent maximum width passes; one
// that is present must be above zero.
void check_field(const FieldPlacement& f)
{
    const bool ok = within(f.x_mm, -LAYOUT_MAX_MM, LAYOUT_MAX_MM) && within(f.y_mm, -LAYOUT_MAX_MM, LAYOUT_MAX_MM) &&
                    within(f.size, LAYOUT_MIN_SIZE, LAYOUT_MAX_SIZE) &&
                    (!f.max_width_mm || (*f.max_width_mm > 0.0 && *f.max_width_mm <= LAYOUT_MAX_MM));
    if (!ok)
        throw Error(t("err_layout_entry_beyond", {{"key", f.key}}));
    if (f.cells)
        check_cells(f.key, *f.cells);
}

}  // namespace

DraftView layout_sample_record()
{
    static constexpr std::pair<const char*, const char*> values[] = {
        {"serial", "BD-20250115093005"}, {"date", "15/01/2025"},          {"due_date", "15/04/2025"},
        {"payee_name", "Sample Payee SARL"}, {"payee_address", "12 rue de Carthage"},
        {"currency", "TND"},             {"bank_name", "Sample Bank"}, {"bank_address", "Avenue Bourguiba"},
        {"account_number", "12345678901234567890"},
        {"drawer_name", "Sample Drawer SA"},    {"drawer_address", "Zone industrielle"},
        {"location", "Sfax"},            {"purpose", "Supplies"},        {"status", "Active"},
        {"invoice_date", "10/01/2025"},  {"invoice_number", "F-77"},     {"observation", "-"},
    };
    DraftView r;
    // The id and amount are stored as numbers, while the values of the table, dates included, are
    // stored as strings.
    r.set("id", std::int64_t{1});
    r.set("amount", 1234.5);
    for (const auto& [key, value] : values)
        r.set(key, std::string(value));
    return r;
}

namespace {

// A relative name is taken from the layout's folder, and an absolute one replaces that folder. The
// path is only tidied as text, without touching the disk: "../img/a.png" beside
// /forms/x/layout.json gives /forms/img/a.png.
std::string resolved_image(const std::string& layout_path, const std::string& image)
{
    return utf8_of((fs_path(layout_path).parent_path() / fs_path(image)).lexically_normal());
}

}  // namespace

LayoutDocument LayoutDocument::from_file(const std::string& path)
{
    FormLayout layout = read_form_layout(path);
    LayoutDocument doc;
    doc.fields_ = std::move(layout.fields);
    doc.sheet_ = layout.sheet_mm;
    // An empty image name counts as no image, which keeps image_ empty in both cases.
    if (layout.image && !layout.image->empty())
        doc.image_ = resolved_image(path, *layout.image);
    return doc;
}

LayoutDocument LayoutDocument::from_builtin(const std::string& image)
{
    LayoutDocument doc;
    doc.fields_ = builtin_placements();
    // Built-in positions are put on the same 0.01 mm grid that move uses.
    for (FieldPlacement& f : doc.fields_) {
        f.x_mm = hundredths(f.x_mm);
        f.y_mm = hundredths(f.y_mm);
    }
    doc.image_ = image;
    return doc;
}

// Returns fields_.size() when no field has the key, so the result must be compared with the size
// before it is used as an index.
std::size_t LayoutDocument::find(std::string_view key) const
{
    auto it = std::find_if(fields_.begin(), fields_.end(), [&](const FieldPlacement& f) { return f.key == key; });
    return static_cast<std::size_t>(it - fields_.begin());
}

// The new position is rounded, not the step: 10.00 moved by 0.126 becomes 10.13. An index past the
// end throws std::out_of_range.
LayoutEdit LayoutDocument::move(std::size_t index, double dx_mm, double dy_mm) const
{
    FieldPlacement after = fields_.at(index);
    after.x_mm = hundredths(after.x_mm + dx_mm);
    after.y_mm = hundredths(after.y_mm + dy_mm);
    return change(index, std::move(after));
}

LayoutEdit LayoutDocument::change(std::size_t index, FieldPlacement after) const
{
    LayoutEdit e;
    e.kind = LayoutEdit::Kind::change;
    e.index = index;
    e.before = fields_.at(index);
    e.after = std::move(after);
    // The key is restored from the old field, so a change cannot rename a field or create a
    // duplicate.
    e.after.key = e.before.key;
    return e;
}

LayoutEdit LayoutDocument::add(const std::string& key) const
{
    const auto& known = layout_field_keys();
    if (std::find(known.begin(), known.end(), key) == known.end())
        throw Error(t("err_layout_unknown_field", {{"key", key}}));
    // One placement per key: find gives the size only when the key is not placed yet.
    if (find(key) != fields_.size())
        throw Error(t("err_layout_already_places", {{"key", key}}));
    LayoutEdit e;
    e.kind = LayoutEdit::Kind::add;
    // The new field goes to the end of the list, so no existing index shifts when the edit is
    // applied.
    e.index = fields_.size();
    e.after.key = key;
    e.after.x_mm = 10.0;
    e.after.y_mm = 10.0;
    return e;
}

LayoutEdit LayoutDocument::remove(std::size_t index) const
{
    LayoutEdit e;
    e.kind = LayoutEdit::Kind::remove;
    e.index = index;
    e.before = fields_.at(index);
    return e;
}

LayoutEdit LayoutDocument::set_sheet(const SheetSize& sheet) const
{
    LayoutEdit e;
    e.kind = LayoutEdit::Kind::sheet;
    e.sheet_before = sheet_;
    // For the bill's own size sheet_after stays empty, and to_json then writes no sheet_mm entry.
    if (!sheet.is_bill())
        e.sheet_after = SheetSize{hundredths(sheet.width_mm), hundredths(sheet.height_mm)};
    return e;
}

LayoutEdit LayoutDocument::set_image(const std::string& path) const
{
    LayoutEdit e;
    e.kind = LayoutEdit::Kind::image;
    e.image_before = image_;
    e.image_after = path;
    return e;
}

// Replays an edit made for the document's present state. The erase and insert positions are not
// checked, so an edit applied out of turn may point outside the list.
void LayoutDocument::apply(const LayoutEdit& e)
{
    switch (e.kind) {
    case LayoutEdit::Kind::change: fields_.at(e.index) = e.after; break;
    case LayoutEdit::Kind::add: fields_.insert(fields_.begin() + static_cast<std::ptrdiff_t>(e.index), e.after); break;
    case LayoutEdit::Kind::remove: fields_.erase(fields_.begin() + static_cast<std::ptrdiff_t>(e.index)); break;
    case LayoutEdit::Kind::image: image_ = e.image_after; break;
    case LayoutEdit::Kind::sheet: sheet_ = e.sheet_after; break;
    }
}

void LayoutDocument::revert(const LayoutEdit& e)
{
    switch (e.kind) {
    case LayoutEdit::Kind::change: fields_.at(e.index) = e.before; break;
    case LayoutEdit::Kind::add: fields_.erase(fields_.begin() + static_cast<std::ptrdiff_t>(e.index)); break;
    // The field returns to its old index, which restores the order: removing index 1 from A, B, C
    // leaves A, C, and reverting puts B back before C.
    case LayoutEdit::Kind::remove: fields_.insert(fields_.begin() + static_cast<std::ptrdiff_t>(e.index), e.before); break;
    case LayoutEdit::Kind::image: image_ = e.image_before; break;
    case LayoutEdit::Kind::sheet: sheet_ = e.sheet_before; break;
    }
}

std::string LayoutDocument::to_json(const std::string& layout_path) const
{
    using json = nlohmann::ordered_json;
    std::string out = "{\n";
    if (!image_.empty()) {
        const auto dir = fs_path(layout_path).parent_path().lexically_normal();
        const auto rel = fs_path(image_).lexically_normal().lexically_relative(dir);
        // An image under the layout's folder is written relative to it, so the two can be moved
        // together. One that would need ".." or has no relative path, as on another drive, is
        // written with its full path.
        const bool inside = !rel.empty() && *rel.begin() != "..";
        const std::u8string name = inside ? rel.generic_u8string() : fs_path(image_).u8string();
        out += "  \"image\": " + json(std::string(name.begin(), name.end())).dump() + ",\n";
    }
    if (sheet_)
        out += "  \"sheet_mm\": " + json::array({sheet_->width_mm, sheet_->height_mm}).dump() + ",\n";
    // One field to a line, in its own order: the file stays small enough for
    // the reader's limit and easy to compare. Values are written in full, so
    // that what was read is what is written.
    out += "  \"fields\": {";
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const FieldPlacement& f = fields_[i];
        json entry = {{"x_mm", f.x_mm}, {"y_mm", f.y_mm}, {"size", f.size}, {"bold", f.bold}};
        // Optional values are written only when they are set or differ from the default, which
        // keeps plain entries short.
        if (f.max_width_mm)
            entry["max_width_mm"] = *f.max_width_mm;
        if (f.cells) {
            const CellSpec& c = *f.cells;
            json cells = {{"count", c.count}, {"pitch_mm", c.pitch_mm}};
            if (!c.groups.empty())
                cells["groups"] = c.groups;
            if (c.group_gap_mm != 0.0)
                cells["group_gap_mm"] = c.group_gap_mm;
            if (c.align == CellSpec::Align::right)
                cells["align"] = "right";
            if (!c.skip.empty())
                cells["skip"] = c.skip;
            entry["cells"] = cells;
        }
        out += (i ? ",\n    " : "\n    ") + json(f.key).dump() + ": " + entry.dump();
    }
    out += fields_.empty() ? "}\n}\n" : "\n  }\n}\n";
    return out;
}

std::string LayoutDocument::save(const std::string& layout_path) const
{
    // The views point at the keys in fields_, which stays unchanged while save runs.
    std::unordered_set<std::string_view> seen;
    bool prints = false;
    if (sheet_)
        check_sheet(*sheet_);
    for (const FieldPlacement& f : fields_) {
        check_field(f);
        if (!seen.insert(f.key).second)
            throw Error(t("err_layout_places_twice", {{"key", f.key}}));
        // At least one field must have a known key. Fields with unknown keys do not stop the save,
        // but a layout made only of them is refused.
        prints = prints || is_layout_field_key(f.key);
    }
    if (!prints)
        throw Error(t("editor_save_no_field"));
    std::string text;
    try {
        text = to_json(layout_path);
    } catch (const nlohmann::json::exception&) {
        // A name that is not UTF-8: nothing could read it back.
        throw Error(t("editor_save_unreadable", {{"reason", "not UTF-8"}}));
    }
    if (text.size() > MAX_LAYOUT_BYTES)
        throw Error(t("editor_save_too_large", {{"fields", static_cast<std::int64_t>(fields_.size())},
                                                {"size_kb", static_cast<std::int64_t>((text.size() + 1023) / 1024)},
                                                {"limit_kb", static_cast<std::int64_t>(MAX_LAYOUT_BYTES / 1024)}}));
    // Read back as the program reads it, before anything is replaced.
    FormLayout back;
    try {
        back = parse_form_layout(text);
    } catch (const Error& e) {
        throw Error(t("editor_save_unreadable", {{"reason", e.what()}}));
    }
    // Rebuilt as from_file would build it from the new file, with the image resolved against the
    // target's folder.
    LayoutDocument read;
    read.fields_ = std::move(back.fields);
    read.sheet_ = back.sheet_mm;
    if (back.image && !back.image->empty())
        read.image_ = resolved_image(layout_path, *back.image);
    // The image read back has a normalised path, so a copy of this document gets the same
    // treatment; otherwise "a/./b.png" and "a/b.png" would count as a difference.
    LayoutDocument self = *this;
    if (!self.image_.empty())
        self.image_ = utf8_of(fs_path(self.image_).lexically_normal());
    if (!(read == self))
        throw Error(t("editor_save_unreadable", {{"reason", "the file would not read back as this layout"}}));
    // The file is touched only here, after every check has passed, so a refused layout leaves the
    // existing file as it was.
    write_file_atomically(layout_path, [&](std::ostream& out) { out << text; });
    return text;
}

LayoutFileStamp LayoutFileStamp::of(const std::string& path)
{
    std::error_code ec;
    // Only a file known to be absent gives the default stamp. If the existence test itself fails,
    // the read below is still tried, and an Error from it marks the file unreadable.
    if (!std::filesystem::exists(fs_path(path), ec) && !ec)
        return {};
    try {
        return written(read_regular_file(path, MAX_LAYOUT_BYTES));
    } catch (const Error&) {
        return {State::unreadable, {}};
    }
}

}  // namespace bank_draft
