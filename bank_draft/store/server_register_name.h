#pragma once

#include <string>

namespace bank_draft {

// How a register on a server is named to the clerk: the database and the
// server a connection to `location` reached ("host:port" or the socket's
// folder), as libpq resolved them from the URI, the service file and the
// environment. Never a password.
struct ServerRegisterName {
    std::string database;
    std::string server;
};
ServerRegisterName server_register_name(const std::string& location);

// The same read from the URI alone, before any connection (to ask for the
// server's password, say): what it leaves out is named as libpq's defaults
// would fill it, a service by its name. A password in it is never read.
ServerRegisterName server_register_name_in(const std::string& location);

}  // namespace bank_draft
