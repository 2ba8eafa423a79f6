/*
 * Turns key presses into commands while leaving every key to the widget it was meant for. The
 * filter sits on the whole application, drops repeats of one press as it climbs the parents, then
 * checks the window, the command table and whether the widget edits text. A match calls the
 * handler at once and queues the function it returns until the key has been handled.
 */
#include "shortcuts.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

namespace bank_draft {

std::optional<Command> shortcut_command(const QKeyEvent& event)
{
    // Qt marks keypad keys with an extra modifier; without removing it, the exact comparison below
    // would fail for them.
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    for (const CommandAction& action : command_actions())
        if (action.key != Qt::Key_unknown && event.key() == action.key && mods == action.modifiers)
            return action.command;
    return std::nullopt;
}

QString shortcut_text(const CommandAction& action)
{
    if (action.key == Qt::Key_unknown)
        return {};
    // PortableText spells key names the same way on every platform and in every language.
    return QKeySequence(QKeyCombination(action.modifiers, action.key)).toString(QKeySequence::PortableText);
}

ShortcutFilter::ShortcutFilter(QWidget* window, Handler on_press, QObject* parent)
    : QObject(parent), window_(window), on_press_(std::move(on_press))
{
    qApp->installEventFilter(this);
}

ShortcutFilter::~ShortcutFilter() { qApp->removeEventFilter(this); }

namespace {

bool is_ancestor_or_self(const QObject* ancestor, const QObject* obj)
{
    for (; obj; obj = obj->parent())
        if (obj == ancestor)
            return true;
    return false;
}

// Delete there edits the text and nothing else.
bool takes_text(const QWidget* widget)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget);
}

}  // namespace

bool ShortcutFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        // The pointer is only compared, never read; a later press may reuse the same address and
        // must not pass for this one.
        current_press_ = nullptr;
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    // The same event at a parent of the last receiver is one press climbing up, so the command
    // must not run again.
    if (event == current_press_ && current_receiver_ && watched != current_receiver_ &&
        is_ancestor_or_self(watched, current_receiver_)) {
        current_receiver_ = watched;  // the same key, passed on to a parent
        return false;
    }
    current_press_ = event;
    current_receiver_ = watched;

    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window_)
        return false;
    const std::optional<Command> command = shortcut_command(*static_cast<QKeyEvent*>(event));
    if (!command)
        return false;
    const Qt::KeyboardModifiers mods = command_action(*command).modifiers;
    // Ctrl+N still runs from a line edit, while plain Delete stays with it. Shift alone does not
    // count.
    if (!(mods & (Qt::ControlModifier | Qt::AltModifier)) && takes_text(widget))
        return false;
    std::function<void()> after = on_press_(*command);
    // A zero timer fires after the current event is delivered. Tied to this filter, it is dropped
    // if the filter is destroyed first.
    if (after)
        QTimer::singleShot(0, this, std::move(after));
    return false;
}

}  // namespace bank_draft
