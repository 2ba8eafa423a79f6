#include "printing/print_job.h"

#include <algorithm>
#include <cmath>

namespace bank_draft {

namespace {

constexpr double MM_PER_INCH = 25.4;
constexpr double SIZE_TOLERANCE_MM = 15.0;

// Nearest integer, halves to the even neighbour (the default rounding mode).
int nearest(double v) { return static_cast<int>(std::nearbyint(v)); }

// A device context made for one job, deleted on every path.
class DeviceContext {
public:
    DeviceContext(PrintPlatform& platform, const std::string& printer, const std::byte* devmode)
        : platform_(platform), dc_(platform.create_dc(printer, devmode))
    {
    }
    ~DeviceContext()
    {
        if (dc_)
            platform_.delete_dc(dc_);
    }
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;
    explicit operator bool() const { return dc_ != nullptr; }
    DeviceHandle get() const { return dc_; }
    int caps(int index) const { return platform_.device_caps(dc_, index); }

private:
    PrintPlatform& platform_;
    DeviceHandle dc_;
};

// A failure whose last-error value is unknown still carries a code.
PrintOutcome failed_nonzero(PrintPlatform& platform)
{
    const std::uint32_t code = platform.last_error();
    return PrintOutcome::failed(code != 0 ? static_cast<long>(code) : 1);
}

}  // namespace

DibImage pack_dib(RgbImage image)
{
    const std::size_t w = static_cast<std::size_t>(image.width);
    const std::size_t h = static_cast<std::size_t>(image.height);
    const std::size_t stride = static_cast<std::size_t>(image.stride);
    const std::size_t aligned = (3 * w + 3) / 4 * 4;
    DibImage dib;
    dib.header.width = image.width;
    dib.header.height = -image.height;
    // Red and blue swap, and each row ends with zero bytes up to its aligned
    // length. Rows already that far apart are done where they lie: a page at
    // 600 dpi is some 34 MB.
    const bool in_place = stride == aligned;
    if (in_place)
        dib.bits = std::move(image.pixels);
    else
        dib.bits.assign(aligned * h, 0);
    for (std::size_t y = 0; y < h; ++y) {
        const unsigned char* src = (in_place ? dib.bits.data() : image.pixels.data()) + y * stride;
        std::uint8_t* dst = dib.bits.data() + y * aligned;
        for (std::size_t x = 0; x < 3 * w; x += 3) {
            const std::uint8_t r = src[x];
            dst[x + 1] = src[x + 1];
            dst[x] = src[x + 2];
            dst[x + 2] = r;
        }
        std::fill(dst + 3 * w, dst + aligned, 0);
    }
    dib.bits.resize(aligned * h);
    return dib;
}

Placement bill_placement(int dpi_x, int dpi_y, int physical_offset_x, int physical_offset_y, double offset_x_mm,
                         double offset_y_mm, double scale_x, double scale_y)
{
    // Each product divides by 25.4 first, then multiplies by the resolution.
    return {
        -physical_offset_x + nearest(offset_x_mm / MM_PER_INCH * dpi_x),
        -physical_offset_y + nearest(offset_y_mm / MM_PER_INCH * dpi_y),
        nearest(BILL_PDF_WIDTH_MM * scale_x / MM_PER_INCH * dpi_x),
        nearest(BILL_PDF_HEIGHT_MM * scale_y / MM_PER_INCH * dpi_y),
    };
}

std::optional<PrintableArea> measure_printable_area(const std::string& printer, const std::optional<PaperSpec>& paper)
{
    PrintPlatform& platform = print_platform();
    const std::optional<DevMode> devmode = build_devmode(printer, paper);
    DeviceContext dc(platform, printer, devmode ? devmode->data() : nullptr);
    if (!dc)
        return std::nullopt;
    const int dpi_x = dc.caps(LOGPIXELSX);
    const int dpi_y = dc.caps(LOGPIXELSY);
    const int horzres = dc.caps(HORZRES);
    const int vertres = dc.caps(VERTRES);
    if (dpi_x <= 0 || dpi_y <= 0 || horzres <= 0 || vertres <= 0)
        return std::nullopt;
    auto mm_x = [dpi_x](int px) { return px * MM_PER_INCH / dpi_x; };
    auto mm_y = [dpi_y](int px) { return px * MM_PER_INCH / dpi_y; };
    const int left = std::max(dc.caps(PHYSICALOFFSETX), 0);
    const int top = std::max(dc.caps(PHYSICALOFFSETY), 0);
    // A driver that does not tell the sheet's size gets margins alike on
    // both sides.
    int width = dc.caps(PHYSICALWIDTH);
    int height = dc.caps(PHYSICALHEIGHT);
    if (width < left + horzres)
        width = horzres + 2 * left;
    if (height < top + vertres)
        height = vertres + 2 * top;
    return PrintableArea{mm_x(width), mm_y(height), mm_x(left), mm_y(top), mm_x(left + horzres), mm_y(top + vertres)};
}

PrintOutcome run_print_job(const PrintRequest& request, const PageRaster& raster)
{
    PrintPlatform& platform = print_platform();
    const std::optional<DevMode> devmode = build_devmode(request.printer, request.paper);
    if (request.paper && !devmode) {
        // No device mode because the printer (or its server) cannot be
        // reached is a failure with its reason, not a paper the driver refused.
        PrinterHandle handle = nullptr;
        if (!platform.open_printer(request.printer, PrinterAccess::none, handle))
            return failed_nonzero(platform);
        platform.close_printer(handle);
        // The bill form refused outright: no point measuring the default paper.
        if (request.paper->form_name == BILL_FORM_NAME)
            return PrintOutcome::clamped();
    }

    DeviceContext dc(platform, request.printer, devmode ? devmode->data() : nullptr);
    if (!dc)
        return PrintOutcome::failed(static_cast<long>(platform.last_error()));

    const int horzres = dc.caps(HORZRES);
    const int vertres = dc.caps(VERTRES);
    const int dpi_x = dc.caps(LOGPIXELSX);
    const int dpi_y = dc.caps(LOGPIXELSY);
    if (horzres <= 0 || vertres <= 0 || dpi_x <= 0 || dpi_y <= 0)
        return failed_nonzero(platform);

    // Drivers may keep their own paper; the printable area tells what they
    // really chose.
    const double w_mm = static_cast<double>(horzres) / dpi_x * MM_PER_INCH;
    const double h_mm = static_cast<double>(vertres) / dpi_y * MM_PER_INCH;
    if (request.paper) {
        const double w_req = request.paper->width / 1000.0;
        const double h_req = request.paper->height / 1000.0;
        if (!(std::fabs(w_mm - w_req) <= SIZE_TOLERANCE_MM && std::fabs(h_mm - h_req) <= SIZE_TOLERANCE_MM))
            return PrintOutcome::clamped();
    }

    const DibImage dib = pack_dib(raster(request.pdf_path, std::max(dpi_x, dpi_y)));

    if (platform.start_doc(dc.get(), request.job_name, {}) <= 0)
        return failed_nonzero(platform);

    const Placement at = bill_placement(dpi_x, dpi_y, dc.caps(PHYSICALOFFSETX), dc.caps(PHYSICALOFFSETY),
                                        request.offset_x_mm, request.offset_y_mm, request.scale_x, request.scale_y);
    platform.start_page(dc.get());
    const int drawn = platform.stretch_dib(
        dc.get(), {at.x, at.y, at.width, at.height, dib.header.width, -dib.header.height}, dib.bits.data(), dib.header);
    platform.end_page(dc.get());
    // The job's end is checked too: a job the spooler cancels or aborts has
    // not been printed.
    const int ended = platform.end_doc(dc.get());
    if (drawn <= 0 || ended <= 0)
        return failed_nonzero(platform);
    if (const JobState state = platform.job_state(dc.get()); state != JobState::printed)
        return PrintOutcome::pending(state);
    return PrintOutcome::printed(w_mm, h_mm);
}

}  // namespace bank_draft
