#pragma once

#include "store/value.h"

#include <string>
#include <string_view>
#include <vector>

namespace bank_draft {

class Connection;

// A text as search compares it: case folded, accents and Arabic short vowels
// removed, so that "societe" finds "Société" and "SOCIÉTÉ".
std::string fold_for_search(std::string_view text);

// Brings the search index in step with every draft, payee and drawer written
// since it last was, by this program or any other writer: the register's own
// triggers list what changed, and this folds and indexes it. Run on a
// connection that may write, before the queries below.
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
// folded texts, so '%' and '_' keep their LIKE meaning.
SearchQuery draft_search_query(std::string_view search);

// The same drafts as one SELECT of their ids newest first, whose first rows
// come before the whole match is known: for the searches an index cannot
// narrow (one or two characters), whose first screen must show at once.
SearchQuery draft_search_newest_first(std::string_view search);

}  // namespace bank_draft
