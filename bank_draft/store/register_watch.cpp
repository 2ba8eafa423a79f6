#include "register_watch.h"

#include "database.h"
#include "pg_connection.h"
#include "pg_schema.h"

#include <libpq-fe.h>

#include <algorithm>
#include <exception>
#include <set>
#include <utility>

namespace bank_draft {
namespace {

using watch_clock = std::chrono::steady_clock;

// How long one wait on the socket lasts before the stop flag is looked at:
// what a closing window waits for the watch at most.
constexpr std::chrono::milliseconds WATCH_SLICE{100};

// libpq's shortest: a server that cannot be reached holds a closing window
// no longer than this, where the usual ten seconds would.
constexpr const char* WATCH_CONNECT_TIMEOUT = "connect_timeout=2";

std::string watch_conninfo(const std::string& location)
{
    if (location.find("connect_timeout=") != std::string::npos)
        return location;  // the clerk's own choice
    return location + (location.find('?') == std::string::npos ? "?" : "&") + WATCH_CONNECT_TIMEOUT;
}

// The connection went away without libpq throwing; run() connects again.
struct WatchLost : std::exception {};

std::vector<std::string> every_register_table()
{
    std::vector<std::string> tables = pg_register_table_names();
    std::sort(tables.begin(), tables.end());
    return tables;
}

bool is_register_table(const std::string& name)
{
    const auto& tables = pg_register_table_names();
    return std::find(tables.begin(), tables.end(), name) != tables.end();
}

}  // namespace

RegisterWatch::RegisterWatch(const std::string& location, OnChange on_change, RegisterWatchPace pace)
    : on_change_(std::move(on_change)), pace_(pace)
{
    if (is_server_register(location))
        thread_ = std::thread([this, conninfo = watch_conninfo(location)] { run(conninfo); });
}

RegisterWatch::~RegisterWatch()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

bool RegisterWatch::stopping()
{
    std::lock_guard lock(mutex_);
    return stop_;
}

bool RegisterWatch::rest(std::chrono::milliseconds pause)
{
    std::unique_lock lock(mutex_);
    return !wake_.wait_for(lock, pause, [this] { return stop_; });
}

void RegisterWatch::run(const std::string& conninfo)
{
    // The window reads the register as it starts the watch: only changes
    // after a connection was lost or refused can have been missed.
    bool missed = false;
    for (;;) {
        try {
            listen_on(conninfo, missed);
            return;
        } catch (const std::exception&) {
            // Lost or refused: the server's reason helps no one here; the
            // commands the clerk gives meanwhile say it themselves.
            server_pid_ = 0;
            missed = true;
        }
        if (!rest(pace_.retry))
            return;
    }
}

void RegisterWatch::listen_on(const std::string& conninfo, bool tell_reconnect)
{
    PgConnection conn(conninfo);
    conn.listen(PG_REGISTER_CHANNEL);
    server_pid_ = conn.backend_pid();
    if (tell_reconnect && !stopping())
        on_change_(every_register_table());

    std::set<std::string> gathered;
    watch_clock::time_point tell_at;
    watch_clock::time_point heard = watch_clock::now();
    while (!stopping()) {
        auto slice = WATCH_SLICE;
        if (!gathered.empty())
            slice = std::clamp(std::chrono::ceil<std::chrono::milliseconds>(tell_at - watch_clock::now()),
                               std::chrono::milliseconds(0), WATCH_SLICE);
        if (auto notice = conn.wait_for_notification(slice)) {
            heard = watch_clock::now();
            if (notice->channel == PG_REGISTER_CHANNEL && is_register_table(notice->payload)) {
                if (gathered.empty())
                    tell_at = heard + pace_.gather;
                gathered.insert(notice->payload);
            }
        }
        const auto now = watch_clock::now();
        if (!gathered.empty() && now >= tell_at) {
            const std::vector<std::string> tables(gathered.begin(), gathered.end());
            gathered.clear();
            if (stopping())
                return;
            on_change_(tables);
        }
        // A hang-up libpq noticed while reading leaves nothing on the socket
        // to wake the wait.
        if (PQstatus(conn.handle()) == CONNECTION_BAD)
            throw WatchLost();
        if (now - heard >= pace_.probe) {
            conn.exec("SELECT 1");
            heard = now;
        }
    }
}

}  // namespace bank_draft
