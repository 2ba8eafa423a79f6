#pragma once

#include "reports/totals.h"

#include <QTableView>

#include <string>
#include <vector>

class QCheckBox;

namespace bank_draft {

class LatestRequest;
class LoadingNote;
class TotalsModel;

// One read-only totals tab: a table with headings and striped rows, one
// selected row at a time, a vertical scroll bar only. Each fill replaces
// every row.
class TotalsTable : public QTableView {
    Q_OBJECT
public:
    explicit TotalsTable(TotalsKind kind, QWidget* parent = nullptr);

    TotalsKind kind() const { return kind_; }
    // Starts the query of its kind over the drafts the shared choice keeps,
    // off the GUI thread, and shows the result when it comes; a newer load
    // replaces one still running. Meanwhile the table shows a loading line
    // over the rows it had. A failed query leaves the rows as they were and
    // is told in an error box.
    void load();
    // A load started and not yet shown.
    bool loading() const;
    // Headings in the current language.
    void relabel();
    // The tab's page: the choice to leave cancelled drafts out, above the table.
    QWidget* make_page();

signals:
    // After each load: the drafts left out for an amount that is not a number.
    void left_out(qint64 n);
    // A load's result is shown.
    void loaded();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Shares the table's width among the columns in proportion to their set widths.
    void spread_columns();

    void set_widths();

    TotalsKind kind_;
    TotalsModel* model_;
    QCheckBox* without_cancelled_ = nullptr;
    LatestRequest* request_;
    LoadingNote* loading_;
};

}  // namespace bank_draft
