#include "dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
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
    QString open_file_name(QWidget* parent, const QString& title, const QString& dir,
                           const QStringList& filters) override
    {
        return QFileDialog::getOpenFileName(parent, title, dir, filters.join(";;"));
    }
    QString save_file_name(QWidget* parent, const QString& title, const QString& path,
                           const QStringList& filters) override
    {
        return QFileDialog::getSaveFileName(parent, title, path, filters.join(";;"));
    }
    bool open_document(const QString& path) override
    {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
};

std::shared_ptr<Dialogs>& current()
{
    static std::shared_ptr<Dialogs> d = std::make_shared<QtDialogs>();
    return d;
}

}  // namespace

Dialogs& dialogs() { return *current(); }

void set_dialogs(std::shared_ptr<Dialogs> d) { current() = d ? std::move(d) : std::make_shared<QtDialogs>(); }

}  // namespace bank_draft
