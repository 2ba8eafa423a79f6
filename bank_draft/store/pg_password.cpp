#include "pg_password.h"

#include <algorithm>
#include <mutex>

namespace bank_draft {
namespace {

struct KeptPassword {
    std::mutex mutex;
    std::string text;
};

KeptPassword& kept()
{
    static KeptPassword k;
    return k;
}

void wipe(std::string& s)
{
    // Overwritten before it is freed, so no copy lingers in freed memory.
    std::fill(s.begin(), s.end(), '\0');
    s.clear();
}

}  // namespace

void keep_pg_password(std::string password)
{
    std::lock_guard lock(kept().mutex);
    wipe(kept().text);
    kept().text = std::move(password);
}

std::string kept_pg_password()
{
    std::lock_guard lock(kept().mutex);
    return kept().text;
}

void forget_pg_password()
{
    std::lock_guard lock(kept().mutex);
    wipe(kept().text);
}

}  // namespace bank_draft
