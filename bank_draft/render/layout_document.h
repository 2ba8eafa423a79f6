#pragma once

#include "form_layout.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bank_draft {

struct DraftView;

// The values shown while placing fields when no draft is selected: one of
// every kind, about as long as a real bill's.
DraftView layout_sample_record();

// One change to a layout, kept so that it can be undone: a field replaced,
// added at `index`, removed from `index`, the background or the sheet changed.
struct LayoutEdit {
    enum class Kind { change, add, remove, image, sheet };
    Kind kind = Kind::change;
    std::size_t index = 0;
    FieldPlacement before;  // change, remove
    FieldPlacement after;   // change, add
    std::string image_before;
    std::string image_after;
    std::optional<SheetSize> sheet_before = std::nullopt;  // none: the bill's size
    std::optional<SheetSize> sheet_after = std::nullopt;
};

// A layout being edited: the fields in the order the user sees and saves
// them, and the background as an absolute path (empty: none). Edits are built
// first, then applied, so that an undo stack can apply and revert them.
class LayoutDocument {
public:
    // The layout file at `path`, as read_form_layout reads it; a relative
    // image is resolved against the file's folder.
    static LayoutDocument from_file(const std::string& path);
    // The built-in positions as a layout, with `image` (may be empty) behind.
    static LayoutDocument from_builtin(const std::string& image);

    const std::vector<FieldPlacement>& fields() const { return fields_; }
    const std::string& image() const { return image_; }
    // The layout's own sheet size; none: the bill's 175 x 115 mm.
    const std::optional<SheetSize>& sheet_mm() const { return sheet_; }
    SheetSize sheet() const { return sheet_.value_or(SheetSize{}); }
    // Index of the field with `key`, or fields().size().
    std::size_t find(std::string_view key) const;

    // Builders; they change nothing. Positions are kept to 0.01 mm so that
    // repeated nudges add up to what the user counts.
    LayoutEdit move(std::size_t index, double dx_mm, double dy_mm) const;
    LayoutEdit change(std::size_t index, FieldPlacement after) const;
    // Appends a field at 10 mm from the top-left corner; throws Error when
    // the key is unknown or already placed.
    LayoutEdit add(const std::string& key) const;
    LayoutEdit remove(std::size_t index) const;
    LayoutEdit set_image(const std::string& path) const;
    // The sheet's size; the bill's own size leaves the member out.
    LayoutEdit set_sheet(const SheetSize& sheet) const;

    void apply(const LayoutEdit& edit);
    void revert(const LayoutEdit& edit);

    // The layout as the reader takes it: members image then fields, fields in
    // this order, one to a line, every value as it is held. The image is
    // written relative to `layout_path`'s folder when it lies inside it, else
    // absolute.
    std::string to_json(const std::string& layout_path) const;
    // Checks the fields (each value within what the reader accepts, no key
    // twice, at least one field the bill prints), then reads the text back as
    // the program will and compares it with this layout; only then replaces
    // `layout_path` atomically and returns the text written. Throws Error and
    // writes nothing when the program would refuse or misread the file.
    std::string save(const std::string& layout_path) const;

    bool operator==(const LayoutDocument&) const = default;

private:
    std::vector<FieldPlacement> fields_;
    std::string image_;
    std::optional<SheetSize> sheet_;
};

// What lies at a layout path, to notice that another window or program wrote
// it since it was opened or saved here.
struct LayoutFileStamp {
    enum class State { absent, read, unreadable };
    State state = State::absent;
    std::string bytes;  // read: the file's contents

    static LayoutFileStamp of(const std::string& path);
    static LayoutFileStamp written(std::string text) { return {State::read, std::move(text)}; }
    // Unreadable is never the same: nobody can tell what it holds.
    bool same_as(const LayoutFileStamp& other) const
    {
        return state != State::unreadable && state == other.state && bytes == other.bytes;
    }
};

}  // namespace bank_draft
