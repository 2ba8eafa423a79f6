#include "server_register_name.h"

#include "database.h"
#include "pg_connection.h"

#include <libpq-fe.h>

namespace bank_draft {

ServerRegisterName server_register_name(const std::string& location)
{
    Connection conn(location);
    const char* database = PQdb(conn.server()->handle());
    return {database ? database : "", conn.server()->server()};
}

}  // namespace bank_draft
