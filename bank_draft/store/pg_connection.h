#pragma once

#include "store/database.h"
#include "store/pg_result.h"
#include "store/value.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
typedef struct pg_conn PGconn;

namespace bank_draft {

// A SQLSTATE packed into an int the way the server packs it (six bits a
// character): the code() of a DbError a PostgreSQL connection throws, e.g.
// pg_sqlstate("23505") for a duplicate key.
constexpr int pg_sqlstate(std::string_view state)
{
    int code = 0;
    for (std::size_t i = 0; i < state.size() && i < 5; ++i)
        code += ((state[i] - '0') & 0x3F) << (6 * i);
    return code;
}

// The code() of the DbError a connection throws when the server wants a
// password that was not given, or refused the one that was.
constexpr int PG_PASSWORD_REFUSED = pg_sqlstate("28P01");

// A notification a listened channel received: NOTIFY channel, payload.
struct PgNotification {
    std::string channel;
    std::string payload;
    int sender_pid = 0;  // the server process of the connection that sent it
};

// One connection to a PostgreSQL server, opened from a libpq connection
// string ("host=... dbname=..." or a postgresql:// URI) and closed with the
// object. Whatever the string leaves out comes from libpq's usual places:
// the PG* environment, the service file, the password file. Values are
// always sent as parameters, never spliced into SQL. A failure throws
// DbError (IntegrityError for a broken constraint) whose message names the
// server and gives the server's or libpq's reason, never a password.
class PgConnection {
public:
    explicit PgConnection(const std::string& conninfo);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Runs one statement, its parameters $1, $2 ... sent as text beside it.
    PgResult exec(std::string_view sql, const std::vector<Value>& params = {});
    // Runs one statement; returns the rows it changed.
    int execute(std::string_view sql, const std::vector<Value>& params = {});
    // Runs one query; returns every row.
    std::vector<Row> query(std::string_view sql, const std::vector<Value>& params = {});

    // LISTEN on `channel` (a name, quoted as one).
    void listen(std::string_view channel);
    // NOTIFY through pg_notify(); sent when the transaction it is in commits.
    void notify(std::string_view channel, std::string_view payload = {});
    // The next notification for a channel this connection listens on: one
    // already received, else the first to arrive within `timeout`; none when
    // the time runs out.
    std::optional<PgNotification> wait_for_notification(std::chrono::milliseconds timeout);

    // The server as messages name it: "host:port", or the socket's path.
    const std::string& server() const { return server_; }
    // The server process serving this connection.
    int backend_pid() const;
    // True while a statement of the open transaction has failed: the server
    // will take nothing more in it but a rollback.
    bool transaction_failed() const;
    // True inside a transaction block (BEGIN run, no COMMIT or ROLLBACK yet).
    bool in_transaction() const;
    // Notes that a cancel request was sent for this connection's statement.
    // The server may take it late, when the next statement runs: such a
    // connection is not lent again. Safe from any thread.
    void note_cancel_sent() { cancel_sent_.store(true, std::memory_order_relaxed); }
    bool cancel_sent() const { return cancel_sent_.load(std::memory_order_relaxed); }
    PGconn* handle() const { return conn_; }

private:
    [[noreturn]] void throw_lost() const;

    PGconn* conn_ = nullptr;
    std::string server_;
    std::atomic<bool> cancel_sent_{false};
};

// BEGIN on construction; rolls back on destruction unless committed, so a
// failed multi-statement write leaves nothing half-written.
class PgTransaction {
public:
    explicit PgTransaction(PgConnection& conn);
    ~PgTransaction();
    PgTransaction(const PgTransaction&) = delete;
    PgTransaction& operator=(const PgTransaction&) = delete;
    // Throws when a statement failed inside: the server then keeps nothing
    // of the transaction, where a plain COMMIT would end it without a word.
    void commit();

private:
    PgConnection& conn_;
    bool done_ = false;
};

}  // namespace bank_draft
