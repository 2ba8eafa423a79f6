#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bank_draft::testing {

// The private PostgreSQL server that tests/support/pg_lab.sh started for this
// build tree, as its lab.env describes it; ctest passes the folder in
// VELMORA_PG_LAB_DIR.
struct PgLab {
    std::string socket_dir;
    std::string host;
    int port = 0;
    std::string user;
    std::string dbname;
    std::string superuser;
    std::string password_file;

    // The password of both roles, which the lab chose at its start.
    std::string password() const;
    // Connection strings that hold no password: through the socket, where
    // the login is trusted, and through the loopback port, where it is not.
    std::string socket_conninfo() const;
    std::string tcp_conninfo() const;
};

// The lab of this run, read once; throws when there is none.
const PgLab& pg_lab();

// A postgresql:// URI for `dbname` on the lab, through its socket, as the clerk.
std::string pg_lab_register_url(const std::string& dbname);

// `value` quoted for a libpq connection string.
std::string conninfo_quoted(std::string_view value);

// A database of the test's own on the lab, owned by the clerk and dropped
// with the object: tests of other processes share the lab's register
// database, and a test of the register's schema needs one that is empty.
// `options` follow CREATE DATABASE (ENCODING ... TEMPLATE template0, say).
class PgScratchDatabase {
public:
    explicit PgScratchDatabase(const std::string& options = {});
    ~PgScratchDatabase();
    PgScratchDatabase(const PgScratchDatabase&) = delete;
    PgScratchDatabase& operator=(const PgScratchDatabase&) = delete;

    const std::string& name() const { return name_; }
    // Through the lab's socket, as the clerk.
    std::string conninfo() const;
    // The same as a postgresql:// URI: what names a register on a server.
    std::string register_url() const;

private:
    std::string name_;
};

// A schema of the test's own in the lab's register database, dropped with
// the object: far cheaper than a database for each test, and the register's
// objects are made in the schema a connection's search path names first.
class PgScratchSchema {
public:
    PgScratchSchema();
    ~PgScratchSchema();
    PgScratchSchema(const PgScratchSchema&) = delete;
    PgScratchSchema& operator=(const PgScratchSchema&) = delete;

    const std::string& name() const { return name_; }
    // A postgresql:// URI whose connections work in this schema.
    std::string register_url() const;

private:
    std::string name_;
};

// Unsets every PG* variable for the scope, so that libpq sees only what a test
// passes, and points the password and service files at nothing (a developer's
// own ~/.pgpass stays out of it); all restored at the end.
class CleanPgEnvironment {
public:
    CleanPgEnvironment();
    ~CleanPgEnvironment();
    CleanPgEnvironment(const CleanPgEnvironment&) = delete;
    CleanPgEnvironment& operator=(const CleanPgEnvironment&) = delete;

private:
    std::vector<std::pair<std::string, std::string>> saved_;
};

}  // namespace bank_draft::testing
