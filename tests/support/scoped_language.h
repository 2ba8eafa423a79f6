#pragma once

#include "settings.h"

#include <string>
#include <utility>

namespace bank_draft {

// Switches the language the catalogue answers in for one test scope, and
// back when the scope ends.
class ScopedLanguage {
public:
    explicit ScopedLanguage(std::string lang) : saved_(std::exchange(LANG, std::move(lang))) {}
    ~ScopedLanguage() { LANG = saved_; }
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;

private:
    std::string saved_;
};

}  // namespace bank_draft
