#pragma once

#include <memory>
#include <string>

namespace bank_draft {

// A machine-wide name held for the life of the process and released by the
// system when the process ends or crashes, so it is never left stale.
class InstanceGuard {
public:
    enum class State { acquired, already_running, unavailable };
    virtual ~InstanceGuard() = default;
    virtual State state() const = 0;
};

// The guard's name for an application directory: one copy runs per directory,
// and so per database, whoever starts it; a user holding the name of one
// directory keeps nobody from running another.
std::string instance_guard_name(const std::string& app_dir);

// Takes the name. A guard that cannot be created reports `unavailable`, and
// start-up carries on without one.
std::unique_ptr<InstanceGuard> acquire_instance_guard(const std::string& name);

}  // namespace bank_draft
