#pragma once

#include "app_paths.h"
#include "reports/report_parts.h"

#include <QThread>

#include <algorithm>
#include <string>

namespace bank_draft {

// Where a tab's report reads from on its worker: the register in use, over
// a few threads of its own (more would only contend for the same file).
// Made on the GUI thread, which alone reads the paths, and copied into the
// work.
struct TabSource {
    std::string db_path = DB_PATH;
    int threads = std::clamp(QThread::idealThreadCount(), 1, 4);

    ReportSource with(QueryCancel& cancel) const { return ReportSource{db_path, threads, &cancel}; }
};

}  // namespace bank_draft
