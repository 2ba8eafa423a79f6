#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QKeyEvent;
class QWidget;

namespace bank_draft {

enum class ShortcutCommand { New, Edit, Print, Delete };

// Ctrl+N, Ctrl+E, Ctrl+P or Delete (Shift, Ctrl or Alt with Delete is not it).
std::optional<ShortcutCommand> shortcut_command(const QKeyEvent& event);

// The main window's keyboard shortcuts. A QShortcut would fire before the
// focused widget sees the key, and a line edit swallows Delete; this filter
// watches every key press of the application instead, lets the widget handle
// it, and then runs the command. Keys pressed in any other window (dialogs,
// registers, previews) are left alone, and so is Delete in a text entry.
class ShortcutFilter : public QObject {
public:
    // `on_press` runs while the key is still on its way to the widget, the
    // returned function once the widget has handled it.
    using Handler = std::function<std::function<void()>(ShortcutCommand)>;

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
