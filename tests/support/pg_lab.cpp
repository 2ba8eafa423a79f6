/*
 * Reads the test server's details from lab.env once and builds the connection strings that reach
 * it. Scratch databases and schemas are made in constructors and dropped in destructors, each time
 * over a connection opened just for that; databases go through the superuser's login, schemas
 * through the ordinary user's. Both need pg_lab(), so making either throws when no lab is found.
 * The environment guard stands apart: it hides PG* variables until it is destroyed.
 */
#include "support/pg_lab.h"

#include "store/pg_connection.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>

extern char** environ;

namespace bank_draft::testing {
namespace {

PgLab read_pg_lab()
{
    const char* dir = std::getenv("VELMORA_PG_LAB_DIR");
#ifdef VELMORA_PG_LAB_BUILD_DIR
    // An empty variable counts as unset, so the folder compiled in takes over.
    if (!dir || !*dir)
        dir = VELMORA_PG_LAB_BUILD_DIR;
#endif
    if (!dir || !*dir)
        throw std::runtime_error(
            "VELMORA_PG_LAB_DIR is not set: run these tests through ctest, or start "
            "'bash tests/support/pg_lab.sh start DIR' and set VELMORA_PG_LAB_DIR=DIR");
    std::ifstream in(std::string(dir) + "/lab.env");
    if (!in)
        throw std::runtime_error(std::string("no PostgreSQL lab is running in ") + dir);
    std::map<std::string, std::string> v;
    for (std::string line; std::getline(in, line);) {
        // Splits at the first '=', so a value may hold more of them; a line without one is
        // skipped, and a repeated key keeps its last value.
        auto eq = line.find('=');
        if (eq != std::string::npos)
            v[line.substr(0, eq)] = line.substr(eq + 1);
    }
    PgLab lab;
    lab.socket_dir = v["socket_dir"];
    lab.host = v["host"];
    // A missing key reads as an empty string, which the text fields accept but std::stoi rejects
    // by throwing.
    lab.port = std::stoi(v["port"]);
    lab.user = v["user"];
    lab.dbname = v["dbname"];
    lab.superuser = v["superuser"];
    lab.password_file = v["password_file"];
    return lab;
}

}  // namespace

std::string PgLab::password() const
{
    std::ifstream in(password_file);
    std::string pw;
    std::getline(in, pw);
    return pw;
}

std::string PgLab::socket_conninfo() const
{
    return "host=" + conninfo_quoted(socket_dir) + " port=" + std::to_string(port) + " user=" + user +
           " dbname=" + dbname;
}

std::string PgLab::tcp_conninfo() const
{
    return "host=" + host + " port=" + std::to_string(port) + " user=" + user + " dbname=" + dbname;
}

const PgLab& pg_lab()
{
    // If reading throws, the static stays uninitialised and the next call tries again.
    static const PgLab lab = read_pg_lab();
    return lab;
}

std::string conninfo_quoted(std::string_view value)
{
    // Quotes and backslashes get a backslash in front: it's becomes 'it\'s'.
    std::string out = "'";
    for (char c : value) {
        if (c == '\'' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "'";
}

namespace {

// The lab's superuser, trusted on the socket, in the database every cluster has.
std::string pg_lab_admin_conninfo()
{
    const PgLab& lab = pg_lab();
    return "host=" + conninfo_quoted(lab.socket_dir) + " port=" + std::to_string(lab.port) + " user=" + lab.superuser +
           " dbname=postgres";
}

}  // namespace

PgScratchDatabase::PgScratchDatabase(const std::string& options)
{
    static int made = 0;
    // The process id keeps concurrent test processes apart, the counter the objects within one:
    // scratch_4711_1, then scratch_4711_2.
    name_ = "scratch_" + std::to_string(getpid()) + "_" + std::to_string(++made);
    PgConnection admin(pg_lab_admin_conninfo());
    // Process ids come round again, so a leftover of the same name is dropped first.
    admin.execute("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    admin.execute("CREATE DATABASE " + name_ + " OWNER " + pg_lab().user + (options.empty() ? "" : " " + options));
}

PgScratchDatabase::~PgScratchDatabase()
{
    // An exception leaving a destructor would end the program, so a failed drop leaves the
    // database behind.
    try {
        PgConnection admin(pg_lab_admin_conninfo());
        // FORCE ends sessions still open on the database, which would otherwise block the drop.
        admin.execute("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (const std::exception&) {
    }
}

std::string PgScratchDatabase::conninfo() const
{
    const PgLab& lab = pg_lab();
    return "host=" + conninfo_quoted(lab.socket_dir) + " port=" + std::to_string(lab.port) + " user=" + lab.user +
           " dbname=" + name_;
}

std::string PgScratchDatabase::register_url() const { return pg_lab_register_url(name_); }

std::string pg_lab_register_url(const std::string& dbname)
{
    const PgLab& lab = pg_lab();
    std::string host;
    // The folder travels as a query parameter, percent-encoded: /tmp/lab becomes %2Ftmp%2Flab. As
    // unsigned char, bytes above 127 stay valid for std::isalnum and fit two hex digits.
    for (unsigned char c : lab.socket_dir) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
            host += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            host += hex;
        }
    }
    return "postgresql://" + lab.user + "@/" + dbname + "?host=" + host + "&port=" + std::to_string(lab.port);
}

PgScratchSchema::PgScratchSchema()
{
    static int made = 0;
    name_ = "scratch_" + std::to_string(getpid()) + "_" + std::to_string(++made);
    PgConnection clerk(pg_lab().socket_conninfo());
    clerk.execute("DROP SCHEMA IF EXISTS " + name_ + " CASCADE");
    clerk.execute("CREATE SCHEMA " + name_);
}

PgScratchSchema::~PgScratchSchema()
{
    try {
        PgConnection clerk(pg_lab().socket_conninfo());
        clerk.execute("DROP SCHEMA IF EXISTS " + name_ + " CASCADE");
    } catch (const std::exception&) {
    }
}

// The base URI already has a query, so the options join with &; %3D and %2C decode to an equals
// sign and a comma.
std::string PgScratchSchema::register_url() const
{
    // Extensions live in public; the register's objects in the schema.
    return pg_lab_register_url(pg_lab().dbname) + "&options=-csearch_path%3D" + name_ + "%2Cpublic";
}

CleanPgEnvironment::CleanPgEnvironment()
{
    std::vector<std::string> names;
    // Names are collected first because unsetenv changes the array this loop walks.
    for (char** e = environ; *e; ++e) {
        std::string_view entry(*e);
        auto eq = entry.find('=');
        if (entry.starts_with("PG") && eq != std::string_view::npos) {
            names.emplace_back(entry.substr(0, eq));
            saved_.emplace_back(names.back(), std::string(entry.substr(eq + 1)));
        }
    }
    for (const auto& n : names)
        unsetenv(n.c_str());
    setenv("PGPASSFILE", "/nonexistent/velmora-test/pgpass", 1);
    setenv("PGSERVICEFILE", "/nonexistent/velmora-test/pg_service.conf", 1);
    setenv("PGSYSCONFDIR", "/nonexistent/velmora-test", 1);
}

CleanPgEnvironment::~CleanPgEnvironment()
{
    // Removed before the saved values return, so that one which was not set earlier ends up unset
    // again.
    for (const char* n : {"PGPASSFILE", "PGSERVICEFILE", "PGSYSCONFDIR"})
        unsetenv(n);
    for (const auto& [name, value] : saved_)
        setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace bank_draft::testing
