/*
 * Finds out by measuring from which height a printer really follows a requested paper. The default
 * sheet's printable size is the baseline; a binary search then asks for sheets of varying height
 * and takes one as honoured when its printable height differs from that baseline.
 */
#include "printing/paper_probe.h"

#include "printing/print_platform.h"

#include <cmath>
#include <utility>

namespace bank_draft {

namespace {

// The printable size of the sheet `printer` keeps for `paper` (none: its
// default), or none when it keeps none or tells no resolution.
std::optional<std::pair<double, double>> printable_mm(const std::string& printer, const std::optional<PaperSpec>& paper)
{
    const SheetFound found = print_platform().sheet_for(printer, paper);
    if (!found.sheet || found.sheet->dpi_x <= 0 || found.sheet->dpi_y <= 0)
        return std::nullopt;
    return std::make_pair(found.sheet->printable_width().mm(), found.sheet->printable_height().mm());
}

}  // namespace

std::optional<int> search_min_height(const std::function<bool(int)>& honored)
{
    int lo = PROBE_MIN_MM;
    int hi = PROBE_MAX_MM;
    if (honored(lo))
        return lo;
    if (!honored(hi))
        return std::nullopt;
    // Here hi is always honoured and all below lo is taken as refused. With a threshold of 200,
    // mid 290 lowers hi to 290, then mid 185 raises lo to 186.
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (honored(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

std::optional<PaperProbe> paper_probe(const std::string& printer)
{
    const auto defaults = printable_mm(printer, std::nullopt);
    if (!defaults)
        return std::nullopt;
    PaperProbe probe{defaults->first, defaults->second, std::nullopt};
    probe.min_h = search_min_height([&](int h) {
        const auto size = printable_mm(printer, PaperSpec{"probe", mm(175), mm(h)});
        // A sheet that cannot be measured counts as not honoured.
        return size && std::abs(size->second - probe.default_h) > 2.0;
    });
    return probe;
}

}  // namespace bank_draft
