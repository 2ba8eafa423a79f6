#pragma once

#include "records/widgets/due_dates_tab.h"
#include "reports/widgets/charts_tab.h"
#include "reports/widgets/csv_export_command.h"
#include "reports/widgets/totals_table.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace bank_draft::testing {

// True while a report tab under `window` waits for its query or an export runs.
inline bool reports_busy(const QWidget* window)
{
    for (const auto* table : window->findChildren<TotalsTable*>())
        if (table->loading())
            return true;
    for (const auto* charts : window->findChildren<ChartsTab*>())
        if (charts->loading())
            return true;
    for (const auto* due : window->findChildren<DueDatesTab*>())
        if (due->loading())
            return true;
    for (const auto* export_command : window->findChildren<CsvExportCommand*>())
        if (export_command->running())
            return true;
    return false;
}

// Lets the event loop run until the reports' work off the GUI thread has
// been shown (their queries and the export end on a worker): what a test
// then reads is what the user sees once the loading line is gone.
inline bool wait_for_reports(const QWidget* window, int timeout_ms = 10000)
{
    const bool done = QTest::qWaitFor([window] { return !reports_busy(window); }, timeout_ms);
    QApplication::processEvents();
    return done;
}

}  // namespace bank_draft::testing
