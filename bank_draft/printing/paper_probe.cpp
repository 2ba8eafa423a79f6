#include "printing/paper_probe.h"

#include "printing/print_platform.h"
#include "printing/spooler.h"

#include <cmath>
#include <utility>

namespace bank_draft {

namespace {

// The printable size of a device context made with `dm` (null: the
// defaults), or none when none can be made or it reports no resolution.
std::optional<std::pair<double, double>> printable_mm(const std::string& printer, const std::byte* dm)
{
    PrintPlatform& p = print_platform();
    DeviceHandle dc = p.create_dc(printer, dm);
    if (!dc)
        return std::nullopt;
    const int dpi_x = p.device_caps(dc, LOGPIXELSX);
    const int dpi_y = p.device_caps(dc, LOGPIXELSY);
    const int w = p.device_caps(dc, HORZRES);
    const int h = p.device_caps(dc, VERTRES);
    p.delete_dc(dc);
    if (dpi_x <= 0 || dpi_y <= 0)
        return std::nullopt;
    return std::make_pair(w * 25.4 / dpi_x, h * 25.4 / dpi_y);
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
    const auto defaults = printable_mm(printer, nullptr);
    if (!defaults)
        return std::nullopt;
    PaperProbe probe{defaults->first, defaults->second, std::nullopt};
    probe.min_h = search_min_height([&](int h) {
        const auto dm = build_devmode(printer, PaperSpec{"probe", 175000, h * 1000L});
        if (!dm)
            return false;
        const auto size = printable_mm(printer, dm->data());
        return size && std::abs(size->second - probe.default_h) > 2.0;
    });
    return probe;
}

}  // namespace bank_draft
