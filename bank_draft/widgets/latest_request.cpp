#include "latest_request.h"

#include <QCoreApplication>
#include <QGlobalStatic>
#include <QRunnable>
#include <QThreadPool>

namespace bank_draft {

std::shared_ptr<QueryCancel> LatestRequest::begin()
{
    cancel();
    ++generation_;
    busy_ = true;
    current_ = std::make_shared<QueryCancel>();
    return current_;
}

void LatestRequest::cancel()
{
    if (current_)
        current_->cancel();
    current_.reset();
    ++generation_;
    busy_ = false;
}

void LatestRequest::post(std::function<void()> deliver)
{
    // Posted to the application object, which outlives every window: the
    // delivery itself checks that this object still exists.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(deliver), Qt::QueuedConnection);
}

namespace {

// Requests wait on the register (another clerk's or program's lock, a slow
// server) for as long as it takes. Qt's own pool also serves the painting of
// the GUI thread, which waits for it: on a machine of two cores two such
// requests would freeze the window. Ours has threads enough for every tab's
// request at once.
constexpr int REQUEST_THREADS = 8;

// Waits for its requests when the program's statics go, as Qt's own does.
Q_GLOBAL_STATIC(QThreadPool, requests)

QThreadPool& request_pool()
{
    QThreadPool* pool = requests();
    if (pool->maxThreadCount() != REQUEST_THREADS)
        pool->setMaxThreadCount(REQUEST_THREADS);
    return *pool;
}

}  // namespace

void LatestRequest::run_on_worker(std::function<void()> task)
{
    request_pool().start(std::move(task));
}

}  // namespace bank_draft
