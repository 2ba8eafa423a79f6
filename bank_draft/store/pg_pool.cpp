#include "pg_pool.h"

#include "pg_connection.h"

#include <libpq-fe.h>

#include <map>
#include <mutex>
#include <vector>

namespace bank_draft {
namespace {

// More than the report workers and the GUI thread use at once.
constexpr std::size_t PG_IDLE_KEPT = 8;

struct PgPool {
    std::mutex mutex;
    std::map<std::string, std::vector<std::unique_ptr<PgConnection>>> idle;
};

PgPool& pg_pool()
{
    static PgPool* pool = new PgPool;  // never destroyed: leases may come back during exit
    return *pool;
}

}  // namespace

void PgPoolReturn::operator()(PgConnection* conn) const noexcept
{
    std::unique_ptr<PgConnection> owned(conn);
    if (!owned || owned->cancel_sent() || PQstatus(owned->handle()) != CONNECTION_OK ||
        PQtransactionStatus(owned->handle()) != PQTRANS_IDLE)
        return;
    PgPool& pool = pg_pool();
    std::lock_guard lock(pool.mutex);
    auto& idle = pool.idle[conninfo];
    if (idle.size() < PG_IDLE_KEPT)
        idle.push_back(std::move(owned));
}

PgLease lease_pg_connection(const std::string& conninfo)
{
    {
        PgPool& pool = pg_pool();
        std::lock_guard lock(pool.mutex);
        auto it = pool.idle.find(conninfo);
        while (it != pool.idle.end() && !it->second.empty()) {
            std::unique_ptr<PgConnection> conn = std::move(it->second.back());
            it->second.pop_back();
            // A server that restarted or ended the session meanwhile has
            // said so on the socket: that connection is dropped, not lent.
            if (PQconsumeInput(conn->handle()) && PQstatus(conn->handle()) == CONNECTION_OK)
                return PgLease(conn.release(), PgPoolReturn{conninfo});
        }
    }
    return PgLease(new PgConnection(conninfo), PgPoolReturn{conninfo});
}

void close_idle_pg_connections()
{
    std::map<std::string, std::vector<std::unique_ptr<PgConnection>>> closing;
    {
        PgPool& pool = pg_pool();
        std::lock_guard lock(pool.mutex);
        closing.swap(pool.idle);
    }
}

}  // namespace bank_draft
