/*
 * Turns a spooler's numeric failure code into a failure that carries the code and, where the table
 * knows it, a message key for the cause. A separate test recognises the codes for a form that
 * exists, which add_paper asks before it reports a failure.
 */
#include "printing/win32/win32_error_text.h"

#include "printing/print_error_text.h"
#include "printing/win32/spooler_api.h"

#include <map>

namespace bank_draft {

PrintFailure win32_failure(std::uint32_t code)
{
    static const std::map<std::uint32_t, const char*> words = {
        {print_error::access_denied, "print_err_access_denied"},
        {print_error::job_cancelled, "print_err_job_cancelled"},
        {print_error::invalid_parameter, "print_err_invalid_parameter"},
        {print_error::not_supported, "print_err_not_supported"},
        {print_error::job_aborted, "print_err_job_aborted"},
        {print_error::server_unreachable, "print_err_server_unreachable"},
        {print_error::invalid_printer_name, "print_err_no_printer"},
        {print_error::printer_deleted, "print_err_printer_deleted"},
        {print_error::printer_not_found, "print_err_no_printer"},
    };
    // A code outside the table passes a null key, so its number still reaches print_failure.
    const auto it = words.find(code);
    return print_failure(static_cast<long>(code), it == words.end() ? nullptr : it->second);
}

bool form_already_there(std::uint32_t code)
{
    return code == print_error::form_exists || code == print_error::already_exists || code == print_error::file_exists;
}

}  // namespace bank_draft
