#pragma once

#include "printing/paper_choice.h"
#include "printing/print_platform.h"
#include "render/bill_size.h"

#include <optional>
#include <string>
#include <vector>

namespace bank_draft {

// One printer's registration: added, already there, or refused and why.
struct FormResult {
    std::string printer;
    PaperAdded result;
    bool operator==(const FormResult&) const = default;
};

// The result of one registration run: a run report, a relaunch, or a refusal.
struct FormInstallReport {
    int added = 0, exists = 0, failed = 0, total = 0;
    std::vector<FormResult> results;
    // The spooler restart: none when not tried or not needed.
    std::optional<bool> restarted;
    bool relaunching = false;
    std::optional<long> error;  // the relaunch's failure code
    std::string form_name = BILL_FORM_NAME;  // the form registered
};

// Adds the bill form to every printer, one after the other; a refusal never
// stops the others, and nothing is undone.
std::vector<FormResult> add_print_format_to_all(const SheetSize& sheet = {});

// Counts the results: added, already present, failed.
FormInstallReport count_form_results(std::vector<FormResult> results);

// Elevated: registers, counts, and restarts the spooler when a form was
// added. Otherwise starts an elevated copy.
FormInstallReport launch_add_print_format(const SheetSize& sheet = {});

// The message box of a registration run.
struct RegistrationMessage {
    bool error = false;
    std::string title;
    std::string text;
};
RegistrationMessage registration_message(const FormInstallReport& report);

}  // namespace bank_draft
