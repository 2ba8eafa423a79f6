/*
 * Runs one CSV export on a worker thread and brings its progress and outcome back by posting
 * functions to the GUI thread. start() makes the cancel token, the dialog and the worker; the
 * token also marks an export as running, from start() until the closing function clears it. The
 * posted functions hold a guarded pointer to the command and test it before use. A cancel only
 * signals the token: the worker still has to end, and the same closing function then tidies up and
 * emits finished().
 */
#include "csv_export_command.h"

#include "query_cancel.h"
#include "reports/csv_export.h"
#include "translations.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QThread>

#include <algorithm>
#include <climits>
#include <exception>
#include <variant>

namespace bank_draft {

namespace {

// Shows the dialog only for an export that lasts: a small register is written
// before it would appear.
constexpr int SHOW_AFTER_MS = 400;

}  // namespace

CsvExportCommand::CsvExportCommand(QWidget* parent) : QObject(parent), parent_(parent) {}

CsvExportCommand::~CsvExportCommand()
{
    // The worker names nothing of this object's but through a guarded
    // pointer; it is stopped and waited for, so that none outlives the window.
    if (cancel_)
        cancel_->cancel();
    // The pointer is already empty when the thread has finished and deleted itself. The wait
    // cannot deadlock on a posted step, since the worker queues its steps and goes on.
    if (worker_)
        worker_->wait();
    // The dialog is a child of the parent widget, which may have deleted it first; the guarded
    // pointer is then null and the delete does nothing.
    delete progress_;
}

void CsvExportCommand::cancel()
{
    // The token is not dropped here, so running() stays true, and start() refuses, until the
    // worker has really ended.
    if (cancel_)
        cancel_->cancel();
}

bool CsvExportCommand::start(const std::string& db_path, const std::string& path)
{
    if (running())
        return false;
    // The worker and the posted functions share ownership, so the token outlives this object's own
    // copy.
    auto token = std::make_shared<QueryCancel>();
    cancel_ = token;
    // A range of 0 to 0 shows a busy bar until the first step brings a total.
    progress_ = new QProgressDialog(qs(t("export_starting")), qs(t("btn_cancel")), 0, 0, parent_);
    progress_->setObjectName(QStringLiteral("csv_export_progress"));
    progress_->setWindowTitle(qs(t("export_title")));
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setMinimumDuration(SHOW_AFTER_MS);
    // Otherwise reaching the maximum, say 500 of 500, would reset and hide the dialog before the
    // outcome arrives.
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->setValue(0);  // starts the clock of the minimum duration
    connect(progress_, &QProgressDialog::canceled, this, &CsvExportCommand::cancel);

    QPointer<CsvExportCommand> self(this);
    // Each step is posted to the GUI thread; the worker never waits for it.
    const auto step = [self, token](std::size_t written, std::size_t total) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, token, written, total] {
                // Steps still queued after a cancel are dropped, so they do not update a dialog
                // the user has dismissed.
                if (!self || token->cancelled() || !self->progress_)
                    return;
                // The bar counts in int: a total of 3,000,000,000 is held at 2,147,483,647, while
                // the label shows the full number. The maximum goes first so that the value lies
                // within the range.
                self->progress_->setMaximum(static_cast<int>(std::min<std::size_t>(total, INT_MAX)));
                self->progress_->setValue(static_cast<int>(std::min<std::size_t>(written, INT_MAX)));
                self->progress_->setLabelText(
                    qs(t("export_progress", {{"done", static_cast<std::int64_t>(written)},
                                             {"n", static_cast<std::int64_t>(total)}})));
            },
            Qt::QueuedConnection);
    };
    QThread* worker = QThread::create([self, token, step, db_path, path] {
        using Outcome = std::variant<std::monostate, std::size_t, std::exception_ptr>;
        // Empty means cancelled, a number is the count of drafts written, and an exception pointer
        // is a failure.
        Outcome outcome;
        try {
            outcome = export_drafts_csv(db_path, path, ExportProgress{step, token.get(), EXPORT_HELPERS});
        } catch (const QueryCancelled&) {
            outcome = std::monostate{};
        } catch (...) {
            // Carried over as a value, because an exception that left the thread's function would
            // end the program.
            outcome = std::current_exception();
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, token, path, outcome] {
                if (!self || self->cancel_ != token)
                    return;
                // Cleared before the outcome is told, so running() is already false during the
                // message and when finished() is emitted.
                self->cancel_.reset();
                if (self->progress_) {
                    self->progress_->hide();
                    self->progress_->deleteLater();
                }
                // A cancel that came after the last draft finds the file written: told as such.
                if (const auto* n = std::get_if<std::size_t>(&outcome)) {
                    dialogs().information(self->parent_, qs(t("export_title")),
                                          qs(t("export_msg", {{"n", static_cast<std::int64_t>(*n)},
                                                              {"path", path}})));
                } else if (const auto* error = std::get_if<std::exception_ptr>(&outcome)) {
                    QString message;
                    try {
                        std::rethrow_exception(*error);
                    } catch (const std::exception& e) {
                        message = QString::fromUtf8(e.what());
                    } catch (...) {
                        message = qs(t("err_unexpected"));
                    }
                    dialogs().error(self->parent_, qs(t("err_title")), message);
                }
                emit self->finished();
            },
            Qt::QueuedConnection);
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker_ = worker;
    worker->start();
    return true;
}

}  // namespace bank_draft
