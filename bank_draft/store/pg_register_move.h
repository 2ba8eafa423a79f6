#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bank_draft {

class PgConnection;

// Called now and then while a register is moved: `done` of `total` rows.
using MoveProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// What a move copied: each table of the register and its rows, in order.
struct MovedRegister {
    std::vector<std::pair<std::string, std::int64_t>> rows;
};

// Places where a test makes a move fail as a server or a bug would.
struct PgMoveHooks {
    // Given the server once every row is copied, before the copy is checked.
    std::function<void(PgConnection&)> before_check;
};

// Copies the register file at `sqlite_path` into the register on `server`:
// every row of every table, ids kept, each identity set to go on past the
// highest id the file used. The file is opened read-only, checked as a file
// from outside is (every page read, its tables of the register's shape), and
// read in one read transaction, so a clerk's save in progress is wholly in
// the copy or not at all; it is never written to. The server's schema is
// created or brought up to date first (see bring_pg_schema_up_to_date); the
// rows go in one transaction, refused when the server's register holds any
// row, and before it commits the count of every table and the sums of its
// numbers (and the lengths of its texts) are compared with the file's. Any
// failure rolls it back, leaving the server's register empty, and throws a
// DbError saying why: a file that is not a sound register, a value its
// server column cannot keep (a text in a number column), a row the server's
// constraints refuse (a draft naming a payee that is gone), a copy that does
// not agree. A date the file holds with dashes is written with slashes, as
// opening the file would. `progress` is called every few thousand rows.
MovedRegister move_register_to_server(const std::string& sqlite_path, PgConnection& server,
                                      const MoveProgress& progress = {}, const PgMoveHooks& hooks = {});

// Puts the register file at `source` in place of the register on `server`,
// in one transaction: the server's tables are emptied, the file's rows
// copied and checked as a move copies and checks them, then committed; any
// failure rolls it all back, leaving the server's register as it was. When
// `replace` is false a server register holding any row is refused (the
// clerk has not agreed to lose it). Every restored row of a table that
// counts saves (row_version) gets a version beyond any that table held, and
// each identity goes on past the highest id the file or the replaced
// register gave: a clerk's window still open on a replaced row is then told
// its row changed or went, and never writes over the restored one.
MovedRegister restore_server_register_from(const std::string& source, PgConnection& server, bool replace,
                                           const MoveProgress& progress = {}, const PgMoveHooks& hooks = {});

// What the register on a server holds, asked before a restore replaces it
// (its schema is brought up to date first).
struct PgRegisterFill {
    std::int64_t drafts = 0;
    bool empty = true;  // no row in any of the register's tables
};
PgRegisterFill pg_register_fill(PgConnection& server);

}  // namespace bank_draft
