#pragma once

#include "reports/totals.h"

#include <QAbstractTableModel>

#include <string>
#include <vector>

namespace bank_draft {

// The rows of a totals table, their texts made when the view asks for them,
// with the column alignments, the left-aligned headings and the row stripes.
class TotalsModel : public QAbstractTableModel {
public:
    explicit TotalsModel(TotalsKind kind, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const std::vector<TotalsColumn>& columns() const { return columns_; }
    // The rows, with a currency column when they are kept apart by currency.
    void set_rows(std::vector<TotalsRow> rows);
    void relabel();

private:
    TotalsKind kind_;
    std::vector<TotalsColumn> columns_;
    std::vector<TotalsRow> rows_;
    bool by_currency_ = false;
};

}  // namespace bank_draft
