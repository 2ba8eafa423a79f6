#include "search_index.h"

namespace bank_draft {

// Interim: the plain scan of every draft, unfolded, until the index exists.
std::string fold_for_search(std::string_view text) { return std::string(text); }

// Interim: nothing to bring in step until the index exists.
void refresh_search_index(Connection&) {}

namespace {

constexpr const char* kInterimScan ="SELECT d.id FROM drafts d "
            "WHERE d.payee_id IN (SELECT p.id FROM payees p WHERE p.payee_name LIKE ?1) "
            "OR d.serial LIKE ?1 "
            "OR d.drawer_id IN (SELECT dr.id FROM drawers dr WHERE dr.bank_name LIKE ?1 OR dr.drawer_name LIKE ?1) "
            "OR d.invoice_number LIKE ?1 OR d.due_date LIKE ?1";

}  // namespace

SearchQuery draft_search_query(std::string_view search)
{
    return {kInterimScan, {std::string("%") + std::string(search) + "%"}};
}

SearchQuery draft_search_newest_first(std::string_view search)
{
    return {std::string(kInterimScan) + " ORDER BY d.id DESC", {std::string("%") + std::string(search) + "%"}};
}

}  // namespace bank_draft
