/*
 * Words a failure for the user: the text given for the code, or else its number, alone or with a
 * translated cause.
 */
#include "printing/print_error_text.h"

#include "translations.h"

namespace bank_draft {

PrintFailure print_failure(long code, const char* cause_key, const std::string& code_text)
{
    const std::string shown = code_text.empty() ? std::to_string(code) : code_text;
    if (!cause_key)
        return {code, shown};
    return {code, t("print_error_with_code", {{"cause", t(cause_key)}, {"code", shown}})};
}

}  // namespace bank_draft
