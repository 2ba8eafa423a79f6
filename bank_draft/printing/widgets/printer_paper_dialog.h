#pragma once

#include "printing/paper_choice.h"

#include <QDialog>

#include <optional>
#include <string>
#include <utility>
#include <vector>

class QComboBox;

namespace bank_draft {

// The printer and the paper for one print: the printers handed in, and for
// the one shown its paper list, the bill paper first. Preselected are the
// printer and, on each printer, the paper last chosen for a bill
// (PRINT_CHOICE), else the default printer and the bill paper.
class PrinterPaperDialog : public QDialog {
    Q_OBJECT
public:
    // `printers` is never empty. `about`, when not empty, names what is
    // about to be printed, above the lists.
    // The bill paper offered first is the form of `sheet`.
    PrinterPaperDialog(const std::vector<std::string>& printers, QWidget* parent, const std::string& about = {},
                       const SheetSize& sheet = {});

    // The printer and paper (none: the printer's default) once confirmed.
    using Choice = std::pair<std::string, std::optional<PaperSpec>>;
    const std::optional<Choice>& choice() const { return choice_; }

    // Shows the dialog modally; the choice, or none when cancelled or closed.
    static std::optional<Choice> ask(const std::vector<std::string>& printers, QWidget* parent,
                                     const std::string& about = {}, const SheetSize& sheet = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh_papers();
    void confirm();

    QComboBox* printer_ = nullptr;
    QComboBox* paper_ = nullptr;
    SheetSize sheet_;
    std::vector<PaperEntry> entries_;
    std::optional<Choice> choice_;
};

}  // namespace bank_draft
