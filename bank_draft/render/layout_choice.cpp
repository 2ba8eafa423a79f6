#include "layout_choice.h"

#include "app_paths.h"
#include "errors.h"
#include "form_layout.h"
#include "settings.h"
#include "translations.h"

namespace bank_draft {

std::string layout_status_text(const std::string& status, const std::string& path)
{
    const char* key = status == "missing" ? "layout_status_missing"
                      : status == "bad"   ? "layout_status_bad"
                                          : "layout_chosen";
    return t(key, {{"path", path}});
}

void choose_layout_file(const std::string& path)
{
    try {
        read_form_layout(path);
    } catch (const Error&) {
        // The layout in use stays as it was.
        LAYOUT_STATUS = "bad";
        throw;
    }
    LAYOUT_PATH = path;
    LAYOUT_DIR = utf8_of(fs_path(path).parent_path());
    LAYOUT_STATUS = "ok";
}

std::optional<std::string> LayoutWarning::after_composition(const std::string& layout_status)
{
    if (given_ || layout_status == "ok")
        return std::nullopt;
    given_ = true;
    return layout_status_text(layout_status, LAYOUT_PATH);
}

}  // namespace bank_draft
