#pragma once

#include "store/register_watch.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <string>

namespace bank_draft {

// The changes other clerks commit to the register at `location`, told on the
// thread the object lives on (the GUI thread): a RegisterWatch whose reports
// become changed(). For a register file nothing is ever told.
class RegisterChanges : public QObject {
    Q_OBJECT
public:
    explicit RegisterChanges(const std::string& location, QObject* parent = nullptr, RegisterWatchPace pace = {});
    ~RegisterChanges() override;

    // False for a register file.
    bool active() const { return watch_->active(); }

signals:
    // The tables changed since the last report, sorted; every register table
    // after the watch lost its connection and found the server again.
    void changed(const QStringList& tables);

private:
    std::unique_ptr<RegisterWatch> watch_;
};

}  // namespace bank_draft
