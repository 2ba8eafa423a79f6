#include "user_environment.h"

#include "app_paths.h"

#include <shlobj.h>
#include <windows.h>

#include <filesystem>
#include <string>

namespace bank_draft {

std::optional<std::string> environment_value(const char* name)
{
    std::wstring wname(name, name + std::char_traits<char>::length(name));
    DWORD n = GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
    if (n <= 1)
        return std::nullopt;
    std::wstring value(n, L'\0');
    n = GetEnvironmentVariableW(wname.c_str(), value.data(), n);
    value.resize(n);
    if (value.empty())
        return std::nullopt;
    return utf8_of(std::filesystem::path(value));
}

std::string user_data_home()
{
    PWSTR path = nullptr;
    std::string result;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path)))
        result = utf8_of(std::filesystem::path(path));
    CoTaskMemFree(path);
    if (result.empty())
        result = environment_value("APPDATA").value_or("");
    return result;
}

bool folder_writable(const std::string& dir)
{
    // The access rights of Program Files are in its ACL, which _waccess does
    // not read: a file that goes when its handle closes tells for sure.
    const std::wstring probe = (fs_path(dir) / L"velmora-write-probe.tmp").wstring();
    HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_EXISTS;  // another start's probe: the folder takes files
    CloseHandle(h);
    return true;
}

std::string user_language() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_FRENCH ? "fr" : "en"; }

}  // namespace bank_draft
