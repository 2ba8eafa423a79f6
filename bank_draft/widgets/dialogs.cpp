/*
 * Answers the program's questions to the user with Qt's modal boxes and file dialogs, behind one
 * replaceable object. Callers go through dialogs(), which hands out whatever object current()
 * holds; set_dialogs() swaps that object. Each question blocks in the dialog's own event loop
 * until the user answers, then turns the button or text into a plain value, with closing or
 * escaping mapped to the choice that does least.
 */
#include "dialogs.h"

#include "qt_text.h"
#include "translations.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace bank_draft {
namespace {

class QtDialogs final : public Dialogs {
public:
    void information(QWidget* parent, const QString& title, const QString& text) override
    {
        QMessageBox::information(parent, title, text);
    }
    void warning(QWidget* parent, const QString& title, const QString& text) override
    {
        QMessageBox::warning(parent, title, text);
    }
    void error(QWidget* parent, const QString& title, const QString& text) override
    {
        QMessageBox::critical(parent, title, text);
    }
    bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override
    {
        // No by default: Return alone never confirms.
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
               QMessageBox::Yes;
    }
    Unsaved ask_save_discard(QWidget* parent, const QString& title, const QString& text) override
    {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
        // The labels are looked up at each call, so the box follows the language in use when it
        // opens.
        QAbstractButton* save = box.addButton(qs(t("btn_save")), QMessageBox::AcceptRole);
        QAbstractButton* discard = box.addButton(qs(t("btn_discard_changes")), QMessageBox::DestructiveRole);
        QPushButton* cancel = box.addButton(qs(t("btn_cancel")), QMessageBox::RejectRole);
        // Cancel by default and on Escape: a stray key loses nothing.
        box.setDefaultButton(cancel);
        box.setEscapeButton(cancel);
        box.exec();
        // The buttons are custom, so the answer is found by comparing pointers with the clicked
        // one; whatever is neither save nor discard counts as cancel.
        if (box.clickedButton() == save)
            return Unsaved::save;
        if (box.clickedButton() == discard)
            return Unsaved::discard;
        return Unsaved::cancel;
    }
    Retry ask_retry_skip_stop(QWidget* parent, const QString& title, const QString& text) override
    {
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
        QPushButton* retry = box.addButton(qs(t("btn_retry")), QMessageBox::AcceptRole);
        QAbstractButton* skip = box.addButton(qs(t("btn_skip")), QMessageBox::DestructiveRole);
        QPushButton* stop = box.addButton(qs(t("btn_stop")), QMessageBox::RejectRole);
        // Object names stay the same in both languages, so a button can be found without its
        // translated label.
        retry->setObjectName(QStringLiteral("btn_retry"));
        skip->setObjectName(QStringLiteral("btn_skip"));
        stop->setObjectName(QStringLiteral("btn_stop"));
        // Retry once the paper is cleared; Escape stops, printing nothing more.
        box.setDefaultButton(retry);
        box.setEscapeButton(stop);
        box.exec();
        if (box.clickedButton() == retry)
            return Retry::retry;
        if (box.clickedButton() == skip)
            return Retry::skip;
        return Retry::stop;
    }
    QString open_file_name(QWidget* parent, const QString& title, const QString& dir,
                           const QStringList& filters) override
    {
        // Qt expects several filters in one string, parted by two semicolons.
        return QFileDialog::getOpenFileName(parent, title, dir, filters.join(";;"));
    }
    QString save_file_name(QWidget* parent, const QString& title, const QString& path,
                           const QStringList& filters) override
    {
        return QFileDialog::getSaveFileName(parent, title, path, filters.join(";;"));
    }
    std::optional<QString> ask_password(QWidget* parent, const QString& title, const QString& text) override
    {
        bool ok = false;
        QString typed = QInputDialog::getText(parent, title, text, QLineEdit::Password, QString(), &ok);
        // The flag, not the text, tells a cancel: an empty entry confirmed with OK comes back as
        // an empty string, not as none.
        if (!ok)
            return std::nullopt;
        return typed;
    }
    std::optional<QString> ask_text(QWidget* parent, const QString& title, const QString& text,
                                    const QString& initial) override
    {
        bool ok = false;
        QString typed = QInputDialog::getText(parent, title, text, QLineEdit::Normal, initial, &ok);
        if (!ok)
            return std::nullopt;
        return typed;
    }
    bool open_document(const QString& path) override
    {
        // Built as a local file URL so that characters such as # or % in the path are not read as
        // URL syntax.
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
};

// Returns a reference to the pointer itself, so that set_dialogs() can assign through it. The
// static is made on first use, whatever order other statics start in.
std::shared_ptr<Dialogs>& current()
{
    static std::shared_ptr<Dialogs> d = std::make_shared<QtDialogs>();
    return d;
}

}  // namespace

// Don't keep the reference across a set_dialogs() call: the replaced object is destroyed once
// nobody else shares it.
Dialogs& dialogs() { return *current(); }

void set_dialogs(std::shared_ptr<Dialogs> d) { current() = d ? std::move(d) : std::make_shared<QtDialogs>(); }

}  // namespace bank_draft
