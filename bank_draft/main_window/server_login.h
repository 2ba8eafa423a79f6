#pragma once

#include <functional>
#include <string>

class QWidget;

namespace bank_draft {

// Runs `open`, the first use of the register server at `url` (the start's
// init_db, a move's first connection). When the server wants a password
// that neither the URL nor libpq's password file, service file or
// environment gave, or refuses the one typed, the clerk is asked for it over
// `parent` (kept in this process's memory only) and `open` runs again.
// Returns false when the clerk cancels; any other failure is thrown as it
// came.
bool open_with_password(QWidget* parent, const std::string& url, const std::function<void()>& open);

// A register on a server as the clerk's messages name it: its database and
// its server, read from `url` without connecting; never a password.
std::string register_shown(const std::string& url);

}  // namespace bank_draft
