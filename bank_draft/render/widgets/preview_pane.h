#pragma once

#include <QFrame>

namespace bank_draft {

class PreviewCanvas;

// The main window's preview pane: a frame below the notebook holding the
// canvas with its two scroll bars. It only draws what the controller gives it.
class PreviewPane : public QFrame {
    Q_OBJECT
public:
    explicit PreviewPane(QWidget* parent = nullptr);
    PreviewCanvas* canvas() const { return canvas_; }

private:
    PreviewCanvas* canvas_;
};

}  // namespace bank_draft
