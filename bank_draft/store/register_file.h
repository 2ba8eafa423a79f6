#pragma once

#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace bank_draft {

struct CloseRegisterFile {
    void operator()(sqlite3* db) const;
};
// A raw connection to a register file, closed on destruction.
using RegisterFile = std::unique_ptr<sqlite3, CloseRegisterFile>;

// Opens a register file that may come from anywhere, never creating it. Its
// triggers, views and schema functions are switched off on this connection,
// so reading it runs nothing the file defines. Opening for writing lets
// SQLite roll back a journal a crash left, which puts the file back in its
// last committed state. Throws DbError.
RegisterFile open_register_file(const std::string& path, bool read_only);

// Throws DbError when the file fails SQLite's check, naming the first few
// problems and how many there are. `quick` skips the comparison of indexes
// with their tables, for the check at every start.
void check_integrity(sqlite3* db, bool quick);

// True when the file holds no table at all: a new or empty file.
bool holds_no_table(sqlite3* db);

// Throws DbError naming the first table of the register that is missing, is
// not an ordinary table, or whose columns, declared types, primary key or
// references differ from the register's. With `earlier`, the columns and
// tables a later version added may be absent, but not a table the file's
// recorded version has (the print history from version 2).
void check_tables(sqlite3* db, bool earlier);

// The names of the triggers and views the file holds other than the
// register's own triggers (register_triggers(), same name, table and
// statement): the program makes no view and no other trigger, and one of its
// own changed is no longer its own.
std::vector<std::string> triggers_and_views(sqlite3* db);

// Copies the database of `from` into the existing empty file `to` through
// SQLite's backup, from one consistent state of `from`, which must not be in
// a write transaction. The copy is an ordinary rollback-journal file
// whatever the journal mode of `from`. Throws DbError.
void copy_register(sqlite3* from, const std::string& to);

// What any write to the register file at `path` changes: its size, the time
// of its last change, and SQLite's change counter and page count from its
// header. Empty when it cannot be told: no file, or a write-ahead log or a
// journal beside it, which a connection would read into it.
std::string register_file_state(const std::string& path);

// Runs one statement without parameters or rows on a raw connection.
void run_sql(sqlite3* db, const char* sql);

}  // namespace bank_draft
