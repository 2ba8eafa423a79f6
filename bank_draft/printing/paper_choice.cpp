/*
 * Names the bill form, builds the paper list a user picks from, and decides what is selected in it
 * beforehand. Name, suffix and size match all start from the same form, so they agree for any
 * sheet. The list puts the bill entry at index 0, which is why the paper selection falls back to
 * 0. A choice is remembered by form name per printer and looked up again in a freshly built list.
 */
#include "printing/paper_choice.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bank_draft {

namespace {

constexpr std::int64_t BILL_TOLERANCE_UM = 5000;

// A size as a form name writes it: whole millimetres bare, else to the
// hundredth without trailing zeros.
std::string mm_text(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    // The two decimals guarantee a point, which stops the stripping: "100.00" becomes "100." and
    // not "1"; the point goes next.
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.')
        s.pop_back();
    return s;
}

}  // namespace

PaperSpec bill_paper(const SheetSize& sheet)
{
    if (sheet.is_bill())
        return {BILL_FORM_NAME, mm(175), mm(115)};
    return {"Bill Of Exchange " + mm_text(sheet.width_mm) + "x" + mm_text(sheet.height_mm), mm(sheet.width_mm),
            mm(sheet.height_mm)};
}

std::string bill_entry_suffix(const SheetSize& sheet)
{
    if (sheet.is_bill())
        return BILL_ENTRY_SUFFIX;
    const PaperSpec form = bill_paper(sheet);
    // The form's name ends with its size as "WxH"; the suffix spaces it out.
    const std::string size = form.form_name.substr(form.form_name.rfind(' ') + 1);
    const auto x = size.find('x');
    return "  (" + size.substr(0, x) + " x " + size.substr(x + 1) + " mm)";
}

bool matches_bill_size(Length width, Length height, const SheetSize& sheet)
{
    const PaperSpec form = bill_paper(sheet);
    // The limit is inclusive: 180 x 115 mm still matches a 175 x 115 form, while the turned 115 x
    // 175 does not.
    return std::llabs(width.um - form.width.um) <= BILL_TOLERANCE_UM &&
           std::llabs(height.um - form.height.um) <= BILL_TOLERANCE_UM;
}

std::vector<PaperEntry> paper_entries(const std::vector<PaperSpec>& papers, const std::string& default_label,
                                      const SheetSize& sheet)
{
    // The first match in the printer's order wins.
    const auto bill = std::find_if(papers.begin(), papers.end(),
                                   [&](const PaperSpec& p) { return matches_bill_size(p.width, p.height, sheet); });
    const std::string suffix = bill_entry_suffix(sheet);
    std::vector<PaperEntry> entries;
    if (bill != papers.end())
        entries.push_back({bill->form_name + suffix, *bill});
    else
        entries.push_back({bill_paper(sheet).form_name + suffix, bill_paper(sheet)});
    // Skips by name, so a second paper with the bill paper's name is dropped too, while one of
    // similar size under another name stays listed.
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
    // Also the answer for an empty list, so the caller must check for that before indexing.
    return 0;
}

std::size_t preselected_printer(const std::vector<std::string>& printers, const std::optional<std::string>& last_chosen,
                                const std::optional<std::string>& default_name)
{
    // Checked here first, because the two-argument form would answer 0 for a printer no longer
    // listed and the default would never get its turn.
    if (last_chosen && std::find(printers.begin(), printers.end(), *last_chosen) != printers.end())
        return preselected_printer(printers, last_chosen);
    return preselected_printer(printers, default_name);
}

std::size_t preselected_paper(const std::vector<PaperEntry>& entries, const PrintChoice& choice,
                              const std::string& printer)
{
    const auto last = choice.papers.find(printer);
    // No record means nothing was chosen here yet; a record without a name means the printer's
    // default was chosen.
    if (last == choice.papers.end())
        return 0;
    const std::optional<std::string>& name = last->second;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::optional<PaperSpec>& paper = entries[i].paper;
        // A named paper matches by form name, and the default entry matches a record without a
        // name.
        if (paper ? name && paper->form_name == *name : !name)
            return i;
    }
    return 0;
}

void remember_print_choice(PrintChoice& choice, const std::string& printer, const std::optional<PaperSpec>& paper)
{
    choice.printer = printer;
    // The default is stored as an empty value and not erased, so that it can be told from no
    // choice.
    choice.papers[printer] = paper ? std::optional(paper->form_name) : std::nullopt;
}

}  // namespace bank_draft
