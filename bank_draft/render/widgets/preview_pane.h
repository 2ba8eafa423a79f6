#pragma once

#include <QFrame>
#include <QImage>

#include <cstdint>
#include <optional>

namespace bank_draft {

class Composer;
class PreviewCanvas;

// The main window's preview pane: a frame below the notebook holding the
// canvas with its two scroll bars. Hidden at first; while shown, it renders
// the draft it is given over the scan of the blank form. It keeps the last
// good picture and centres it again when the canvas changes width.
class PreviewPane : public QFrame {
    Q_OBJECT
public:
    explicit PreviewPane(Composer& composer, QWidget* parent = nullptr);

    // Hides a shown pane; shows a hidden one with `selected`, or else with
    // the draft it showed last.
    void toggle(std::optional<std::int64_t> selected);
    // A draft selected in the list: rendered at once while the pane is shown.
    void select_draft(std::int64_t id);
    // Renders the draft `id`; a draft that no longer exists leaves the canvas
    // empty, a failed composition is written in red where the bill would be.
    void show_draft(std::int64_t id);
    // The draft shown may have changed (saved, deleted, another language):
    // a shown pane renders it again.
    void refresh();

    std::optional<std::int64_t> draft_id() const { return draft_id_; }
    PreviewCanvas* canvas() const { return canvas_; }

private:
    void recentre(int canvas_width);

    Composer& composer_;
    PreviewCanvas* canvas_;
    std::optional<std::int64_t> draft_id_;
    QImage held_;             // the last good render
    QString held_problems_;  // what it cannot show, in red over it
};

}  // namespace bank_draft
