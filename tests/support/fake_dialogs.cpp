#include "support/fake_dialogs.h"

namespace bank_draft::testing {

void FakeDialogs::record(const QString& kind, const QString& title, const QString& text)
{
    // The entry is stored before the hook runs, so the hook already finds it in shown. The
    // reference it receives lasts only until another box is recorded, since the vector may then
    // move its entries.
    shown.push_back({kind, title, text});
    if (on_shown)
        on_shown(shown.back());
}

void FakeDialogs::information(QWidget*, const QString& title, const QString& text) { record("information", title, text); }
void FakeDialogs::warning(QWidget*, const QString& title, const QString& text) { record("warning", title, text); }
void FakeDialogs::error(QWidget*, const QString& title, const QString& text) { record("error", title, text); }

bool FakeDialogs::ask_yes_no(QWidget*, const QString& title, const QString& text)
{
    record("question", title, text);
    // With {false} queued, the first question gets false and a second one gets true.
    if (yes_no_answers.empty())
        return true;
    bool a = yes_no_answers.front();
    yes_no_answers.pop_front();
    return a;
}

Dialogs::Unsaved FakeDialogs::ask_save_discard(QWidget*, const QString& title, const QString& text)
{
    record("save_discard", title, text);
    if (unsaved_answers.empty())
        return Unsaved::cancel;
    Unsaved a = unsaved_answers.front();
    unsaved_answers.pop_front();
    return a;
}

Dialogs::Retry FakeDialogs::ask_retry_skip_stop(QWidget*, const QString& title, const QString& text)
{
    record("retry_skip_stop", title, text);
    if (retry_answers.empty())
        return Retry::stop;
    Retry a = retry_answers.front();
    retry_answers.pop_front();
    return a;
}

QString FakeDialogs::open_file_name(QWidget*, const QString& title, const QString& dir, const QStringList& filters)
{
    return file_answer("open_file", title, dir, filters);
}

QString FakeDialogs::save_file_name(QWidget*, const QString& title, const QString& path, const QStringList& filters)
{
    return file_answer("save_file", title, path, filters);
}

QString FakeDialogs::file_answer(const QString& kind, const QString& title, const QString& dir,
                                 const QStringList& filters)
{
    // Recorded before the two fields below are set, so an on_shown hook still sees the filters and
    // directory of the previous file dialog.
    record(kind, title, QString());
    last_filters = filters;
    last_dir = dir;
    if (file_answers.empty())
        return {};
    QString a = file_answers.front();
    file_answers.pop_front();
    return a;
}

namespace {

std::optional<QString> next_answer(std::deque<std::optional<QString>>& answers)
{
    if (answers.empty())
        return std::nullopt;
    const bool given = answers.front().has_value();
    const QString text = answers.front().value_or(QString());
    answers.pop_front();
    if (!given)
        return std::nullopt;
    return text;
}

}  // namespace

std::optional<QString> FakeDialogs::ask_password(QWidget*, const QString& title, const QString& text)
{
    record("password", title, text);
    return next_answer(password_answers);
}

std::optional<QString> FakeDialogs::ask_text(QWidget*, const QString& title, const QString& text,
                                             const QString& initial)
{
    record("text", title, text);
    last_initial = initial;
    return next_answer(text_answers);
}

bool FakeDialogs::open_document(const QString& path)
{
    record("open_document", QString(), path);
    return true;
}

std::shared_ptr<FakeDialogs> install_fake_dialogs()
{
    // The program and the test share this one object, so answers queued later through the returned
    // pointer still take effect.
    auto d = std::make_shared<FakeDialogs>();
    set_dialogs(d);
    return d;
}

}  // namespace bank_draft::testing
