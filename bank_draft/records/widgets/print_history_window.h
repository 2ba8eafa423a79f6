#pragma once

#include "store/sheet_history.h"

#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace bank_draft {

// The print history of one draft, or of every sheet, newest first: when each
// sheet was sent, the serial it had, the printer, the paper, what became of
// it and why a failed one failed. A printed sheet can be marked good or
// spoiled here. Modal over the whole program, deleted when closed.
class PrintHistoryWindow : public QWidget {
    Q_OBJECT
public:
    // `draft_id` none: every sheet of the register; `caption` names the draft.
    PrintHistoryWindow(QWidget* parent, std::optional<std::int64_t> draft_id, const std::string& caption);

    // Reads the sheets again; throws Error when the register cannot be read.
    void load();
    std::optional<std::int64_t> draft_id() const { return draft_id_; }
    QTableWidget* table() const { return table_; }
    // The sheet of the selected row, if any.
    const SheetEntry* selected_sheet() const;
    void mark(SheetState judged);

signals:
    // A sheet was judged: what the list marks may have changed.
    void judged();
    // The user asked for these sheets as a CSV file.
    void export_requested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void update_buttons();

    std::optional<std::int64_t> draft_id_;
    std::vector<SheetEntry> sheets_;
    QTableWidget* table_ = nullptr;
    QLabel* empty_ = nullptr;
    QPushButton* good_ = nullptr;
    QPushButton* spoiled_ = nullptr;
};

}  // namespace bank_draft
