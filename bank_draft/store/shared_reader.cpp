#include "shared_reader.h"

#include "pg_connection.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <memory>
#include <string>

namespace bank_draft {
namespace {

struct Reader {
    std::unique_ptr<Connection> conn;
    std::string path;
};

Reader& reader()
{
    static Reader r;
    return r;
}

// True when the file the connection holds is no longer the one at its path.
// A platform that cannot tell says no; its files cannot be replaced while
// open, and the replacing code closes the reader first. A server has no file
// to move; a connection it dropped (the server restarted) is taken again.
bool has_moved(Connection& conn)
{
    if (conn.is_server())
        return PQstatus(conn.server()->handle()) != CONNECTION_OK;
    int moved = 0;
    return sqlite3_file_control(conn.handle(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved;
}

}  // namespace

Connection& shared_reader(const std::string& db_path)
{
    Reader& r = reader();
    if (r.conn && (r.path != db_path || has_moved(*r.conn)))
        r.conn.reset();
    if (!r.conn) {
        auto conn = std::make_unique<Connection>(db_path);
        // The list reads a window of rows at a time through it, a few hundred
        // pages; the whole-register reports read on connections of their own.
        // A small cache keeps the process small whatever the register's size,
        // and the system's file cache keeps the rest warm. A server's
        // connection is one of the pool's, kept while the register is open.
        if (!conn->is_server())
            conn->execute("PRAGMA cache_size = -4096");
        r.conn = std::move(conn);
        r.path = db_path;
    }
    return *r.conn;
}

void close_shared_reader() { reader().conn.reset(); }

}  // namespace bank_draft
