// Registration on Windows: an elevated process adds the form; the spooler
// service is restarted with `net`, each command given 60 seconds.

#include "printing/registration_platform.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>

namespace bank_draft {

namespace {

constexpr DWORD COMMAND_LIMIT_MS = 60 * 1000;

// Runs "net <verb> spooler" without a console, output discarded; true
// when it ended within the limit (its exit status is not read).
bool run_net(const wchar_t* verb)
{
    std::wstring command = std::wstring(L"net ") + verb + L" spooler";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = si.hStdOutput = si.hStdError = nullptr;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                        &pi))
        return false;
    const bool ended = WaitForSingleObject(pi.hProcess, COMMAND_LIMIT_MS) == WAIT_OBJECT_0;
    if (!ended) {
        TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, 5000);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return ended;
}

class Win32Registration final : public RegistrationPlatform {
public:
    bool is_admin() override { return IsUserAnAdmin() != FALSE; }

    long relaunch_elevated() override
    {
        wchar_t exe[MAX_PATH];
        const DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
        if (n == 0 || n == MAX_PATH)
            return static_cast<long>(ERROR_FILE_NOT_FOUND);
        const HINSTANCE r = ShellExecuteW(nullptr, L"runas", exe, L"--add-format", nullptr, SW_SHOWNORMAL);
        return static_cast<long>(reinterpret_cast<INT_PTR>(r));
    }

    std::optional<bool> restart_spooler() override { return run_net(L"stop") && run_net(L"start"); }

    std::string admin_needed_key() const override { return "format_admin_needed"; }
};

}  // namespace

RegistrationPlatform& system_registration_platform()
{
    static Win32Registration platform;
    return platform;
}

}  // namespace bank_draft
