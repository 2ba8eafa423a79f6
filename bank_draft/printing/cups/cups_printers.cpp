// The printers on CUPS: the destinations, their papers as the queue lists
// them, and a job as one PDF page exactly the size of the sheet with the
// picture drawn at its place. Failures are CUPS's own IPP status codes.

#include "printing/cups/cups_job.h"
#include "printing/cups/cups_paper_add.h"
#include "printing/cups/cups_queue.h"
#include "printing/cups/ipp_status_text.h"
#include "printing/cups/queue_paper.h"
#include "printing/cups/sheet_pdf.h"
#include "printing/print_platform.h"

#include <cups/cups.h>

#include <cmath>

namespace bank_draft {

namespace {

Length hundredths(int v) { return {static_cast<std::int64_t>(v) * 10}; }

// A length on the device's pixel grid, in points: the queue rasterises the
// page at `dpi`, and a picture whose edges fall between its pixels would
// come out a pixel wider.
double snapped_points(Length length, int dpi) { return std::nearbyint(length.pixels(dpi)) * 72.0 / dpi; }

PaperRequest request_of(const std::optional<PaperSpec>& paper)
{
    if (!paper)
        return {};
    return {paper->form_name, std::make_pair(paper->width, paper->height)};
}

class CupsPrinters final : public PrintPlatform {
public:
    std::vector<std::string> printers() override
    {
        cups_dest_t* dests = nullptr;
        const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i)
            if (!dests[i].instance)
                names.push_back(dests[i].name);
        cupsFreeDests(n, dests);
        return names;
    }

    std::optional<std::string> default_printer() override
    {
        cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
        if (!dest)
            return std::nullopt;
        std::string name = dest->name;
        cupsFreeDests(1, dest);
        return name;
    }

    std::vector<PaperSpec> papers(const std::string& printer) override
    {
        Queue q(printer);
        if (!q.ok())
            return {};
        std::vector<PaperSpec> out;
        for (const QueuePaper& p : read_papers(q).fixed)
            out.push_back({p.name, hundredths(p.width), hundredths(p.length)});
        return out;
    }

    SheetFound sheet_for(const std::string& printer, const std::optional<PaperSpec>& paper) override
    {
        Queue q(printer);
        if (!q.ok())
            return {std::nullopt, queue_failure()};
        const QueuePaper p = choose_queue_paper(read_papers(q), request_of(paper));
        const Resolution dpi = read_resolution(q);
        return {Sheet{hundredths(p.width), hundredths(p.length), hundredths(p.left), hundredths(p.top),
                      hundredths(p.width - p.right), hundredths(p.length - p.bottom), dpi.x, dpi.y},
                std::nullopt};
    }

    PrintResult print_image(const std::string& printer, const std::optional<PaperSpec>& paper,
                            const std::string& job_name, RgbImage image, const ImagePlacement& at) override
    {
        QueuePaper kept;
        Resolution dpi;
        {
            Queue q(printer);
            if (!q.ok())
                return {PrintResult::Kind::failed, JobState::printed, queue_failure()};
            kept = choose_queue_paper(read_papers(q), request_of(paper));
            dpi = read_resolution(q);
        }
        const auto [width, height] = sheet_points(kept);
        SheetPdf page(width, height);
        page.draw_image(image, snapped_points(at.x, dpi.x), snapped_points(at.y, dpi.y),
                        snapped_points(at.width, dpi.x), snapped_points(at.height, dpi.y));
        return send_pdf_job(printer, kept, job_name, page.bytes());
    }

    PaperAdded add_paper(const std::string& printer, const PaperSpec& paper) override
    {
        Queue q(printer);
        if (!q.ok())
            return {PaperAdded::Kind::failed, queue_failure()};
        return add_queue_paper(printer, read_papers(q), paper);
    }
};

}  // namespace

PrintPlatform& system_print_platform()
{
    static CupsPrinters platform;
    return platform;
}

}  // namespace bank_draft
