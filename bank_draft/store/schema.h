#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bank_draft {

// One column of a table of the register, as SQLite reports it.
struct ColumnSpec {
    const char* name;
    const char* type;    // the declared type, upper case
    bool primary_key;    // the table's INTEGER PRIMARY KEY
    bool later = false;  // an earlier register may lack it; the migration adds it
};

// A column that refers to another table's id.
struct ReferenceSpec {
    const char* column;
    const char* table;
    const char* on_delete;  // as SQLite spells it: "NO ACTION", "CASCADE"
};

// One table of the register: what creates it and what it must look like.
struct TableShape {
    const char* name;
    const char* create_sql;
    std::vector<ColumnSpec> columns;
    std::vector<ReferenceSpec> references;
    bool later = false;  // an earlier register may lack the whole table
    int since = 1;       // the schema version that added the table
};

// The tables of the register, in the order they are created (a table comes
// after those it refers to).
const std::vector<TableShape>& register_tables();

// The version of the register's schema this program writes, kept in the
// file's header (PRAGMA user_version). A register from before the version was
// recorded reads 0. Every version only adds (tables, columns, indexes,
// triggers), so an earlier program still opens a later file; a file of a
// later version is used as it is.
inline constexpr int SCHEMA_VERSION = 3;

// The register's own triggers, as SQLite keeps them in sqlite_schema: name
// to statement. They keep the search index in step and note the dashed dates
// an earlier program writes; a file may hold these and no other trigger.
const std::map<std::string, std::string>& register_triggers();

// The recorded version of the register open on `conn`.
class Connection;
int schema_version(Connection& conn);

// Creates the register's tables, indexes and triggers in an empty file, at
// SCHEMA_VERSION, inside the caller's transaction when it holds one.
void create_register(Connection& conn);

// Called now and then while a migration builds what it adds: `done` of
// `total` units.
using MigrationProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Creates the database at `db_path` or brings an earlier one up to date: a
// register below SCHEMA_VERSION is copied to a dated backup beside it, then
// taken through the numbered steps from its version to the current one, in
// one transaction. A register at the current version (or a later one) is not
// written to, unless an earlier program wrote dashed dates into it (which
// the register's triggers note), which are rewritten with slashes, or it
// lacks some of the register's own triggers or search tables, which are made
// again and the index built. Safe to run on every start. An existing file is
// checked before anything is written to it (every page read, unless the file
// is as this program noted it left it; see note_register_as_left): a damaged
// file, one whose tables
// do not have the register's columns and types, or one that holds views or
// triggers other than the register's own, is refused with a DbError and left
// byte for byte as it was. A register left in write-ahead-log mode becomes an
// ordinary rollback-journal file again. `progress`, when given, is called
// while the search index is built.
void init_db(const std::string& db_path, const MigrationProgress& progress = {});

// Notes beside the register at `db_path` (as `db_path`.checked) the state in
// which this program leaves it. A start that finds the file in that state,
// written by nothing else since, skips the reading of every page that looks
// for damage: at a million drafts that alone is most of a second.
void note_register_as_left(const std::string& db_path);

// The same, the dated copy before the steps taken only when `dated_copy` is
// true.
void bring_up_to_date(const std::string& path, bool dated_copy, const MigrationProgress& progress = {});

// Rewrites the dashed dates of the drafts table at `path` (see init_db),
// inside the caller's transaction when it holds one.
void rewrite_dashed_dates(Connection& conn);

}  // namespace bank_draft
