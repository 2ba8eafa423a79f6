#pragma once

#include <QDialog>

class QWidget;

namespace bank_draft {

class Composer;
class PreviewCanvas;
struct BillLayout;
struct DraftView;

// The draft dialog's preview: a fixed, modal window showing the bill at 3.5
// times its size over the scan of the blank form, or the failure in red.
class DraftPreview : public QDialog {
    Q_OBJECT
public:
    // `layout`: the drawer's own layout or the program's (Composer::layout_of_drawer).
    DraftPreview(QWidget* parent, const DraftView& record, const BillLayout& layout, Composer& composer);
    PreviewCanvas* canvas() const { return canvas_; }

private:
    void render(const DraftView& record, const BillLayout& layout, Composer& composer);
    PreviewCanvas* canvas_;
};

// Opens the modal preview window over `parent` for `record` (the draft
// dialog's values) and returns when the user has closed it.
void show_draft_preview(QWidget* parent, const DraftView& record, const BillLayout& layout, Composer& composer);

}  // namespace bank_draft
