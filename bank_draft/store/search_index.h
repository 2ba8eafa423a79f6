#pragma once

#include "store/database.h"
#include "store/value.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bank_draft {

class Connection;

// A text as search compares it: ICU's full case folding, then the accents and
// other nonspacing marks (Arabic short vowels among them) removed from its
// decomposed form, recomposed; so that "societe" finds "Société" and
// "SOCIÉTÉ". '%' and '_' are left as they are.
std::string fold_for_search(std::string_view text);

// Called now and then while the whole index is built: `done` of `total`
// units, `total` never 0. Between two calls one statement may run for
// seconds at a million drafts (a table's index made from its texts).
using SearchBuildProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Creates the index's tables and the triggers that keep it in step (those
// that are missing), inside the caller's transaction when it holds one. The
// triggers use built-in SQL only, so that any writer (an earlier program, a
// plain sqlite3 connection) fires them: they list the drafts, payees and
// drawers written, and refresh_search_index indexes what they listed.
void create_search_index(Connection& conn);

// Folds and indexes every draft afresh, and empties the list of writes to
// catch up with. Inside the caller's transaction when it holds one.
void build_search_index(Connection& conn, const SearchBuildProgress& progress = {});

// The names of the index's tables (its triggers are among
// register_triggers()).
const std::vector<std::string>& search_index_tables();

// Brings the search index in step with every draft, payee and drawer written
// since it last was, by this program or any other writer: the register's own
// triggers list what changed, and this folds and indexes it, in one
// transaction of its own. With nothing listed it is one read. Run on a
// connection that may write and holds no transaction, before the queries
// below.
void refresh_search_index(Connection& conn);

// The drafts a search matches, as one SELECT that yields their ids (in no
// particular order), for `WHERE d.id IN (...)`. Its parameters are ?1 to ?N,
// given in `params` in that order; a caller's own come after them.
struct SearchQuery {
    std::string sql;
    std::vector<Value> params;
};

// `search` is the user's text, trimmed and not empty. A draft matches when
// its serial, invoice number or due date, or the name of its payee, or the
// bank or name of its drawer, holds the text: each test is a LIKE on the
// folded texts, so '%' and '_' keep their LIKE meaning; a null, or a payee or
// drawer that is gone, matches nothing. A text with three characters in a
// row other than '%' and '_' is looked up in the index (a longer run by its
// last six), each draft found tested with the whole pattern; a shorter one
// reads every draft's folded texts.
// On a server (`dialect` postgres) every test reads the folded texts of
// search_texts, kept by the server's own triggers and refresh_search_index.
SearchQuery draft_search_query(std::string_view search, Dialect dialect = Dialect::sqlite);

// The same drafts as one SELECT of their ids newest first, whose first rows
// come before the whole match is known, for the list's first screen.
SearchQuery draft_search_newest_first(std::string_view search, Dialect dialect = Dialect::sqlite);

// The statements that give a register on a server its search index: the
// tables search_texts and search_pending, and triggers in plain PL/pgSQL
// that list in search_pending the drafts, payees and drawers any writer
// changes. The index starts empty, with a note that it wants building,
// which the first refresh_search_index does.
const std::vector<std::string>& server_search_index_sql();

// The tables server_search_index_sql makes; none of them is the register's.
const std::vector<std::string>& server_search_index_tables();

}  // namespace bank_draft
