#pragma once

#include <QObject>

#include <cstdint>
#include <optional>

class QWidget;

namespace bank_draft {

class Composer;

// The print command: the selected draft read by id, the printer and paper
// chosen, the bill composed without background and printed, with the
// fallback height when the driver did not keep the paper, and the outcome
// in a message box over `parent`.
class PrintCommand : public QObject {
    Q_OBJECT
public:
    PrintCommand(Composer& composer, QWidget* parent);

    void run(std::optional<std::int64_t> draft_id);

private:
    Composer& composer_;
    QWidget* parent_;
};

}  // namespace bank_draft
