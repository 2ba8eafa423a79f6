/*
 * Runs a long job on a second thread while the calling thread shows a modal progress window and
 * handles events in a nested loop. The job reports through two atomic counters, which a timer on
 * the calling thread turns into the bar's position. When the job ends, the worker queues the
 * loop's quit; the caller then joins it and rethrows any exception. The call therefore blocks
 * until the job is over, and belongs on the GUI thread.
 */
#include "register_work.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <exception>
#include <memory>
#include <thread>

namespace bank_draft {

void run_register_work(QWidget* parent, const QString& title, const QString& text,
                       const std::function<void(const WorkProgress&)>& work)
{
    constexpr int kSteps = 1000;
    // Read by the GUI thread's timer; the worker only stores.
    struct Shared {
        std::atomic<std::int64_t> done{0};
        std::atomic<std::int64_t> total{0};
        // Not atomic: the worker writes it before it ends, and it is read only after join().
        std::exception_ptr error;
    };
    auto shared = std::make_shared<Shared>();

    QProgressDialog window(text, QString(), 0, kSteps, parent);
    window.setObjectName(QStringLiteral("register_progress"));
    window.setWindowTitle(title);
    window.setWindowModality(Qt::ApplicationModal);
    window.setCancelButton(nullptr);
    window.setMinimumDuration(0);
    // Otherwise a full bar would reset and hide the window while the job still has steps to do.
    window.setAutoClose(false);
    window.setAutoReset(false);
    window.setValue(0);
    window.show();

    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, &window, [&window, shared] {
        const std::int64_t total = shared->total.load();
        // The total is 0 until the first report, so this also prevents a division by zero.
        // Multiplying first keeps the fraction: 250 of 2000 gives 250 * 1000 / 2000 = 125.
        if (total > 0)
            window.setValue(static_cast<int>(shared->done.load() * kSteps / total));
    });
    ticker.start(100);

    QEventLoop loop;
    std::thread worker([&loop, &work, shared] {
        try {
            work([shared](std::int64_t done, std::int64_t total) {
                shared->total.store(total);
                shared->done.store(done);
            });
        } catch (...) {
            shared->error = std::current_exception();
        }
        // Queued to the GUI thread: run there once the loop is running.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    ticker.stop();
    window.hide();
    if (shared->error)
        std::rethrow_exception(shared->error);
}

}  // namespace bank_draft
