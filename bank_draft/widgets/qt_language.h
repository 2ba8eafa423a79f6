#pragma once

#include <string>

namespace bank_draft {

// Puts Qt's own texts (the buttons of message boxes, the file dialog, the
// context menus of entries) into `lang`, from the translations Qt ships;
// English needs none. False when no translation for `lang` was found, in
// which case Qt speaks English.
bool use_qt_language(const std::string& lang);

}  // namespace bank_draft
