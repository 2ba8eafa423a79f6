#pragma once

#include "printing/print_run.h"

#include <QDialog>

#include <cstddef>
#include <string>
#include <vector>

class QPushButton;
class QTableWidget;

namespace bank_draft {

// What became of every bill of a print run, one row each, and the user's
// word on the sheets: all good, or the spoiled ones ticked and printed again.
// A bill that did not print comes ticked already. Closing it says nothing.
class RunOutcomeWindow : public QDialog {
    Q_OBJECT
public:
    RunOutcomeWindow(const std::string& printer, const RunResult& result, QWidget* parent);

    // The rows ticked, by their place in the run.
    std::vector<std::size_t> ticked() const;
    void set_ticked(std::size_t row, bool on);

signals:
    // Every printed sheet came out right.
    void all_good();
    // The ticked bills are to be printed again; the receiver closes the
    // window once the reprint has started.
    void reprint();

private:
    void update_buttons();

    QTableWidget* table_;
    QPushButton* all_good_;
    QPushButton* reprint_;
};

// A bill's outcome in the user's words.
std::string sheet_outcome_text(const SheetOutcome& sheet);

}  // namespace bank_draft
