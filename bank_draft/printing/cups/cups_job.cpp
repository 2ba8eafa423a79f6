#include "printing/cups/cups_job.h"

#include "printing/cups/cups_queue.h"
#include "printing/cups/ipp_status_text.h"
#include "printing/print_error_text.h"

#include <cups/cups.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

namespace bank_draft {

namespace {

// A job not printed after this long is reported as still waiting.
constexpr auto JOB_WAIT_LIMIT = std::chrono::seconds(30);
// A printer the scheduler has been trying to reach this long is taken as
// stopped: every job spends a moment connecting.
constexpr auto UNREACHABLE_AFTER = std::chrono::seconds(5);

PrintResult failed(PrintFailure why) { return {PrintResult::Kind::failed, JobState::printed, std::move(why)}; }
PrintResult pending(JobState why) { return {PrintResult::Kind::pending, why, {}}; }
PrintResult printed() { return {PrintResult::Kind::printed, JobState::printed, {}}; }

struct OptionsFree {
    int count;
    void operator()(cups_option_t* o) const { cupsFreeOptions(count, o); }
};

// A job's state as the scheduler tells it, or none when it knows no such job
// (or cannot be reached).
std::optional<ipp_jstate_t> job_state_of(int job_id)
{
    char uri[256];
    std::snprintf(uri, sizeof uri, "ipp://localhost/jobs/%d", job_id);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-state");
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    std::optional<ipp_jstate_t> state;
    if (response && cupsLastError() <= IPP_STATUS_OK_CONFLICTING)
        if (ipp_attribute_t* a = ippFindAttribute(response, "job-state", IPP_TAG_ENUM))
            state = static_cast<ipp_jstate_t>(ippGetInteger(a, 0));
    ippDelete(response);
    return state;
}

// What holds a job back on its queue, as far as the queue's state tells.
enum class QueueHold { none, paused, stopped, connecting, gone };

// Whether the device behind a network queue takes a connection; a queue
// whose device is not on the network is taken to answer. The scheduler
// only says so in a message meant for people.
bool device_answers(const char* uri)
{
    if (!uri)
        return true;
    char scheme[32], user[256], host[256], resource[1024];
    int port = 0;
    if (httpSeparateURI(HTTP_URI_CODING_ALL, uri, scheme, sizeof scheme, user, sizeof user, host, sizeof host, &port,
                        resource, sizeof resource) < HTTP_URI_STATUS_OK)
        return true;
    const std::string kind = scheme;
    if (kind != "ipp" && kind != "ipps" && kind != "socket" && kind != "http" && kind != "https" && kind != "lpd")
        return true;
    // A plain connection to the device's port, nothing sent.
    http_t* http = httpConnect2(host, port, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 1000, nullptr);
    if (!http)
        return false;
    httpClose(http);
    return true;
}

QueueHold queue_hold(const std::string& printer)
{
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr);
    if (!dest)
        return QueueHold::gone;
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    const char* reasons = cupsGetOption("printer-state-reasons", dest->num_options, dest->options);
    const std::string why = reasons ? reasons : "";
    const bool stopped = state && std::atoi(state) == IPP_PSTATE_STOPPED;
    const bool answers = device_answers(cupsGetOption("device-uri", dest->num_options, dest->options));
    cupsFreeDests(1, dest);
    // A queue stopped by hand (cupsdisable) says "paused"; any other stop is
    // the printer's own.
    if (stopped)
        return why.find("paused") != std::string::npos ? QueueHold::paused : QueueHold::stopped;
    if (why.find("offline") != std::string::npos || why.find("shutdown") != std::string::npos)
        return QueueHold::stopped;
    if (why.find("connecting-to-device") != std::string::npos || !answers)
        return QueueHold::connecting;
    return QueueHold::none;
}

// The queue accepts a job it cannot print and cancels it afterwards: only
// the job's final state tells. A job its queue holds back for a reason
// already known is not waited for.
PrintResult wait_for_job(const std::string& printer, int job_id)
{
    const auto start = std::chrono::steady_clock::now();
    bool connecting = false;
    auto connecting_since = start;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        const std::optional<ipp_jstate_t> job = job_state_of(job_id);
        if (job == IPP_JSTATE_COMPLETED)
            return printed();
        if (job == IPP_JSTATE_CANCELED) {
            // Removing a queue cancels its jobs: the queue is what went.
            if (queue_hold(printer) == QueueHold::gone)
                return pending(JobState::gone);
            return failed(ipp_failure(IPP_STATUS_ERROR_JOB_CANCELED));
        }
        if (job == IPP_JSTATE_ABORTED)
            return failed(print_failure(IPP_JSTATE_ABORTED, "print_err_job_aborted", "job-state aborted"));
        const QueueHold hold = queue_hold(printer);
        if (!job || hold == QueueHold::gone)
            return pending(JobState::gone);
        if (hold == QueueHold::paused)
            return pending(JobState::paused);
        if (hold == QueueHold::stopped)
            return pending(JobState::stopped);
        if (hold != QueueHold::connecting) {
            connecting = false;
        } else if (!connecting) {
            connecting = true;
            connecting_since = now;
        } else if (now - connecting_since >= UNREACHABLE_AFTER) {
            return pending(JobState::stopped);
        }
        if (now - start >= JOB_WAIT_LIMIT)
            return pending(JobState::waiting);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace

PrintResult send_pdf_job(const std::string& printer, const QueuePaper& paper, const std::string& title,
                         const std::string& pdf)
{
    Queue q(printer);
    if (!q.ok())
        return failed(queue_failure());
    cups_option_t* options = nullptr;
    int n = 0;
    n = cupsAddOption("media", paper.media.c_str(), n, &options);
    n = cupsAddOption("print-scaling", "none", n, &options);
    n = cupsAddOption("nopdfAutoRotate", "true", n, &options);
    n = cupsAddOption("orientation-requested", "3", n, &options);
    const std::unique_ptr<cups_option_t, OptionsFree> owned(options, OptionsFree{n});
    int id = 0;
    if (cupsCreateDestJob(CUPS_HTTP_DEFAULT, q.dest(), q.info(), &id, title.c_str(), n, options) != IPP_STATUS_OK ||
        id <= 0)
        return failed(last_ipp_failure());
    if (cupsStartDestDocument(CUPS_HTTP_DEFAULT, q.dest(), q.info(), id, title.c_str(), CUPS_FORMAT_PDF, 0, nullptr,
                              1) != HTTP_STATUS_CONTINUE ||
        cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.data(), pdf.size()) != HTTP_STATUS_CONTINUE) {
        const PrintFailure why = last_ipp_failure();
        cupsFinishDestDocument(CUPS_HTTP_DEFAULT, q.dest(), q.info());
        // A job started and never ended must not linger in the queue.
        cupsCancelDestJob(CUPS_HTTP_DEFAULT, q.dest(), id);
        return failed(why);
    }
    if (cupsFinishDestDocument(CUPS_HTTP_DEFAULT, q.dest(), q.info()) != IPP_STATUS_OK) {
        const PrintFailure why = last_ipp_failure();
        cupsCancelDestJob(CUPS_HTTP_DEFAULT, q.dest(), id);
        return failed(why);
    }
    return wait_for_job(printer, id);
}

}  // namespace bank_draft
