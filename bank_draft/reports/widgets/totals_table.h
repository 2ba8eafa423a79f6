#pragma once

#include "reports/totals.h"

#include <QTableView>

#include <string>
#include <vector>

class QCheckBox;

namespace bank_draft {

class TotalsModel;

// One read-only totals tab: a table with headings and striped rows, one
// selected row at a time, a vertical scroll bar only. Each fill replaces
// every row.
class TotalsTable : public QTableView {
    Q_OBJECT
public:
    explicit TotalsTable(TotalsKind kind, QWidget* parent = nullptr);

    TotalsKind kind() const { return kind_; }
    // Runs the query of its kind over the drafts the shared choice keeps
    // and shows the result; a failed query leaves the rows as they were.
    void load();
    // Headings in the current language.
    void relabel();
    // The tab's page: the choice to leave cancelled drafts out, above the table.
    QWidget* make_page();

signals:
    // After each load: the drafts left out for an amount that is not a number.
    void left_out(qint64 n);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Shares the table's width among the columns in proportion to their set widths.
    void spread_columns();

    void set_widths();

    TotalsKind kind_;
    TotalsModel* model_;
    QCheckBox* without_cancelled_ = nullptr;
};

}  // namespace bank_draft
