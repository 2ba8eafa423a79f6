#include "printing/paper_choice.h"

#include <algorithm>
#include <cstdlib>

namespace bank_draft {

namespace {
constexpr std::int64_t BILL_WIDTH_UM = 175000;
constexpr std::int64_t BILL_HEIGHT_UM = 115000;
constexpr std::int64_t BILL_TOLERANCE_UM = 5000;
}  // namespace

bool matches_bill_size(Length width, Length height)
{
    return std::llabs(width.um - BILL_WIDTH_UM) <= BILL_TOLERANCE_UM &&
           std::llabs(height.um - BILL_HEIGHT_UM) <= BILL_TOLERANCE_UM;
}

std::vector<PaperEntry> paper_entries(const std::vector<PaperSpec>& papers, const std::string& default_label)
{
    const auto bill = std::find_if(papers.begin(), papers.end(),
                                   [](const PaperSpec& p) { return matches_bill_size(p.width, p.height); });
    std::vector<PaperEntry> entries;
    if (bill != papers.end())
        entries.push_back({bill->form_name + BILL_ENTRY_SUFFIX, *bill});
    else
        entries.push_back({BILL_FORM_NAME + BILL_ENTRY_SUFFIX,
                           PaperSpec{BILL_FORM_NAME, {BILL_WIDTH_UM}, {BILL_HEIGHT_UM}}});
    for (const PaperSpec& p : papers)
        if (bill == papers.end() || p.form_name != bill->form_name)
            entries.push_back({p.form_name, p});
    entries.push_back({default_label, std::nullopt});
    return entries;
}

std::size_t preselected_printer(const std::vector<std::string>& printers, const std::optional<std::string>& default_name)
{
    if (default_name) {
        const auto it = std::find(printers.begin(), printers.end(), *default_name);
        if (it != printers.end())
            return static_cast<std::size_t>(it - printers.begin());
    }
    return 0;
}

std::size_t preselected_printer(const std::vector<std::string>& printers, const std::optional<std::string>& last_chosen,
                                const std::optional<std::string>& default_name)
{
    if (last_chosen && std::find(printers.begin(), printers.end(), *last_chosen) != printers.end())
        return preselected_printer(printers, last_chosen);
    return preselected_printer(printers, default_name);
}

std::size_t preselected_paper(const std::vector<PaperEntry>& entries, const PrintChoice& choice,
                              const std::string& printer)
{
    const auto last = choice.papers.find(printer);
    if (last == choice.papers.end())
        return 0;
    const std::optional<std::string>& name = last->second;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::optional<PaperSpec>& paper = entries[i].paper;
        if (paper ? name && paper->form_name == *name : !name)
            return i;
    }
    return 0;
}

void remember_print_choice(PrintChoice& choice, const std::string& printer, const std::optional<PaperSpec>& paper)
{
    choice.printer = printer;
    choice.papers[printer] = paper ? std::optional(paper->form_name) : std::nullopt;
}

}  // namespace bank_draft
