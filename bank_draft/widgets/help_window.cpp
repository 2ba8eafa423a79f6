#include "help_window.h"

#include "qt_text.h"
#include "translations.h"

#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace bank_draft {

namespace {
constexpr int kWidth = 760;
constexpr int kHeight = 640;
}  // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window), browser_(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("help_window"));
    browser_->setObjectName(QStringLiteral("help_browser"));
    // Links to the web leave the program; links within the pages stay here.
    browser_->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(kWidth, kHeight);
}

bool HelpWindow::show_page(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    file.close();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (absolute != page_) {
        // Through the source, so that relative image paths resolve beside it.
        browser_->setSource(QUrl::fromLocalFile(absolute), QTextDocument::HtmlResource);
        page_ = absolute;
    } else {
        browser_->reload();
    }
    setWindowTitle(qs(t("help_title")));
    return true;
}

}  // namespace bank_draft
