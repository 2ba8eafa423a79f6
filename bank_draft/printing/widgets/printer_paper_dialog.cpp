/*
 * Asks for a printer and one of its papers in a small modal dialog. ask() builds the dialog, runs
 * it and hands back the choice, which confirm() has set, or nothing if the user cancelled.
 * Changing the printer refills the paper list through refresh_papers(). The paper combo box and
 * `entries_` are filled together in the same order, because the selected index is what leads back
 * to the paper.
 */
#include "printer_paper_dialog.h"

#include "printing/print_platform.h"
#include "settings.h"
#include "translations.h"
#include "widgets/qt_text.h"
#include "widgets/window_placement.h"

#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace bank_draft {

namespace {
// Minimum width of both combo boxes, in characters, so that the two ask for the same width.
constexpr int kListChars = 42;
}  // namespace

PrinterPaperDialog::PrinterPaperDialog(const std::vector<std::string>& printers, QWidget* parent,
                                       const std::string& about, const SheetSize& sheet)
    : QDialog(parent), sheet_(sheet)
{
    setObjectName("printer_paper_dialog");
    setWindowTitle(qs(t("print_choose_title")));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 10);
    layout->setSpacing(4);
    if (!about.empty()) {
        // The draft named, so that a wrong selection shows before it prints.
        auto* what = new QLabel(qs(about), this);
        what->setObjectName("print_about");
        what->setTextFormat(Qt::PlainText);
        QFont bold = what->font();
        bold.setBold(true);
        what->setFont(bold);
        layout->addWidget(what);
        layout->addSpacing(6);
    }
    layout->addWidget(new QLabel(qs(t("print_choose_prompt")), this));

    printer_ = new QComboBox(this);
    printer_->setObjectName("printer_list");
    for (const std::string& name : printers)
        printer_->addItem(qs(name));
    // The last choice and the system's default printer are both passed in, and the index that
    // comes back refers to `printers`, whose order the combo box shares.
    printer_->setCurrentIndex(static_cast<int>(preselected_printer(printers, PRINT_CHOICE.printer, print_platform().default_printer())));
    printer_->setMinimumContentsLength(kListChars);
    // Lets eventFilter() see keys and double clicks before the combo box handles them.
    printer_->installEventFilter(this);
    layout->addWidget(printer_);

    layout->addSpacing(4);
    layout->addWidget(new QLabel(qs(t("paper_label")), this));
    paper_ = new QComboBox(this);
    paper_->setObjectName("paper_list");
    paper_->setMinimumContentsLength(kListChars);
    layout->addWidget(paper_);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 10, 0, 0);
    buttons->addStretch();
    auto* ok = new QPushButton(qs(t("btn_ok")), this);
    ok->setObjectName("btn_ok");
    // Push buttons in a QDialog are auto-default, so Return would press one of them. With this off
    // on both, Return is left to the event filter.
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(qs(t("btn_cancel")), this);
    cancel->setObjectName("btn_cancel");
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    // Ties the window to its size hint: the user can't resize it, and it follows its contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok, &QPushButton::clicked, this, &PrinterPaperDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // activated fires when the user picks an entry, not when the index is set in code, so the
    // first paper list has to be filled by the direct call below.
    connect(printer_, &QComboBox::activated, this, [this] { refresh_papers(); });
    refresh_papers();
    printer_->setFocus();
}

// Returning true stops the event there, so the combo box doesn't also act on a key or double click
// that has confirmed the dialog. Other events go on to QDialog.
bool PrinterPaperDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Return confirms from the printer list only; elsewhere it does nothing.
    if (watched == printer_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            confirm();
            return true;
        }
    }
    if (watched == printer_ && event->type() == QEvent::MouseButtonDblClick) {
        confirm();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Rebuilds `entries_` first and then the combo box from it, in the same order. Without a printer
// name the platform isn't asked, and an empty paper list is passed on. The preselection is worked
// out anew for the printer shown.
void PrinterPaperDialog::refresh_papers()
{
    const std::string printer = ss(printer_->currentText());
    entries_ = paper_entries(printer.empty() ? std::vector<PaperSpec>{} : print_platform().papers(printer),
                             t("paper_default"), sheet_);
    paper_->clear();
    for (const PaperEntry& e : entries_)
        paper_->addItem(qs(e.label));
    paper_->setCurrentIndex(static_cast<int>(preselected_paper(entries_, PRINT_CHOICE, printer)));
}

void PrinterPaperDialog::confirm()
{
    // The index is -1 when nothing is selected. The range test then leaves `paper` empty, which
    // stands for the printer's default.
    const int i = paper_->currentIndex();
    std::optional<PaperSpec> paper;
    if (i >= 0 && static_cast<std::size_t>(i) < entries_.size())
        paper = entries_[static_cast<std::size_t>(i)].paper;
    choice_ = Choice{ss(printer_->currentText()), paper};
    accept();
}

std::optional<PrinterPaperDialog::Choice> PrinterPaperDialog::ask(const std::vector<std::string>& printers,
                                                                  QWidget* parent, const std::string& about,
                                                                  const SheetSize& sheet)
{
    // The dialog lives on the stack, so the choice is returned by value. adjustSize() comes before
    // the placement because centring needs the final width and height.
    PrinterPaperDialog dialog(printers, parent, about, sheet);
    dialog.adjustSize();
    place_centred(&dialog, dialog.width(), dialog.height());
    dialog.exec();
    return dialog.choice();
}

}  // namespace bank_draft
