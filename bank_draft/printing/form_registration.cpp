/*
 * Registers the bill form on the printers and tells the user how it went. With admin rights the
 * run goes through every printer, counts the outcomes and may restart the spooler; without them it
 * asks the platform for an elevated copy and registers nothing itself. Either way one report comes
 * back, and the message text is made from that report alone.
 */
#include "printing/form_registration.h"

#include "printing/registration_platform.h"
#include "translations.h"

#include <utility>

namespace bank_draft {

std::vector<FormResult> add_print_format_to_all(const SheetSize& sheet)
{
    PrintPlatform& platform = print_platform();
    const PaperSpec paper = bill_paper(sheet);
    std::vector<FormResult> results;
    // Results keep the platform's printer order. With no printers the list is empty and all counts
    // stay zero.
    for (const std::string& name : platform.printers())
        results.push_back({name, platform.add_paper(name, paper)});
    return results;
}

FormInstallReport count_form_results(std::vector<FormResult> results)
{
    FormInstallReport report;
    for (const FormResult& r : results) {
        switch (r.result.kind) {
            case PaperAdded::Kind::added:
                ++report.added;
                break;
            case PaperAdded::Kind::exists:
                ++report.exists;
                break;
            case PaperAdded::Kind::failed:
                ++report.failed;
                break;
        }
    }
    // The total is taken before the move, which leaves the vector's size unspecified.
    report.total = static_cast<int>(results.size());
    report.results = std::move(results);
    return report;
}

FormInstallReport launch_add_print_format(const SheetSize& sheet)
{
    RegistrationPlatform& platform = registration_platform();
    if (platform.is_admin()) {
        FormInstallReport report = count_form_results(add_print_format_to_all(sheet));
        // Replaces the default name, which would be wrong for a sheet of another size.
        report.form_name = bill_paper(sheet).form_name;
        // Left alone when nothing changed.
        if (report.added > 0)
            report.restarted = platform.restart_spooler();
        return report;
    }
    FormInstallReport report;
    const long code = platform.relaunch_elevated();
    // Above 32 counts as started. Any other code is stored as the error, even 0, because readers
    // test whether an error is present and not its value.
    if (code > 32)
        report.relaunching = true;
    else
        report.error = code;
    return report;
}

RegistrationMessage registration_message(const FormInstallReport& report)
{
    RegistrationMessage message{false, t("format_title"), {}};
    // Error and relaunch are looked at first: the counts in such a report are all zero and would
    // read as a finished run.
    if (report.error) {
        message.error = true;
        message.text = t("format_admin_denied");
    } else if (report.relaunching) {
        message.text = t(registration_platform().admin_needed_key());
    } else {
        message.text = t("format_done", {{"fmt", report.form_name},
                                         {"added", std::int64_t{report.added}},
                                         {"exists", std::int64_t{report.exists}},
                                         {"failed", std::int64_t{report.failed}},
                                         {"total", std::int64_t{report.total}}});
        // Each printer that failed, with why, so that the user knows where
        // to look.
        std::string failures;
        // Gathered apart from the message, so that the list heading appears only when some printer
        // failed.
        for (const FormResult& r : report.results)
            if (r.result.kind == PaperAdded::Kind::failed)
                failures +=
                    "\n" + t("format_failed_printer", {{"printer", r.printer}, {"reason", r.result.failure.words}});
        if (!failures.empty())
            message.text += "\n\n" + t("format_failed_list") + failures;
        // The outer test asks whether a restart was tried, the inner one whether it worked.
        if (report.added > 0 && report.restarted)
            message.text += "\n\n" + t(*report.restarted ? "format_spooler_restarted" : "format_spooler_failed");
    }
    return message;
}

}  // namespace bank_draft
