/*
 * Words the layout's status for the user, accepts a layout file as the program's own, and limits
 * the layout warning to one per run.
 */
#include "layout_choice.h"

#include "app_paths.h"
#include "form_layout.h"
#include "translations.h"

namespace bank_draft {

std::string layout_status_text(LayoutStatus status, const std::string& path)
{
    const char* key = status == LayoutStatus::missing ? "layout_status_missing"
                      : status == LayoutStatus::bad   ? "layout_status_bad"
                                                      : "layout_chosen";
    return t(key, {{"path", path}});
}

LayoutInUse choose_layout_file(const std::string& path)
{
    // The parsed layout is dropped: the call serves to throw before an unusable path is accepted.
    read_form_layout(path);
    return {path, utf8_of(fs_path(path).parent_path())};
}

std::optional<std::string> LayoutWarning::after_composition(LayoutStatus status, const std::string& path)
{
    // An ok status leaves given_ unset, so a later bad one still warns.
    if (given_ || status == LayoutStatus::ok)
        return std::nullopt;
    given_ = true;
    return layout_status_text(status, path);
}

}  // namespace bank_draft
