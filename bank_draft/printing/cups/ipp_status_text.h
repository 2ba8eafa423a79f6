#pragma once

#include "printing/print_platform.h"

namespace bank_draft {

// An IPP status, as the CUPS scheduler answers, with its cause in words.
PrintFailure ipp_failure(long status);

// The last status of a CUPS call on this thread, in words.
PrintFailure last_ipp_failure();

// Why a queue cannot be used: its server out of reach, or no such queue
// (the scheduler's own answer says "not found" for both).
PrintFailure queue_failure();

}  // namespace bank_draft
