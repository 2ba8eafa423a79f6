#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

class QWidget;

namespace bank_draft {

class Composer;

// Edit Layout: the layout editor over `parent`, on the layout the draft's
// bill uses (its drawer's, else the program's), or a first layout from the
// built-in positions when there is none yet. What was saved is told by
// signals; a copy saved under another name becomes the layout of whatever
// the original belonged to.
class EditLayoutCommand : public QObject {
    Q_OBJECT
public:
    EditLayoutCommand(Composer& composer, QWidget* parent);

    // Waits until the editor is closed. Throws Error, with the file's name,
    // when the layout in use cannot be read: it is not started afresh over
    // the user's file.
    void run(std::optional<std::int64_t> draft_id);

signals:
    void saved(const QString& path);
    // A copy of the program's layout: the opener makes it the one in use.
    void program_layout_saved_as(const QString& path);
    // A copy of a drawer's layout, already that drawer's in the register.
    void drawer_layout_saved_as(const QString& drawer, const QString& path);
    // The editor is closed: whatever was saved may change the bill.
    void finished();

private:
    Composer& composer_;
    QWidget* parent_;
};

}  // namespace bank_draft
