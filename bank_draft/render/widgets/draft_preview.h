#pragma once

#include <QDialog>

#include <optional>
#include <string>

class QWidget;

namespace bank_draft {

class Composer;
class PreviewCanvas;
struct DraftView;

// The draft dialog's preview: a fixed, modal window showing the bill at 3.5
// times its size over the scan of the blank form, or the failure in red.
class DraftPreview : public QDialog {
    Q_OBJECT
public:
    // `own_layout`: the drawer's own layout file, if it has one.
    DraftPreview(QWidget* parent, const DraftView& record, Composer& composer,
                 const std::optional<std::string>& own_layout = std::nullopt);
    PreviewCanvas* canvas() const { return canvas_; }

private:
    void render(const DraftView& record, Composer& composer, const std::optional<std::string>& own_layout);
    PreviewCanvas* canvas_;
};

// Opens the modal preview window over `parent` for `record` (the draft
// dialog's values) and returns when the user has closed it.
void show_draft_preview(QWidget* parent, const DraftView& record, Composer& composer,
                        const std::optional<std::string>& own_layout = std::nullopt);

}  // namespace bank_draft
