/*
 * Keeps a label placed over its parent view, working out its position again when the parent is
 * resized, when the text changes and just before it is shown.
 */
#include "loading_note.h"

#include "translations.h"
#include "widgets/qt_text.h"

#include <QEvent>

namespace bank_draft {

LoadingNote::LoadingNote(QWidget* over, const QString& name) : QLabel(over)
{
    setObjectName(name);
    setAlignment(Qt::AlignCenter);
    setMargin(8);
    setAutoFillBackground(true);
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    // Clicks go to the view beneath: the note only tells.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    relabel();
    hide();
    over->installEventFilter(this);
}

void LoadingNote::set_loading(bool loading)
{
    if (loading) {
        place();
        raise();
    }
    setVisible(loading);
}

void LoadingNote::relabel()
{
    setText(qs(t("report_loading")));
    adjustSize();
    place();
}

bool LoadingNote::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        place();
    // The resize is only observed; it still goes on to the view.
    return QLabel::eventFilter(watched, event);
}

void LoadingNote::place()
{
    const auto* over = parentWidget();
    if (!over)
        return;
    adjustSize();
    // In a 400 by 300 view a 100 by 30 note lands at (150, 90), a third of the spare height above
    // it.
    move((over->width() - width()) / 2, (over->height() - height()) / 3);
}

}  // namespace bank_draft
