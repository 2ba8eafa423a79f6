#pragma once

#include "printing/cups/queue_paper.h"
#include "printing/print_platform.h"

#include <string>

namespace bank_draft {

// Adds `paper` to the queue `printer` whose papers are `papers`. A queue's
// named papers come from its PPD: the paper goes in by handing the scheduler
// a copy of that PPD with the paper in it, as `lpadmin -P` does, which takes
// an administrator. A paper of that size already there is reported as such;
// a queue without custom sizes in range, or without a PPD, cannot take one.
PaperAdded add_queue_paper(const std::string& printer, const QueuePapers& papers, const PaperSpec& paper);

}  // namespace bank_draft
