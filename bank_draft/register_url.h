#pragma once

#include <string>
#include <string_view>

namespace bank_draft {

// A register on a PostgreSQL server is named by a libpq connection URI
// (postgresql:// or postgres://). The shell reads these from the command
// line and the settings file, below the store; the store's
// is_server_register is this test.
bool is_register_url(std::string_view text);

// True when the URI carries a password: after the user name
// (postgresql://clerk:secret@host/db) or as a password parameter, whose name
// may be percent-encoded. Such a URI is never kept in the settings file and
// never taken from the command line, where every other process can read it.
bool url_holds_password(std::string_view url);

// The URI with its password left out: the user's part ends at the colon, a
// password parameter is dropped. Everything else is kept as written.
std::string url_without_password(std::string_view url);

}  // namespace bank_draft
