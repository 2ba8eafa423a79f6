#pragma once

#include "reports/totals.h"

#include <QAbstractTableModel>

#include <string>
#include <vector>

namespace bank_draft {

// The rows of a totals table as texts, with the column alignments, the left-
// aligned headings and the row stripes.
class TotalsModel : public QAbstractTableModel {
public:
    TotalsModel(std::vector<TotalsColumn> columns, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const std::vector<TotalsColumn>& columns() const { return columns_; }
    void set_rows(std::vector<std::vector<std::string>> rows);
    void relabel();

private:
    std::vector<TotalsColumn> columns_;
    std::vector<std::vector<QString>> rows_;
};

}  // namespace bank_draft
