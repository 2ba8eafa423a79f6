#include "latest_request.h"

#include <QCoreApplication>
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

void LatestRequest::run_on_worker(std::function<void()> task)
{
    QThreadPool::globalInstance()->start(std::move(task));
}

}  // namespace bank_draft
