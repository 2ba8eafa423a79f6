#pragma once

#include "widgets/dialogs.h"

#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace bank_draft::testing {

// Records every dialog the program shows and answers from queues.
class FakeDialogs : public Dialogs {
public:
    struct Shown {
        QString kind;  // "information", "warning", "error", "question", "save_discard", "retry_skip_stop", "open_file",
                       // "save_file", "password", "text", "open_document"
        QString title;
        QString text;
    };

    void information(QWidget*, const QString& title, const QString& text) override;
    void warning(QWidget*, const QString& title, const QString& text) override;
    void error(QWidget*, const QString& title, const QString& text) override;
    bool ask_yes_no(QWidget*, const QString& title, const QString& text) override;
    Unsaved ask_save_discard(QWidget*, const QString& title, const QString& text) override;
    Retry ask_retry_skip_stop(QWidget*, const QString& title, const QString& text) override;
    QString open_file_name(QWidget*, const QString& title, const QString& dir, const QStringList& filters) override;
    QString save_file_name(QWidget*, const QString& title, const QString& path, const QStringList& filters) override;
    std::optional<QString> ask_password(QWidget*, const QString& title, const QString& text) override;
    std::optional<QString> ask_text(QWidget*, const QString& title, const QString& text,
                                    const QString& initial) override;
    bool open_document(const QString& path) override;

    std::vector<Shown> shown;
    std::deque<bool> yes_no_answers;     // default: yes
    std::deque<Unsaved> unsaved_answers; // default: cancel
    std::deque<Retry> retry_answers;     // default: stop
    std::deque<QString> file_answers;    // default: cancelled
    std::deque<std::optional<QString>> password_answers;  // default: cancelled
    std::deque<std::optional<QString>> text_answers;      // default: cancelled
    QString last_initial;                                 // what the last text question offered
    QStringList last_filters;
    QString last_dir;  // or the path offered to save
    // Runs when a box is shown, e.g. to inspect the window state at that moment.
    std::function<void(const Shown&)> on_shown;

private:
    void record(const QString& kind, const QString& title, const QString& text);
    QString file_answer(const QString& kind, const QString& title, const QString& dir, const QStringList& filters);
};

// Installs a FakeDialogs for the life of the returned pointer's owner test.
std::shared_ptr<FakeDialogs> install_fake_dialogs();

}  // namespace bank_draft::testing
