#pragma once

#include "printing/print_run.h"
#include "render/bill_layout.h"

#include <string>

namespace bank_draft {

// The bill of a run's draft as the register holds it when its turn comes:
// read, checked as a single print is, and composed without background.
// Throws Error with the reason when the draft is gone or its bill would come
// out wrong.
ComposedBill compose_run_bill(const std::string& db_path, const LayoutInUse& in_use, const RunBill& bill);

}  // namespace bank_draft
