#pragma once

#include "layout_status.h"

#include <functional>
#include <iosfwd>
#include <map>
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
extern LayoutStatus LAYOUT_STATUS;
extern std::optional<std::string> WIN_GEOM;  // e.g. "1200x700+360+190"
// The preview pane's height in pixels once the user has moved the divider
// above it; until then the file holds no such member.
extern std::optional<int> PREVIEW_HEIGHT;
// The folder of the last backup, where Restore starts looking; no such
// member until a backup has been made.
extern std::optional<std::string> LAST_BACKUP_DIR;
// The draft list's sort as the user left it: a column of the list and its
// direction; none for the register's own order.
struct ListSort {
    int column = 0;
    bool descending = false;
    bool operator==(const ListSort&) const = default;
};
inline constexpr int LIST_SORT_COLUMNS = 13;
extern std::optional<ListSort> LIST_SORT;

// The register on a PostgreSQL server the program opens (a postgresql://
// URI, member "register"); none for the register file in the data folder.
// Read as the file holds it, so that the start can refuse a URI holding a
// password; written back without one, whatever it holds.
extern std::optional<std::string> REGISTER_URL;

// What one printer needs to put the bill where it belongs: the bitmap's
// corner moved by the offsets (millimetres, in the device's own terms) and
// its size multiplied by the scales.
struct PrinterCalibration {
    double offset_x_mm = 0.0;
    double offset_y_mm = 0.0;
    double scale_x = 1.0;
    double scale_y = 1.0;
    bool operator==(const PrinterCalibration&) const = default;
};
// The most a calibration corrects: no printer misplaces a sheet by more, and
// anything beyond comes from a misread ruler.
inline constexpr double CALIBRATION_MAX_OFFSET_MM = 30.0;
inline constexpr double CALIBRATION_MAX_SCALE_CHANGE = 0.1;
// Every value finite and within the limits above, the limits included.
bool calibration_in_range(const PrinterCalibration& c);

// The print offsets move the whole bill: beyond this it leaves the sheet.
inline constexpr double PRINT_OFFSET_MAX_MM = 100.0;
bool print_offset_in_range(double mm);

// Calibrations by printer name; written to the settings file only when there
// is one.
extern std::map<std::string, PrinterCalibration> PRINTER_CALIBRATIONS;

// The printer last chosen for a bill and, for each printer, the paper last
// chosen on it: a form name, or none for the printer's default paper.
// Written to the settings file only once a bill has been printed.
struct PrintChoice {
    std::optional<std::string> printer;
    std::map<std::string, std::optional<std::string>> papers;
    bool operator==(const PrintChoice&) const = default;
};
extern PrintChoice PRINT_CHOICE;

// Sets LANG and the catalogue's language together: every change of the
// settings' language goes through here.
void apply_language(const std::string& code);

// Initial values before any settings file is read (needs APP_DIR).
void reset_settings();

// Reads CONFIG_PATH into the globals, member by member in the order lang,
// offsets, layout path, geometry. A missing file changes nothing; a failure
// (unreadable file, byte-order mark, not JSON, not an object, an offset that
// is not a number) stops silently and keeps what was applied before it. An
// offset beyond PRINT_OFFSET_MAX_MM is not taken. The calibrations and the
// preview height are read from any file holding a JSON object, each member
// alone: one that cannot be used is skipped, and kept for the next save
// together with every member this version does not know.
void load_config();

// Writes CONFIG_PATH from `lang` and the other globals as one line of JSON,
// followed by what the file held that the globals do not carry (see
// load_config), so a save never loses what the user did not change. A file
// that could not be read at all is first kept beside it, once, as
// CONFIG_PATH + UNREAD_CONFIG_SUFFIX. The file is replaced atomically: a new
// file beside it, flushed to disk, then renamed over it, so a failed write
// leaves the old file intact. Throws Error with a message for the user when
// the file could not be written; the globals are never affected.
void save_config(const std::string& lang);

inline constexpr const char* UNREAD_CONFIG_SUFFIX = ".unreadable";

// The JSON text save_config writes.
std::string config_json(const std::string& lang);

// Test seam: the step that writes the settings text into the temporary file;
// it fails by throwing. nullptr restores the real writer.
using ConfigWriteStep = std::function<void(std::ostream& out, std::string_view data)>;
void set_config_write_step(ConfigWriteStep step);

}  // namespace bank_draft
