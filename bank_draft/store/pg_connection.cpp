#include "pg_connection.h"

#include "errors.h"
#include "number_text.h"
#include "pg_password.h"
#include "pg_socket_wait.h"
#include "translations.h"

#include <libpq-fe.h>

#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>
#include <variant>

namespace bank_draft {
namespace {

constexpr int PG_CANNOT_CONNECT = pg_sqlstate("08001");
constexpr int PG_CONNECTION_FAILURE = pg_sqlstate("08006");
constexpr int PG_IN_FAILED_TRANSACTION = pg_sqlstate("25P02");

// Parameter types told to the server. An integer is typed as the same number
// written in SQL would be, integer when it fits and bigint otherwise: a
// function that takes an integer (date + n, substr) finds no match for a
// bigint. A real goes as double precision, the very binary value. A text goes
// untyped, so that the server reads it as the column or the cast it meets
// wants (a date, a numeric).
constexpr Oid PG_PARAM_INT4 = 23;
constexpr Oid PG_PARAM_INT8 = 20;
constexpr Oid PG_PARAM_FLOAT8 = 701;

// libpq's messages end in a newline; hints follow on lines of their own.
std::string pg_trimmed(const char* text)
{
    std::string out = text ? text : "";
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ' || out.back() == '\t'))
        out.pop_back();
    return out;
}

// The rule libpq applies itself: a connection string holds '=' or is a URI;
// anything else is a database name.
bool pg_is_conninfo(std::string_view s)
{
    return s.find('=') != std::string_view::npos || s.starts_with("postgresql://") || s.starts_with("postgres://");
}

// A connection string libpq cannot read is quoted in its message around the
// part it stumbled on, which may be a password: every quoted part but the
// name of a connection option or the "=" it missed is left out.
std::string pg_without_quoted_values(const std::string& reason)
{
    std::set<std::string, std::less<>> names;
    if (PQconninfoOption* options = PQconndefaults()) {
        for (PQconninfoOption* o = options; o->keyword; ++o)
            names.insert(o->keyword);
        PQconninfoFree(options);
    }
    std::string out;
    std::size_t pos = 0;
    while (pos < reason.size()) {
        auto open = reason.find('"', pos);
        auto close = open == std::string::npos ? std::string::npos : reason.find('"', open + 1);
        if (close == std::string::npos) {
            out.append(reason, pos);
            break;
        }
        out.append(reason, pos, open - pos + 1);
        std::string_view inner(reason.data() + open + 1, close - open - 1);
        out += names.contains(inner) || inner == "=" ? inner : std::string_view("...");
        out += '"';
        pos = close + 1;
    }
    return out;
}

// The server a connection speaks to, or the last one it tried, as libpq
// resolved it: "host:port", "[::1]:port", or the path of the socket.
std::string pg_server_text(PGconn* conn)
{
    std::string host = PQhost(conn) ? PQhost(conn) : "";
    std::string port = PQport(conn) ? PQport(conn) : "";
    if (host.starts_with('/') || host.starts_with('@'))
        return host + "/.s.PGSQL." + port;
    if (host.find(':') != std::string::npos)
        host = "[" + host + "]";
    return port.empty() ? host : host + ":" + port;
}

[[noreturn]] void pg_throw_statement_error(PGconn* conn, const PGresult* result)
{
    const char* field = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    std::string_view state = field ? field : "";
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string detail = primary ? primary : pg_trimmed(PQerrorMessage(conn));
    const char* key = "err_db_other";
    if (state.starts_with("23"))
        key = "err_db_constraint";
    else if (state == "53100")
        key = "err_db_full";
    else if (state == "55P03" || state == "40P01" || state == "40001")
        key = "err_db_locked";  // another clerk holds the rows: worth trying again
    // The server's own words stay after ours: they name the table or the column.
    std::string message = t(key) + "\n(" + detail + ")";
    int code = pg_sqlstate(state);
    if (state.starts_with("23"))
        throw IntegrityError(message, code);
    throw DbError(message, code);
}

std::string pg_param_text(double d)
{
    if (std::isnan(d))
        return "NaN";
    if (std::isinf(d))
        return d > 0 ? "Infinity" : "-Infinity";
    return round_trip_text(d);
}

struct PgNotifyFree {
    void operator()(PGnotify* n) const { PQfreemem(n); }
};

}  // namespace

PgConnection::PgConnection(const std::string& conninfo)
{
    // Read the string first, so that a broken one is told apart from a
    // server that cannot be reached, and its message rid of what it quotes.
    if (pg_is_conninfo(conninfo)) {
        char* error = nullptr;
        PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
        if (!options) {
            std::string reason = pg_without_quoted_values(pg_trimmed(error));
            PQfreemem(error);
            throw DbError(t("err_pg_conninfo", {{"reason", reason}}), PG_CANNOT_CONNECT);
        }
        PQconninfoFree(options);
    }
    // Keywords before the expanded string yield to it, those after it win: a
    // server that never answers would otherwise hold the caller for minutes
    // unless the string sets its own timeout, and the program's texts are
    // UTF-8 whatever the string says.
    // A password typed at start goes before the string too: one the string
    // holds itself wins. None is passed when none was typed, so that libpq
    // still reads its password file.
    const std::string password = kept_pg_password();
    std::vector<const char*> keys = {"connect_timeout", "fallback_application_name"};
    std::vector<const char*> values = {"10", "velmora"};
    if (!password.empty()) {
        keys.push_back("password");
        values.push_back(password.c_str());
    }
    for (auto [k, v] : {std::pair{"dbname", conninfo.c_str()}, std::pair{"client_encoding", "UTF8"}}) {
        keys.push_back(k);
        values.push_back(v);
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    conn_ = PQconnectdbParams(keys.data(), values.data(), 1);
    if (!conn_)
        throw std::bad_alloc();
    server_ = pg_server_text(conn_);
    if (PQstatus(conn_) != CONNECTION_OK) {
        std::string reason = pg_trimmed(PQerrorMessage(conn_));
        // A server that asks for a password none was given for, or refused
        // the one given: the caller may ask the clerk for it.
        const bool asks = PQconnectionNeedsPassword(conn_) || (!password.empty() && PQconnectionUsedPassword(conn_));
        PQfinish(conn_);
        conn_ = nullptr;
        throw DbError(t("err_pg_connect", {{"server", server_}, {"reason", reason}}),
                      asks ? PG_PASSWORD_REFUSED : PG_CANNOT_CONNECT);
    }
    // The server's notices (a rollback with nothing to roll back, say) are
    // for no one: libpq would print them on the standard error.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
}

PgConnection::~PgConnection() { PQfinish(conn_); }

PgResult PgConnection::exec(std::string_view sql, const std::vector<Value>& params)
{
    std::vector<std::string> texts(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    std::vector<Oid> types(params.size(), 0);
    for (std::size_t i = 0; i < params.size(); ++i) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::int64_t>) {
                    texts[i] = std::to_string(v);
                    bool small =
                        v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
                    types[i] = small ? PG_PARAM_INT4 : PG_PARAM_INT8;
                } else if constexpr (std::is_same_v<T, double>) {
                    texts[i] = pg_param_text(v);
                    types[i] = PG_PARAM_FLOAT8;
                } else if constexpr (std::is_same_v<T, std::string>) {
                    texts[i] = v;
                }
            },
            params[i]);
        if (!is_null(params[i]))
            values[i] = texts[i].c_str();
    }
    std::string command(sql);
    PgResult result(PQexecParams(conn_, command.c_str(), static_cast<int>(params.size()), types.data(), values.data(),
                                 nullptr, nullptr, 0));
    ExecStatusType status = result.handle() ? PQresultStatus(result.handle()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return result;
    if (PQstatus(conn_) == CONNECTION_BAD)
        throw_lost();
    pg_throw_statement_error(conn_, result.handle());
}

int PgConnection::execute(std::string_view sql, const std::vector<Value>& params)
{
    return exec(sql, params).changed();
}

std::vector<Row> PgConnection::query(std::string_view sql, const std::vector<Value>& params)
{
    return exec(sql, params).all_rows();
}

void PgConnection::listen(std::string_view channel)
{
    // LISTEN takes a name, not a value: it is quoted as an identifier.
    char* quoted = PQescapeIdentifier(conn_, channel.data(), channel.size());
    if (!quoted)
        pg_throw_statement_error(conn_, nullptr);
    std::string sql = std::string("LISTEN ") + quoted;
    PQfreemem(quoted);
    exec(sql);
}

void PgConnection::notify(std::string_view channel, std::string_view payload)
{
    exec("SELECT pg_notify($1, $2)", {std::string(channel), std::string(payload)});
}

std::optional<PgNotification> PgConnection::wait_for_notification(std::chrono::milliseconds timeout)
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + timeout;
    for (;;) {
        // A notification that came in with the rows of an earlier statement
        // is already read and waits here, with nothing more on the socket.
        if (std::unique_ptr<PGnotify, PgNotifyFree> n{PQnotifies(conn_)})
            return PgNotification{n->relname, n->extra ? n->extra : "", n->be_pid};
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now()).count();
        int socket = PQsocket(conn_);
        if (socket < 0)
            throw_lost();
        switch (wait_readable(socket, left > 0 ? static_cast<int>(left) : 0)) {
            case SocketWait::readable:
                if (!PQconsumeInput(conn_))
                    throw_lost();
                break;
            case SocketWait::timed_out:
                return std::nullopt;
            case SocketWait::failed:
                throw_lost();
        }
    }
}

int PgConnection::backend_pid() const { return PQbackendPID(conn_); }

bool PgConnection::transaction_failed() const { return PQtransactionStatus(conn_) == PQTRANS_INERROR; }

bool PgConnection::in_transaction() const
{
    const PGTransactionStatusType status = PQtransactionStatus(conn_);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

void PgConnection::throw_lost() const
{
    throw DbError(t("err_pg_lost", {{"server", server_}, {"reason", pg_trimmed(PQerrorMessage(conn_))}}),
                  PG_CONNECTION_FAILURE);
}

PgTransaction::PgTransaction(PgConnection& conn) : conn_(conn) { conn_.execute("BEGIN"); }

PgTransaction::~PgTransaction()
{
    if (!done_)
        PQclear(PQexec(conn_.handle(), "ROLLBACK"));
}

void PgTransaction::commit()
{
    PgResult result = conn_.exec("COMMIT");
    done_ = true;
    // After a failed statement the server answers COMMIT by rolling back,
    // with no error: a caller that caught the failure must not believe it saved.
    if (std::string_view(PQcmdStatus(result.handle())) != "COMMIT")
        throw DbError(t("err_pg_transaction_failed"), PG_IN_FAILED_TRANSACTION);
}

}  // namespace bank_draft
