#pragma once

#include "settings.h"

#include <string>

namespace bank_draft {

// Switches the language the catalogue answers in (and the settings' LANG with
// it) for one test scope, and back when the scope ends.
class ScopedLanguage {
public:
    explicit ScopedLanguage(const std::string& lang) : saved_(LANG) { apply_language(lang); }
    ~ScopedLanguage() { apply_language(saved_); }
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;

private:
    std::string saved_;
};

}  // namespace bank_draft
