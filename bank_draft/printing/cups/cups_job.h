#pragma once

#include "printing/cups/queue_paper.h"
#include "printing/print_platform.h"

#include <string>

namespace bank_draft {

// Sends `pdf` (one page) to `printer` as job `title` on `paper`, then waits
// until the scheduler tells the job printed, ended without printing
// (cancelled: a queue takes any media and cancels a job it cannot print), or
// held back for a reason it tells; at most 30 s, then pending.
PrintResult send_pdf_job(const std::string& printer, const QueuePaper& paper, const std::string& title,
                         const std::string& pdf);

}  // namespace bank_draft
