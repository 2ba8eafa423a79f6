#include "single_instance.h"

// TODO(foundation): the real guard.
namespace bank_draft {
namespace {
class NoGuard final : public InstanceGuard {
public:
    State state() const override { return State::unavailable; }
};
}  // namespace

std::unique_ptr<InstanceGuard> acquire_instance_guard(const std::string&) { return std::make_unique<NoGuard>(); }

}  // namespace bank_draft
