#pragma once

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
};

// The tables of the register, in the order they are created (a table comes
// after those it refers to).
const std::vector<TableShape>& register_tables();

// Creates the database at DB_PATH or brings an earlier one up to date: the
// draft columns it lacks are added after a dated backup copy of the file, and
// dashed dates are rewritten with slashes. Safe to run on every start. An
// existing file is checked before anything is written to it: a damaged file,
// one whose tables do not have the register's columns and types, or one that
// holds triggers or views, is refused with a DbError and left byte for byte
// as it was. A register left in write-ahead-log mode becomes an ordinary
// rollback-journal file again.
void init_db();

// The same for the database at `path`; the dated copy before a column is
// added is taken only when `dated_copy` is true.
void bring_up_to_date(const std::string& path, bool dated_copy);

// Rewrites the dashed dates of the drafts table at `path` (see init_db),
// inside the caller's transaction when it holds one.
class Connection;
void rewrite_dashed_dates(Connection& conn);

}  // namespace bank_draft
