/*
 * Names a register's database and server for display, in two ways. server_register_name connects
 * and takes what libpq reached, while server_register_name_in only parses the text of the location
 * and fills the gaps with fixed rules, so it needs no server to answer.
 */
#include "server_register_name.h"

#include "database.h"
#include "pg_connection.h"

#include <libpq-fe.h>

#include <map>
#include <memory>

namespace bank_draft {

// Opens a connection of its own for the length of the call, so it can take as long as connecting
// does and fails when connecting fails.
ServerRegisterName server_register_name(const std::string& location)
{
    Connection conn(location);
    const char* database = PQdb(conn.server()->handle());
    // Both names are copied into the result before conn closes, since PQdb's pointer belongs to
    // the connection; a null pointer becomes an empty name.
    return {database ? database : "", conn.server()->server()};
}

ServerRegisterName server_register_name_in(const std::string& location)
{
    // PQconninfoParse allocates this text when it cannot parse the location and leaves it null
    // otherwise. It must be released with PQfreemem, and the options array with PQconninfoFree.
    char* error = nullptr;
    std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> options(PQconninfoParse(location.c_str(), &error),
                                                                           PQconninfoFree);
    PQfreemem(error);
    if (!options)
        return {location, {}};
    std::map<std::string, std::string> given;
    // The array lists each option libpq knows and ends at a null keyword. Options the location
    // leaves out have a null val, so they and empty ones are kept out of the map, and value()
    // returns an empty text for both.
    for (const PQconninfoOption* o = options.get(); o->keyword; ++o)
        if (o->val && *o->val)
            given[o->keyword] = o->val;
    auto value = [&](const char* key) {
        const auto it = given.find(key);
        return it == given.end() ? std::string() : it->second;
    };
    ServerRegisterName name;
    name.database = value("dbname");
    std::string host = value("host");
    if (host.empty())
        host = value("hostaddr");
    // A service stands for the server only when no host is given: "service=books" alone shows
    // "service books", while a host wins over the service and gets ":5432" when no port is given.
    if (host.empty() && !value("service").empty())
        name.server = "service " + value("service");
    else
        name.server = (host.empty() ? std::string("localhost") : host) + ":" +
                      (value("port").empty() ? std::string("5432") : value("port"));
    if (name.database.empty())
        name.database = value("user").empty() ? value("service") : value("user");
    return name;
}

}  // namespace bank_draft
