#pragma once

#include "command_table.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QKeyEvent;
class QWidget;

namespace bank_draft {

// The command whose key in the actions table the event is, with exactly its
// modifiers (the keypad's aside): Delete, not Shift+Delete.
std::optional<Command> shortcut_command(const QKeyEvent& event);

// The key's text as menus and tooltips show it ("Ctrl+N", "Del"); empty for
// a command without a key.
QString shortcut_text(const CommandAction& action);

// The main window's keyboard shortcuts. A QShortcut would fire before the
// focused widget sees the key, and a line edit swallows Delete; this filter
// watches every key press of the application instead, lets the widget handle
// it, and then runs the command. Keys pressed in any other window (dialogs,
// registers, previews) are left alone, and so is a key without Ctrl or Alt
// (Delete) in a text entry, where it edits the text.
class ShortcutFilter : public QObject {
public:
    // `on_press` runs while the key is still on its way to the widget, the
    // returned function once the widget has handled it.
    using Handler = std::function<std::function<void()>(Command)>;

    ShortcutFilter(QWidget* window, Handler on_press, QObject* parent = nullptr);
    ~ShortcutFilter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    Handler on_press_;
    // An unhandled key travels up to the parents, and the application filter
    // sees it once per step: only the first receiver counts.
    const QEvent* current_press_ = nullptr;
    QPointer<QObject> current_receiver_;
};

}  // namespace bank_draft
