#pragma once

#include <QLabel>

namespace bank_draft {

// The short "loading" line a view shows, centred over itself, while its
// query runs off the GUI thread; what it showed before stays beneath until
// the result replaces it.
class LoadingNote : public QLabel {
public:
    // A child of `over`, named `name`, hidden until shown.
    LoadingNote(QWidget* over, const QString& name);

    void set_loading(bool loading);
    // The text in the current language.
    void relabel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
};

}  // namespace bank_draft
