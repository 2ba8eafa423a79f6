#pragma once

#include "printing/print_platform.h"
#include "render/bill_size.h"
#include "settings.h"

#include <optional>
#include <string>
#include <vector>

namespace bank_draft {

// The bill paper as it is added to printers and asked of them: the form of
// `sheet`, named "Bill Of Exchange 175x115" for the bill's own size and
// "Bill Of Exchange WxH" with the numbers of any other.
PaperSpec bill_paper(const SheetSize& sheet = {});

// The size suffix of the bill paper's entry, the same in both languages.
inline const std::string BILL_ENTRY_SUFFIX = "  (175 x 115 mm)";
// The same for the form of `sheet`: "  (W x H mm)".
std::string bill_entry_suffix(const SheetSize& sheet);

// Within 5 mm of the form's size (175 x 115 mm unless a layout names
// another) on each axis, in the form's own orientation.
bool matches_bill_size(Length width, Length height, const SheetSize& sheet = {});

// One entry of the paper list: its label and the paper it stands for
// (none: the printer's default).
struct PaperEntry {
    std::string label;
    std::optional<PaperSpec> paper;
    bool operator==(const PaperEntry&) const = default;
};

// The paper list for a printer's papers: the bill paper first (the
// printer's own paper of the form's size when it has one, else the form
// itself), then its other papers in the printer's order, last `default_label`.
std::vector<PaperEntry> paper_entries(const std::vector<PaperSpec>& papers, const std::string& default_label,
                                      const SheetSize& sheet = {});

// The printer preselected: the default one when it is listed, else the first.
std::size_t preselected_printer(const std::vector<std::string>& printers, const std::optional<std::string>& default_name);
// The same, the printer last chosen coming first when it is still listed.
std::size_t preselected_printer(const std::vector<std::string>& printers, const std::optional<std::string>& last_chosen,
                                const std::optional<std::string>& default_name);

// The paper preselected on `printer`: the one last chosen there (`choice`)
// when the list still holds it, else the bill entry (0).
std::size_t preselected_paper(const std::vector<PaperEntry>& entries, const PrintChoice& choice,
                              const std::string& printer);

// Notes `paper` as the last one chosen on `printer`, and the printer as the
// last one chosen.
void remember_print_choice(PrintChoice& choice, const std::string& printer, const std::optional<PaperSpec>& paper);

}  // namespace bank_draft
