#pragma once

#include "query_cancel.h"

#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace bank_draft {

// Runs one request at a time off the GUI thread and hands its outcome back
// on the GUI thread, only while it is the newest: starting a request
// cancels the one before, whose result is never shown. Work gets the
// request's QueryCancel (see CancelScope) and must touch nothing but what it
// captured.
class LatestRequest : public QObject {
public:
    explicit LatestRequest(QObject* parent = nullptr) : QObject(parent) {}
    ~LatestRequest() override { cancel(); }

    // `work(QueryCancel&)` runs on a worker thread; then, on this object's
    // thread and unless a newer request started or cancel() was called,
    // `done(result)`, or `failed(exception)` when the work threw. Every
    // callable is copied: capture shared or small values.
    template <typename Work, typename Done, typename Failed>
    void start(Work work, Done done, Failed failed);
    // The request in progress stops and tells nothing.
    void cancel();
    // A request started and not yet told.
    bool busy() const { return busy_; }

private:
    std::shared_ptr<QueryCancel> begin();
    // Queues `deliver` for the GUI thread; it checks there that this object
    // still exists, which the worker cannot.
    static void post(std::function<void()> deliver);
    static void run_on_worker(std::function<void()> task);

    std::shared_ptr<QueryCancel> current_;
    quint64 generation_ = 0;
    bool busy_ = false;
};

template <typename Work, typename Done, typename Failed>
void LatestRequest::start(Work work, Done done, Failed failed)
{
    using Result = std::invoke_result_t<Work&, QueryCancel&>;
    std::shared_ptr<QueryCancel> token = begin();
    const quint64 generation = generation_;
    QPointer<LatestRequest> self(this);
    run_on_worker([token, generation, self, work, done, failed]() mutable {
        auto result = std::make_shared<std::optional<Result>>();
        std::exception_ptr error;
        try {
            result->emplace(work(*token));
        } catch (...) {
            error = std::current_exception();
        }
        if (token->cancelled())
            return;
        // Checked again on the GUI thread: a newer request may have begun
        // while this one was finishing.
        const auto deliver = [self, generation, result, error, done, failed]() mutable {
            if (!self || self->generation_ != generation)
                return;
            self->busy_ = false;
            if (error)
                failed(error);
            else
                done(std::move(**result));
        };
        post(deliver);
    });
}

}  // namespace bank_draft
