#include "printing/print_error_text.h"

#include "printing/print_platform.h"
#include "translations.h"

#include <map>

namespace bank_draft {

std::string print_error_text(long code)
{
    // IPP status codes, as a CUPS spooler reports them, lie from 0x400 up.
    static const std::map<long, const char*> words = {
        {print_error::access_denied, "print_err_access_denied"},
        {print_error::job_cancelled, "print_err_job_cancelled"},
        {print_error::invalid_parameter, "print_err_invalid_parameter"},
        {print_error::not_supported, "print_err_not_supported"},
        {print_error::job_aborted, "print_err_job_aborted"},
        {print_error::server_unreachable, "print_err_server_unreachable"},
        {print_error::invalid_printer_name, "print_err_no_printer"},
        {print_error::printer_deleted, "print_err_printer_deleted"},
        {print_error::printer_not_found, "print_err_no_printer"},
        {0x401, "print_err_access_denied"},       // forbidden
        {0x402, "print_err_access_denied"},       // not authenticated
        {0x403, "print_err_access_denied"},       // not authorized
        {0x406, "print_err_no_printer"},          // not found
        {0x407, "print_err_printer_deleted"},     // gone
        {0x502, "print_err_server_unreachable"},  // service unavailable
        {0x506, "print_err_not_accepting"},       // not accepting jobs
        {0x507, "print_err_busy"},                // busy
        {0x508, "print_err_job_cancelled"},       // job canceled
    };
    const auto it = words.find(code);
    const std::string number = std::to_string(code);
    if (it == words.end())
        return number;
    return t("print_error_with_code", {{"cause", t(it->second)}, {"code", number}});
}

}  // namespace bank_draft
