#pragma once

#include <QWidget>

class QTextBrowser;

namespace bank_draft {

// The help pages in a window of the program's own, so that help shows on a
// machine without a web browser. Not modal: the user reads while working.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the page at `path` (plain HTML; its images are found beside it)
    // with the title in the current language. False, the window unchanged,
    // when the file cannot be read.
    bool show_page(const QString& path);
    // The page shown, or empty.
    QString page() const { return page_; }
    QTextBrowser* browser() const { return browser_; }

private:
    QTextBrowser* browser_;
    QString page_;
};

}  // namespace bank_draft
