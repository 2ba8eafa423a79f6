/*
 * Reads a run's draft afresh, refuses it for a single print's reasons, and returns the composed
 * bill with its layout file's path and hash.
 */
#include "printing/run_bill.h"

#include "errors.h"
#include "printing/print_refusal.h"
#include "render/bill.h"
#include "render/bill_composer.h"
#include "store/database.h"
#include "store/file_hash.h"
#include "translations.h"

#include <optional>

namespace bank_draft {

ComposedBill compose_run_bill(const std::string& db_path, const LayoutInUse& in_use, const RunBill& b)
{
    // Filled in the inner block, so the connection is closed before composing starts.
    std::optional<Bill> bill;
    {
        Connection conn(db_path);
        bill = resolve_bill(conn, b.draft_id, in_use);
    }
    if (!bill)
        throw Error(t("err_not_found"));
    if (const auto refusal = bill_print_refusal(bill->record, bill->layout))
        throw Error(*refusal);
    // A layout without a path gives an empty path and hash.
    const bool file = bill->layout.layout.has_value() && !bill->layout.path.empty();
    return ComposedBill{compose_bill(bill->record, bill->layout, false), file ? bill->layout.path : std::string(),
                        file ? layout_file_hash(bill->layout.path) : std::string()};
}

}  // namespace bank_draft
