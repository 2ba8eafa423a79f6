#pragma once

#include "reports/totals.h"

#include <QTableView>

#include <string>
#include <vector>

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
    // Runs the query of its kind and shows the result; a failed query
    // leaves the rows as they were.
    void load();
    // Headings in the current language.
    void relabel();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Shares the table's width among the columns in proportion to their set widths.
    void spread_columns();

    TotalsKind kind_;
    TotalsModel* model_;
};

}  // namespace bank_draft
