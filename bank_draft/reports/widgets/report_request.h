#pragma once

#include "app_paths.h"
#include "reports/report_parts.h"

#include <QThread>

#include <algorithm>

namespace bank_draft {

// Where a tab's report reads from on its worker: the register in use, over
// a few threads of its own (more would only contend for the same file).
inline ReportSource report_source(QueryCancel& cancel)
{
    return ReportSource{DB_PATH, std::clamp(QThread::idealThreadCount(), 1, 4), &cancel};
}

}  // namespace bank_draft
