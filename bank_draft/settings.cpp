#include "settings.h"

#include "app_paths.h"

namespace bank_draft {

std::string LANG = "fr";
double PRINT_OFFSET_X_MM = 0.0;
double PRINT_OFFSET_Y_MM = 0.0;
std::string LAYOUT_PATH;
std::string LAYOUT_DIR;
std::string LAYOUT_STATUS = "ok";
std::optional<std::string> WIN_GEOM;

void reset_settings()
{
    LANG = "fr";
    PRINT_OFFSET_X_MM = 0.0;
    PRINT_OFFSET_Y_MM = 0.0;
    LAYOUT_PATH = path_in(APP_DIR, "form_layout.json");
    LAYOUT_DIR = APP_DIR;
    LAYOUT_STATUS = "ok";
    WIN_GEOM.reset();
}

// TODO(foundation): read and write the settings file.
void load_config() {}
void save_config(const std::string&) {}

}  // namespace bank_draft
