/*
 * Turns an IPP status into a PrintFailure through a fixed table of message keys. The status comes
 * from the caller, from the last CUPS call, or, for a queue that cannot be used, from a short test
 * connection that tells a missing queue from a silent server.
 */
#include "printing/cups/ipp_status_text.h"

#include "printing/print_error_text.h"

#include <cups/cups.h>

#include <map>

namespace bank_draft {

PrintFailure ipp_failure(long status)
{
    static const std::map<long, const char*> words = {
        {IPP_STATUS_ERROR_FORBIDDEN, "print_err_access_denied"},
        {IPP_STATUS_ERROR_NOT_AUTHENTICATED, "print_err_access_denied"},
        {IPP_STATUS_ERROR_NOT_AUTHORIZED, "print_err_access_denied"},
        {IPP_STATUS_ERROR_NOT_POSSIBLE, "print_err_not_supported"},
        {IPP_STATUS_ERROR_NOT_FOUND, "print_err_no_printer"},
        {IPP_STATUS_ERROR_GONE, "print_err_printer_deleted"},
        {IPP_STATUS_ERROR_OPERATION_NOT_SUPPORTED, "print_err_not_supported"},
        {IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, "print_err_server_unreachable"},
        {IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS, "print_err_not_accepting"},
        {IPP_STATUS_ERROR_BUSY, "print_err_busy"},
        {IPP_STATUS_ERROR_JOB_CANCELED, "print_err_job_cancelled"},
    };
    const auto it = words.find(status);
    // A status the table lacks keeps its number but goes on with a null key.
    return print_failure(status, it == words.end() ? nullptr : it->second);
}

// Call this straight after the failed CUPS call, as a later one replaces the status.
PrintFailure last_ipp_failure() { return ipp_failure(static_cast<long>(cupsLastError())); }

namespace {

// Whether the scheduler takes a connection at all.
bool server_answers()
{
    // Blocks for up to 2000 ms when the server does not answer.
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 2000, nullptr);
    if (!http)
        return false;
    httpClose(http);
    return true;
}

}  // namespace

PrintFailure queue_failure()
{
    return ipp_failure(server_answers() ? IPP_STATUS_ERROR_NOT_FOUND : IPP_STATUS_ERROR_SERVICE_UNAVAILABLE);
}

}  // namespace bank_draft
