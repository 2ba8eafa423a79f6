#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QWidget;

namespace bank_draft {

// Message boxes, the file-open dialog and the shell's "open document" go
// through this seam so that tests can answer them.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void error(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) = 0;
    // Unsaved changes before closing: save them, discard them, or stay.
    enum class Unsaved { save, discard, cancel };
    virtual Unsaved ask_save_discard(QWidget* parent, const QString& title, const QString& text) = 0;
    // A step that failed and can be tried again: again, this one left, or all stopped.
    enum class Retry { retry, skip, stop };
    virtual Retry ask_retry_skip_stop(QWidget* parent, const QString& title, const QString& text) = 0;
    // An empty result means the user cancelled. Filters as "JSON files (*.json)".
    virtual QString open_file_name(QWidget* parent, const QString& title, const QString& dir,
                                   const QStringList& filters) = 0;
    // The same for a file to write, starting at `path` (a folder and a name).
    virtual QString save_file_name(QWidget* parent, const QString& title, const QString& path,
                                   const QStringList& filters) = 0;
    // A password typed into a masked field, never shown; none when the user
    // cancelled.
    virtual std::optional<QString> ask_password(QWidget* parent, const QString& title, const QString& text) = 0;
    // One line of text, offered as `initial`; none when the user cancelled.
    virtual std::optional<QString> ask_text(QWidget* parent, const QString& title, const QString& text,
                                            const QString& initial) = 0;
    // Opens a file with the program the desktop associates with its type.
    virtual bool open_document(const QString& path) = 0;
};

Dialogs& dialogs();
// Replaces the dialogs; nullptr restores the real ones.
void set_dialogs(std::shared_ptr<Dialogs> d);

}  // namespace bank_draft
