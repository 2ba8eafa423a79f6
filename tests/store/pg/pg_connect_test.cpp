/*
 * Checks how PgConnection logs in, fails and reports a lost connection, against the PostgreSQL
 * server described by pg_lab(). The login test compares what the connection says of its server
 * with what the server says of the session. The failure test runs a table of bad connection
 * strings in both languages and reads the text of the DbError. The last test has a second
 * connection end the first one's session and expects the same error code whether the victim was
 * querying or waiting.
 */
#include "errors.h"
#include "store/pg_connection.h"
#include "support/pg_lab.h"
#include "support/scoped_language.h"
#include "translations.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace bank_draft {
namespace {

using testing::CleanPgEnvironment;
using testing::conninfo_quoted;
using testing::pg_lab;
using testing::PgLab;

namespace fs = std::filesystem;

// A folder of the test's own, removed after it.
class PgScratchDir {
public:
    // mkdtemp writes the final name over the X characters, so it needs a writable string of our
    // own rather than a literal.
    PgScratchDir()
    {
        std::string pattern = (fs::temp_directory_path() / "velmora-pg-test.XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~PgScratchDir() { fs::remove_all(path_); }
    const std::string& path() const { return path_; }

    // A libpq password file: libpq ignores one that others may read.
    std::string passfile(const PgLab& lab) const
    {
        std::string file = path_ + "/pgpass";
        // The fields stand in the order libpq expects: host, port, database, user, password. The
        // stream is a temporary, so the file is written and closed by the end of this statement.
        std::ofstream(file) << lab.host << ':' << lab.port << ':' << lab.dbname << ':' << lab.user << ':'
                            << lab.password() << '\n';
        // By default permissions() replaces the whole mode, which leaves read and write for the
        // owner alone.
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
        return file;
    }

private:
    std::string path_;
};

// A loopback port nothing listens on: one the kernel just handed out, let go.
int pg_closed_port()
{
    // The zeroed address leaves the port at 0, which asks the kernel to pick a free one;
    // getsockname then reads back which it was. The socket is bound but never put to listen.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// env_ comes first so that it is built before the other members and destroyed after them. lab_ is
// a reference: the fixture does not own the server.
class PgConnectTest : public ::testing::Test {
protected:
    CleanPgEnvironment env_;
    PgScratchDir scratch_;
    const PgLab& lab_ = pg_lab();
};

TEST_F(PgConnectTest, LogsInThroughTheSocketAndThroughTcpWithAPasswordFile)
{
    std::string tcp_server = "127.0.0.1:" + std::to_string(lab_.port);
    std::string passfile = scratch_.passfile(lab_);
    struct Case {
        const char* name;
        std::string conninfo;
        const char* pgpassfile;  // PGPASSFILE for the connection, when set
        std::string server;
        // What inet_server_addr() should give: PostgreSQL returns null for a session over a Unix
        // socket, which is std::monostate here.
        Value server_addr;
    } cases[] = {
        {"socket, trusted", lab_.socket_conninfo(), nullptr, lab_.socket_dir + "/.s.PGSQL." + std::to_string(lab_.port),
         std::monostate{}},
        {"loopback, passfile option", lab_.tcp_conninfo() + " passfile=" + conninfo_quoted(passfile), nullptr,
         tcp_server, std::string("127.0.0.1")},
        {"loopback, PGPASSFILE", lab_.tcp_conninfo(), passfile.c_str(), tcp_server, std::string("127.0.0.1")},
        {"loopback, URI and PGPASSFILE", "postgresql://clerk@127.0.0.1:" + std::to_string(lab_.port) + "/register",
         passfile.c_str(), tcp_server, std::string("127.0.0.1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.pgpassfile)
            setenv("PGPASSFILE", c.pgpassfile, 1);
        PgConnection conn(c.conninfo);
        // The password file is needed only while connecting. Pointing the variable at a missing
        // file afterwards keeps a later case from logging in with the one left by an earlier case,
        // so the passfile option has to work by itself.
        setenv("PGPASSFILE", "/nonexistent/velmora-test/pgpass", 1);
        EXPECT_EQ(conn.server(), c.server);
        // host() gives the address as text without a netmask, and the casts turn PostgreSQL's name
        // type into plain text.
        auto rows = conn.query("SELECT current_user::text, host(inet_server_addr()), current_database()::text");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], (Row{std::string("clerk"), c.server_addr, std::string("register")}));
    }
}

// Every way a connection fails names the server it tried (or, for a string
// libpq cannot read, says so) and never shows a password it was given.
TEST_F(PgConnectTest, FailureNamesTheServerAndNeverThePassword)
{
    const std::string secret = "Zq7-secret-Xw";
    const int closed = pg_closed_port();
    const std::string lab_tcp = "127.0.0.1:" + std::to_string(lab_.port);
    // libpq builds the socket's file name from the folder and the port, so port 5433 would give
    // .s.PGSQL.5433. The scratch folder exists but holds no such socket.
    const std::string no_server = scratch_.path() + "/.s.PGSQL." + std::to_string(lab_.port);
    struct Case {
        const char* name;
        std::string conninfo;
        std::string server;  // empty: the string itself is refused
    } cases[] = {
        {"closed port", "host=127.0.0.1 port=" + std::to_string(closed) + " user=clerk password=" + secret,
         "127.0.0.1:" + std::to_string(closed)},
        {"closed port, URI", "postgresql://clerk:" + secret + "@127.0.0.1:" + std::to_string(closed) + "/register",
         "127.0.0.1:" + std::to_string(closed)},
        {"socket folder without a server",
         "host=" + conninfo_quoted(scratch_.path()) + " port=" + std::to_string(lab_.port) + " password=" + secret,
         no_server},
        {"wrong password", lab_.tcp_conninfo() + " password=" + secret, lab_tcp},
        {"no password at all", lab_.tcp_conninfo(), lab_tcp},
        // libpq quotes what it cannot read, here the password itself.
        {"broken string", "host=127.0.0.1 " + secret, ""},
        {"broken URI", "postgresql://clerk:" + secret + "%zz@127.0.0.1/register", ""},
    };
    std::string lead_en;
    for (const char* lang : {"en", "fr"}) {
        ScopedLanguage language(lang);
        // A text without values keeps its placeholders: what comes before them
        // tells one message from the other.
        const std::string connect_lead = t("err_pg_connect").substr(0, t("err_pg_connect").find("{server}"));
        // This message has no server to name, so its fixed opening runs up to the line break and
        // bracket that introduce libpq's reason.
        const std::string conninfo_lead = t("err_pg_conninfo").substr(0, t("err_pg_conninfo").find("\n("));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(lang) + ": " + c.name);
            try {
                PgConnection conn(c.conninfo);
                // This records a failure without throwing, so a connection that opens by mistake
                // does not end the remaining cases.
                ADD_FAILURE() << "connected";
            } catch (const DbError& e) {
                std::string message = e.what();
                // Looking for the first eight characters, Zq7-secr, also finds a password that was
                // quoted only in part.
                EXPECT_EQ(message.find(secret.substr(0, 8)), std::string::npos) << message;
                EXPECT_EQ(message.find(lab_.password()), std::string::npos) << message;
                if (c.server.empty()) {
                    // rfind from position 0 can match only at the very start, so this asks whether
                    // the message begins with these words.
                    EXPECT_EQ(message.rfind(conninfo_lead, 0), 0u) << message;
                } else {
                    EXPECT_EQ(message.rfind(connect_lead, 0), 0u) << message;
                    EXPECT_NE(message.find(c.server), std::string::npos) << message;
                }
                // libpq's reason follows ours.
                EXPECT_NE(message.find("\n("), std::string::npos) << message;
                // Demands some text inside the bracket. If the line break is at 40, an empty pair
                // of brackets ends the message at size 43, and 43 is not greater than 40 + 3.
                EXPECT_GT(message.size(), message.find("\n(") + 3) << message;
            }
        }
        // The English round only stores its opening; the French round compares against it, so a
        // text left untranslated fails.
        if (lead_en.empty())
            lead_en = connect_lead;
        else
            EXPECT_NE(connect_lead, lead_en) << "the same words in both languages";
    }
}

TEST_F(PgConnectTest, ALostConnectionIsToldAsSuchNamingTheServer)
{
    // Stays open across both rounds, as a session apart from the one it ends.
    PgConnection other(lab_.socket_conninfo());
    for (bool waiting : {false, true}) {
        SCOPED_TRACE(waiting ? "while waiting for a notification" : "on the next statement");
        PgConnection conn(lab_.socket_conninfo());
        conn.listen("pg_connect_lost");
        other.query("SELECT pg_terminate_backend($1)", {std::int64_t{conn.backend_pid()}});
        try {
            // Twenty seconds is only a limit. A wait that ran out would return empty instead of
            // throwing and so reach the failure below.
            if (waiting)
                conn.wait_for_notification(std::chrono::seconds(20));
            else
                conn.query("SELECT 1");
            ADD_FAILURE() << "no failure";
        } catch (const DbError& e) {
            // 08006 is the SQLSTATE for a connection failure. The server's own code for a
            // terminated session is 57P01, but callers are to see the loss under this one code in
            // both rounds.
            EXPECT_EQ(e.code(), pg_sqlstate("08006"));
            // server() must still answer after the connection is gone, since the message is
            // compared with it.
            EXPECT_NE(std::string(e.what()).find(conn.server()), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace bank_draft
