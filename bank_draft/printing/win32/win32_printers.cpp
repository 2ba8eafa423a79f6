// The printers on Windows: the spooler's printers and forms, a sheet as a
// device context made with the driver's device mode measures it, and a job
// as one bitmap stretched onto that device context.

#include "printing/print_platform.h"
#include "printing/win32/device_job.h"
#include "printing/win32/spooler.h"
#include "printing/win32/spooler_api.h"
#include "printing/win32/win32_error_text.h"

#include <utility>

namespace bank_draft {

namespace {

// The last error, or 1 when the spooler tells none: a failure always has a code.
PrintFailure last_failure(SpoolerApi& api)
{
    const std::uint32_t code = api.last_error();
    return win32_failure(code != 0 ? code : 1);
}

// The device mode a job on `paper` is made with, or why there is none: the
// printer out of reach (the failure), or the paper refused by the driver.
struct DeviceRequest {
    std::optional<DevMode> devmode;
    std::optional<PrintFailure> failure;
    bool refused = false;
    const std::byte* data() const { return devmode ? devmode->data() : nullptr; }
};

DeviceRequest device_request(SpoolerApi& api, const std::string& printer, const std::optional<PaperSpec>& paper)
{
    DeviceRequest r;
    r.devmode = build_devmode(printer, paper);
    if (paper && !r.devmode) {
        // No device mode because the printer (or its server) cannot be
        // reached is a failure with its reason, not a paper the driver refused.
        PrinterHandle handle = nullptr;
        if (!api.open_printer(printer, PrinterAccess::none, handle)) {
            r.failure = last_failure(api);
            return r;
        }
        api.close_printer(handle);
        r.refused = true;
    }
    return r;
}

PrintResult failed(PrintFailure why) { return {PrintResult::Kind::failed, JobState::printed, std::move(why)}; }

class Win32Printers final : public PrintPlatform {
public:
    std::vector<std::string> printers() override { return enum_printers(); }

    std::optional<std::string> default_printer() override { return bank_draft::default_printer(); }

    std::vector<PaperSpec> papers(const std::string& printer) override
    {
        std::vector<PaperSpec> out;
        for (const FormRecord& f : enum_forms(printer))
            out.push_back({f.name, {f.cx}, {f.cy}});
        return out;
    }

    SheetFound sheet_for(const std::string& printer, const std::optional<PaperSpec>& paper) override
    {
        SpoolerApi& api = spooler_api();
        const DeviceRequest request = device_request(api, printer, paper);
        if (request.failure || request.refused)
            return {std::nullopt, request.failure};
        const DeviceContext dc(api, printer, request.data());
        if (!dc)
            return {std::nullopt, win32_failure(api.last_error())};
        const std::optional<Sheet> sheet = sheet_of(dc);
        if (!sheet)
            return {std::nullopt, last_failure(api)};
        return {sheet, std::nullopt};
    }

    PrintResult print_image(const std::string& printer, const std::optional<PaperSpec>& paper,
                            const std::string& job_name, RgbImage image, const ImagePlacement& at) override
    {
        SpoolerApi& api = spooler_api();
        const DeviceRequest request = device_request(api, printer, paper);
        if (request.failure)
            return failed(*request.failure);
        if (request.refused)
            return failed(win32_failure(print_error::not_supported));
        const DeviceContext dc(api, printer, request.data());
        if (!dc)
            return failed(win32_failure(api.last_error()));
        const int dpi_x = dc.caps(LOGPIXELSX);
        const int dpi_y = dc.caps(LOGPIXELSY);
        if (dpi_x <= 0 || dpi_y <= 0)
            return failed(last_failure(api));
        const DibImage dib = pack_dib(std::move(image));
        if (api.start_doc(dc.get(), job_name, {}) <= 0)
            return failed(last_failure(api));
        const DeviceRect r = device_rect(dpi_x, dpi_y, dc.caps(PHYSICALOFFSETX), dc.caps(PHYSICALOFFSETY), at);
        api.start_page(dc.get());
        const int drawn = api.stretch_dib(dc.get(), {r.x, r.y, r.width, r.height, dib.header.width, -dib.header.height},
                                          dib.bits.data(), dib.header);
        api.end_page(dc.get());
        // The job's end is checked too: a job the spooler cancels or aborts
        // has not been printed.
        const int ended = api.end_doc(dc.get());
        if (drawn <= 0 || ended <= 0)
            return failed(last_failure(api));
        if (const JobState state = api.job_state(dc.get()); state != JobState::printed)
            return {PrintResult::Kind::pending, state, {}};
        return {PrintResult::Kind::printed, JobState::printed, {}};
    }

    PaperAdded add_paper(const std::string& printer, const PaperSpec& paper) override
    {
        const std::optional<std::uint32_t> refused = add_form(printer, paper);
        if (!refused)
            return {PaperAdded::Kind::added, {}};
        if (form_already_there(*refused))
            return {PaperAdded::Kind::exists, {}};
        return {PaperAdded::Kind::failed, win32_failure(*refused)};
    }
};

}  // namespace

PrintPlatform& system_print_platform()
{
    static Win32Printers platform;
    return platform;
}

}  // namespace bank_draft
