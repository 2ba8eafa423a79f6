#include "single_instance.h"

#include <windows.h>

namespace bank_draft {
namespace {

// A named mutex in the global kernel namespace, shared by every session, one
// name per application directory. The handle is never closed: the system
// releases it when the process ends.
class MutexGuard final : public InstanceGuard {
public:
    explicit MutexGuard(const std::string& name)
    {
        std::wstring wide = L"Global\\";
        int n = MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
        std::wstring w(static_cast<std::size_t>(n), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), w.data(), n);
        wide += w;
        HANDLE h = CreateMutexW(nullptr, FALSE, wide.c_str());
        // Read at once: any other call may overwrite the thread's last error.
        DWORD err = GetLastError();
        if (!h)
            state_ = State::unavailable;  // e.g. access denied to another user's mutex
        else if (err == ERROR_ALREADY_EXISTS)
            state_ = State::already_running;
        else
            state_ = State::acquired;
    }
    State state() const override { return state_; }

private:
    State state_ = State::unavailable;
};

}  // namespace

std::unique_ptr<InstanceGuard> acquire_instance_guard(const std::string& name)
{
    return std::make_unique<MutexGuard>(name);
}

}  // namespace bank_draft
