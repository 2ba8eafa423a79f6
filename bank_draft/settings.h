#pragma once

#include <optional>
#include <string>

namespace bank_draft {

// Settings globals, read directly by every subsystem.
extern std::string LANG;                 // "en" or "fr"
extern double PRINT_OFFSET_X_MM;
extern double PRINT_OFFSET_Y_MM;
extern std::string LAYOUT_PATH;          // full path of the form layout in use
extern std::string LAYOUT_DIR;           // directory the layout's image is resolved against
extern std::string LAYOUT_STATUS;        // "ok", "missing" or "bad"
extern std::optional<std::string> WIN_GEOM;  // e.g. "1200x700+360+190"

// Initial values before any settings file is read (needs APP_DIR).
void reset_settings();

// Reads CONFIG_PATH into the globals; a failure stops silently and keeps what
// was applied before it.
void load_config();

// Writes CONFIG_PATH from `lang` and the other globals; failures are ignored.
void save_config(const std::string& lang);

}  // namespace bank_draft
