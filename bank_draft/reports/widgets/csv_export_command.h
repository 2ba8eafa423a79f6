#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <string>

class QProgressDialog;
class QThread;
class QWidget;

namespace bank_draft {

class QueryCancel;

// Threads that read and format the export beside the one that writes it.
inline constexpr int EXPORT_HELPERS = 3;

// File > Export CSV: writes every draft to the export file on a worker
// thread, with a progress window and its Cancel, then tells the outcome over
// `parent`: the count and the path, or the error. A cancelled export leaves
// the previous file as it was and tells nothing. One export at a time.
class CsvExportCommand : public QObject {
    Q_OBJECT
public:
    explicit CsvExportCommand(QWidget* parent);
    ~CsvExportCommand() override;

    // Starts exporting the register at `db_path` to `path`; false, and
    // nothing done, while an export runs.
    bool start(const std::string& db_path, const std::string& path);
    bool running() const { return cancel_ != nullptr; }
    // Stops the export in progress, as its Cancel does.
    void cancel();

signals:
    // The export ended, whatever its outcome, and that outcome was told.
    void finished();

private:
    QWidget* parent_;
    std::shared_ptr<QueryCancel> cancel_;
    QPointer<QProgressDialog> progress_;
    QPointer<QThread> worker_;
};

}  // namespace bank_draft
