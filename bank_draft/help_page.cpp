/*
 * Picks the help page by trying candidate names in order among the shipped files; init_paths must
 * have set SHIPPED_DIR first.
 */
#include "help_page.h"

#include "app_paths.h"

#include <filesystem>

namespace bank_draft {
namespace {

bool is_file(const std::string& path)
{
    std::error_code ec;
    // With the error code, an unreadable or absent path counts as no file instead of throwing.
    return std::filesystem::is_regular_file(fs_path(path), ec);
}

}  // namespace

std::optional<std::string> help_page_path(const std::string& lang)
{
    for (const char* name : {lang == "fr" ? "help_fr.html" : "help.html", "help.html"}) {
        std::string path = path_in(SHIPPED_DIR, name);
        if (is_file(path))
            return path;
    }
    return std::nullopt;
}

}  // namespace bank_draft
