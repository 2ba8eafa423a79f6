#pragma once

class QWidget;

namespace bank_draft {

// Writes the settings file with the current language; when that fails, says
// so in an error box over `parent` and returns false, so that no caller goes
// on to report a change as saved.
bool save_settings_or_tell(QWidget* parent);

}  // namespace bank_draft
