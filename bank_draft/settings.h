#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace bank_draft {

// Settings globals, read directly by every subsystem.
extern std::string LANG;                 // "en" or "fr"
extern double PRINT_OFFSET_X_MM;
extern double PRINT_OFFSET_Y_MM;
extern std::string LAYOUT_PATH;          // full path of the form layout in use
extern std::string LAYOUT_DIR;           // directory the layout's image is resolved against
extern std::string LAYOUT_STATUS;        // "ok", "missing" or "bad"
extern std::optional<std::string> WIN_GEOM;  // e.g. "1200x700+360+190"
// The preview pane's height in pixels once the user has moved the divider
// above it; until then the file holds no such member.
extern std::optional<int> PREVIEW_HEIGHT;

// Initial values before any settings file is read (needs APP_DIR).
void reset_settings();

// Reads CONFIG_PATH into the globals, member by member in the order lang,
// offsets, layout path, geometry. A missing file changes nothing; a failure
// (unreadable file, byte-order mark, not JSON, not an object, an offset that
// is not a number) stops silently and keeps what was applied before it.
void load_config();

// Writes CONFIG_PATH from `lang` and the other globals as one line of JSON.
// The file is replaced atomically: a new file beside it, flushed to disk,
// then renamed over it, so a failed write leaves the old file intact.
// Failures are ignored; the globals are never affected.
void save_config(const std::string& lang);

// The JSON text save_config writes.
std::string config_json(const std::string& lang);

// Test seam: the step that writes the settings text into the temporary file;
// it fails by throwing. nullptr restores the real writer.
using ConfigWriteStep = std::function<void(std::ostream& out, std::string_view data)>;
void set_config_write_step(ConfigWriteStep step);

}  // namespace bank_draft
