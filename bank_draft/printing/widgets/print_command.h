#pragma once

#include "printing/print_platform.h"

#include <QObject>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

class QWidget;

namespace bank_draft {

class Composer;
struct PrintReport;

// The print command: the selected draft read by id, the printer and paper
// chosen, the bill composed without background and printed, with the
// fallback height when the driver did not keep the paper, and the outcome
// in a message box over `parent`. A bill with values where the printer cannot
// print goes out only once the user has said so; one that would come out
// wrong (an amount that is no number, an unreadable layout, no value on the
// sheet) is refused before a printer is chosen.
class PrintCommand : public QObject {
    Q_OBJECT
public:
    PrintCommand(Composer& composer, QWidget* parent);

    void run(std::optional<std::int64_t> draft_id);
    // The calibration page on a printer and paper the user chooses, with no
    // offset and no calibration.
    void run_calibration_page();

private:
    // The printer and paper, or none once the user has been told there is
    // no printer or has cancelled.
    // `about` names what is about to be printed.
    std::optional<std::pair<std::string, std::optional<PaperSpec>>> choose_printer(const std::string& about = {});
    void show(const PrintReport& report);

    Composer& composer_;
    QWidget* parent_;
};

}  // namespace bank_draft
