// The print platform on CUPS: printers are the CUPS destinations, forms their
// papers, and the device mode carries the request to a "driver" that keeps a
// paper only when the queue can really take it. A job goes out as one PDF
// page exactly the size of the sheet with the bitmap drawn at true size.
// Failure codes are CUPS's IPP status codes, the spooler's codes for a job
// that ended without being printed (cancelled, aborted), and the server's
// being out of reach.

#include "printing/cups_queue.h"
#include "printing/devmode.h"
#include "printing/ppd_paper.h"
#include "printing/print_platform.h"
#include "printing/queue_paper.h"
#include "printing/sheet_pdf.h"
#include "printing/spooler_records.h"
#include "printing/wide_text.h"

#include "errors.h"

#include <cups/cups.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>

namespace bank_draft {

namespace {

constexpr std::uint32_t ERROR_NOT_SUPPORTED = print_error::not_supported;
constexpr std::uint32_t ERROR_INVALID_PRINTER_NAME = print_error::invalid_printer_name;
constexpr std::uint32_t ERROR_INVALID_PARAMETER = print_error::invalid_parameter;
// A job not printed after this long is reported as still waiting; waiting on
// would freeze the window for nothing.
constexpr auto JOB_WAIT_LIMIT = std::chrono::seconds(30);
// A printer the scheduler has been trying to reach this long is taken as
// stopped: every job spends a moment connecting.
constexpr auto UNREACHABLE_AFTER = std::chrono::seconds(5);

thread_local std::uint32_t last_failure = 0;

std::uint32_t fail(std::uint32_t code)
{
    last_failure = code;
    return code;
}

// Whether the scheduler takes a connection at all.
bool server_answers()
{
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 2000, nullptr);
    if (!http)
        return false;
    httpClose(http);
    return true;
}

// Why a queue could not be opened: its server out of reach, or no such
// queue (the scheduler's own answer says "not found" for both).
std::uint32_t queue_failure() { return server_answers() ? ERROR_INVALID_PRINTER_NAME : print_error::server_unreachable; }

// The driver-private part of our device modes: the paper kept, exactly.
constexpr std::uint32_t PRIVATE_MAGIC = 0x434D4C56;  // "VLMC"
constexpr std::size_t PRIVATE_MEDIA_BYTES = 64;
constexpr std::size_t PRIVATE_SIZE = 4 + 6 * 4 + PRIVATE_MEDIA_BYTES;
constexpr std::size_t DEVMODE_BYTES = devmode::PUBLIC_SIZE + PRIVATE_SIZE;

struct CupsPrinter {
    std::string name;
    QueuePapers papers;
};

// --- device modes ------------------------------------------------------------

void write_private(std::byte* dm, const QueuePaper& p)
{
    std::byte* at = dm + devmode::PUBLIC_SIZE;
    devmode::put_u32(at, 0, PRIVATE_MAGIC);
    const int values[] = {p.width, p.length, p.left, p.right, p.top, p.bottom};
    for (int i = 0; i < 6; ++i)
        devmode::put_u32(at, 4 + 4 * i, static_cast<std::uint32_t>(values[i]));
    std::memset(at + 28, 0, PRIVATE_MEDIA_BYTES);
    std::memcpy(at + 28, p.media.data(), std::min(p.media.size(), PRIVATE_MEDIA_BYTES - 1));
}

std::optional<QueuePaper> read_private(const std::byte* dm)
{
    if (devmode::get_u16(dm, devmode::DRIVER_EXTRA) != PRIVATE_SIZE ||
        devmode::get_u32(dm + devmode::PUBLIC_SIZE, 0) != PRIVATE_MAGIC)
        return std::nullopt;
    const std::byte* at = dm + devmode::PUBLIC_SIZE;
    QueuePaper p;
    int* values[] = {&p.width, &p.length, &p.left, &p.right, &p.top, &p.bottom};
    for (int i = 0; i < 6; ++i)
        *values[i] = static_cast<int>(devmode::get_u32(at, 4 + 4 * i));
    p.media.assign(reinterpret_cast<const char*>(at + 28),
                   strnlen(reinterpret_cast<const char*>(at + 28), PRIVATE_MEDIA_BYTES));
    return p;
}

// Writes the kept paper into both parts of the device mode, as a driver
// reports what it will really use.
void write_paper(std::byte* dm, const QueuePaper& p)
{
    using namespace devmode;
    put_u16(dm, SIZE, PUBLIC_SIZE);
    put_u16(dm, DRIVER_EXTRA, PRIVATE_SIZE);
    put_u32(dm, FIELDS,
            get_u32(dm, FIELDS) | DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME);
    put_u16(dm, ORIENTATION, DMORIENT_PORTRAIT);
    put_u16(dm, PAPER_SIZE, DMPAPER_USER);
    put_u16(dm, PAPER_WIDTH, static_cast<std::uint16_t>(p.width / 10));
    put_u16(dm, PAPER_LENGTH, static_cast<std::uint16_t>(p.length / 10));
    std::u16string name = utf8_to_utf16(p.name);
    name.resize(std::min<std::size_t>(name.size(), NAME_UNITS));
    put_name(dm, FORM_NAME, name);
    write_private(dm, p);
}

PaperRequest request_of(const std::byte* dm)
{
    using namespace devmode;
    const std::uint32_t fields = get_u32(dm, FIELDS);
    PaperRequest r;
    if (fields & DM_FORMNAME)
        r.form_name = get_name(dm, FORM_NAME);
    if ((fields & DM_PAPERWIDTH) && (fields & DM_PAPERLENGTH))
        r.size = std::make_pair(get_i16(dm, PAPER_WIDTH), get_i16(dm, PAPER_LENGTH));
    return r;
}

// --- device contexts ---------------------------------------------------------

class CupsDevice {
public:
    CupsDevice(std::string printer, QueuePaper paper, Resolution dpi)
        : printer_(std::move(printer)), paper_(std::move(paper)), dpi_(dpi)
    {
    }
    ~CupsDevice()
    {
        // A job started and never ended must not linger in the queue.
        if (job_id_ > 0 && !finished_) {
            Queue q(printer_);
            if (q.ok())
                cupsCancelDestJob(CUPS_HTTP_DEFAULT, q.dest(), job_id_);
        }
    }
    CupsDevice(const CupsDevice&) = delete;
    CupsDevice& operator=(const CupsDevice&) = delete;

    int caps(int index) const
    {
        const auto px = [](int hundredths, int dpi) {
            return static_cast<int>(std::lround(hundredths * static_cast<double>(dpi) / 2540.0));
        };
        switch (index) {
            case HORZRES:
                return px(paper_.width - paper_.left - paper_.right, dpi_.x);
            case VERTRES:
                return px(paper_.length - paper_.top - paper_.bottom, dpi_.y);
            case LOGPIXELSX:
                return dpi_.x;
            case LOGPIXELSY:
                return dpi_.y;
            case PHYSICALWIDTH:
                return px(paper_.width, dpi_.x);
            case PHYSICALHEIGHT:
                return px(paper_.length, dpi_.y);
            case PHYSICALOFFSETX:
                return px(paper_.left, dpi_.x);
            case PHYSICALOFFSETY:
                return px(paper_.top, dpi_.y);
            default:
                return 0;
        }
    }

    int start_doc(const std::string& title, const std::string& output_file)
    {
        title_ = title;
        output_file_ = output_file;
        if (!output_file.empty())
            return 1;
        Queue q(printer_);
        if (!q.ok())
            return (fail(queue_failure()), 0);
        cups_option_t* options = nullptr;
        int n = 0;
        n = cupsAddOption("media", paper_.media.c_str(), n, &options);
        n = cupsAddOption("print-scaling", "none", n, &options);
        n = cupsAddOption("nopdfAutoRotate", "true", n, &options);
        n = cupsAddOption("orientation-requested", "3", n, &options);
        const std::unique_ptr<cups_option_t, OptionsFree> owned(options, OptionsFree{n});
        int id = 0;
        if (cupsCreateDestJob(CUPS_HTTP_DEFAULT, q.dest(), q.info(), &id, title.c_str(), n, options) != IPP_STATUS_OK ||
            id <= 0)
            return (fail(static_cast<std::uint32_t>(cupsLastError())), 0);
        job_id_ = id;
        return id;
    }

    int start_page()
    {
        const auto [width, height] = sheet_points(paper_);
        page_ = std::make_unique<SheetPdf>(width, height);
        return 1;
    }

    int stretch(const StretchArgs& a, const void* bits, const BitmapInfoHeader& h)
    {
        if (!page_ || h.bit_count != 24 || h.compression != 0 || h.width != a.src_width ||
            std::abs(h.height) != a.src_height || a.width <= 0 || a.height <= 0)
            return (fail(ERROR_INVALID_PARAMETER), 0);
        // Device pixels of the printable area to points from the sheet's corner.
        const double x = (caps(PHYSICALOFFSETX) + a.x) * 72.0 / dpi_.x;
        const double y = (caps(PHYSICALOFFSETY) + a.y) * 72.0 / dpi_.y;
        page_->draw_dib(h, bits, x, y, a.width * 72.0 / dpi_.x, a.height * 72.0 / dpi_.y);
        return a.src_height;
    }

    int end_doc();
    JobState job_state() const { return state_; }

private:
    struct OptionsFree {
        int count;
        void operator()(cups_option_t* o) const { cupsFreeOptions(count, o); }
    };

    bool send(const std::string& pdf);
    int wait_for_job();

    std::string printer_;
    QueuePaper paper_;
    Resolution dpi_;
    std::string title_;
    std::string output_file_;
    std::unique_ptr<SheetPdf> page_;
    int job_id_ = 0;
    bool finished_ = false;
    JobState state_ = JobState::printed;
};

bool CupsDevice::send(const std::string& pdf)
{
    Queue q(printer_);
    if (!q.ok())
        return (fail(queue_failure()), false);
    if (cupsStartDestDocument(CUPS_HTTP_DEFAULT, q.dest(), q.info(), job_id_, title_.c_str(), CUPS_FORMAT_PDF, 0,
                              nullptr, 1) != HTTP_STATUS_CONTINUE ||
        cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.data(), pdf.size()) != HTTP_STATUS_CONTINUE) {
        cupsFinishDestDocument(CUPS_HTTP_DEFAULT, q.dest(), q.info());
        return (fail(static_cast<std::uint32_t>(cupsLastError())), false);
    }
    if (cupsFinishDestDocument(CUPS_HTTP_DEFAULT, q.dest(), q.info()) != IPP_STATUS_OK)
        return (fail(static_cast<std::uint32_t>(cupsLastError())), false);
    return true;
}

// A job's state as the scheduler tells it, or none when it knows no such job
// (or cannot be reached).
std::optional<ipp_jstate_t> job_state_of(int job_id)
{
    char uri[256];
    std::snprintf(uri, sizeof uri, "ipp://localhost/jobs/%d", job_id);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-state");
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    std::optional<ipp_jstate_t> state;
    if (response && cupsLastError() <= IPP_STATUS_OK_CONFLICTING)
        if (ipp_attribute_t* a = ippFindAttribute(response, "job-state", IPP_TAG_ENUM))
            state = static_cast<ipp_jstate_t>(ippGetInteger(a, 0));
    ippDelete(response);
    return state;
}

// What holds a job back on its queue, as far as the queue's state tells.
enum class QueueHold { none, paused, stopped, connecting, gone };

// Whether the device behind a network queue takes a connection; a queue
// whose device is not on the network is taken to answer. The scheduler
// only says so in a message meant for people.
bool device_answers(const char* uri)
{
    if (!uri)
        return true;
    char scheme[32], user[256], host[256], resource[1024];
    int port = 0;
    if (httpSeparateURI(HTTP_URI_CODING_ALL, uri, scheme, sizeof scheme, user, sizeof user, host, sizeof host, &port,
                        resource, sizeof resource) < HTTP_URI_STATUS_OK)
        return true;
    const std::string kind = scheme;
    if (kind != "ipp" && kind != "ipps" && kind != "socket" && kind != "http" && kind != "https" && kind != "lpd")
        return true;
    // A plain connection to the device's port, nothing sent.
    http_t* http = httpConnect2(host, port, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 1000, nullptr);
    if (!http)
        return false;
    httpClose(http);
    return true;
}

QueueHold queue_hold(const std::string& printer)
{
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr);
    if (!dest)
        return QueueHold::gone;
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    const char* reasons = cupsGetOption("printer-state-reasons", dest->num_options, dest->options);
    const std::string why = reasons ? reasons : "";
    const bool stopped = state && std::atoi(state) == IPP_PSTATE_STOPPED;
    const bool answers = device_answers(cupsGetOption("device-uri", dest->num_options, dest->options));
    cupsFreeDests(1, dest);
    // A queue stopped by hand (cupsdisable) says "paused"; any other stop is
    // the printer's own.
    if (stopped)
        return why.find("paused") != std::string::npos ? QueueHold::paused : QueueHold::stopped;
    if (why.find("offline") != std::string::npos || why.find("shutdown") != std::string::npos)
        return QueueHold::stopped;
    if (why.find("connecting-to-device") != std::string::npos || !answers)
        return QueueHold::connecting;
    return QueueHold::none;
}

// The queue accepts a job it cannot print and cancels it afterwards: only
// the job's final state tells. A job its queue holds back for a reason
// already known is not waited for.
int CupsDevice::wait_for_job()
{
    const auto start = std::chrono::steady_clock::now();
    bool connecting = false;
    auto connecting_since = start;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        const std::optional<ipp_jstate_t> job = job_state_of(job_id_);
        if (job == IPP_JSTATE_COMPLETED)
            return 1;
        if (job == IPP_JSTATE_CANCELED) {
            // Removing a queue cancels its jobs: the queue is what went.
            if (queue_hold(printer_) == QueueHold::gone) {
                state_ = JobState::gone;
                return 1;
            }
            return (fail(print_error::job_cancelled), 0);
        }
        if (job == IPP_JSTATE_ABORTED)
            return (fail(print_error::job_aborted), 0);
        const QueueHold hold = queue_hold(printer_);
        if (!job || hold == QueueHold::gone) {
            state_ = JobState::gone;
            return 1;
        }
        if (hold == QueueHold::paused || hold == QueueHold::stopped) {
            state_ = hold == QueueHold::paused ? JobState::paused : JobState::stopped;
            return 1;
        }
        if (hold != QueueHold::connecting) {
            connecting = false;
        } else if (!connecting) {
            connecting = true;
            connecting_since = now;
        } else if (now - connecting_since >= UNREACHABLE_AFTER) {
            state_ = JobState::stopped;
            return 1;
        }
        if (now - start >= JOB_WAIT_LIMIT) {
            state_ = JobState::waiting;
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

int CupsDevice::end_doc()
{
    finished_ = true;
    if (!page_)
        start_page();  // a document without a page still comes out as one blank sheet
    std::string pdf;
    try {
        pdf = page_->bytes();
    } catch (const Error&) {
        return (fail(ERROR_INVALID_PARAMETER), 0);
    }
    if (!output_file_.empty()) {
        std::FILE* f = std::fopen(output_file_.c_str(), "wb");
        const bool ok = f && std::fwrite(pdf.data(), 1, pdf.size(), f) == pdf.size();
        if (f && std::fclose(f) != 0)
            return (fail(ERROR_INVALID_PARAMETER), 0);
        return ok ? 1 : (fail(ERROR_INVALID_PARAMETER), 0);
    }
    if (job_id_ <= 0 || !send(pdf))
        return 0;
    return wait_for_job();
}

// --- adding a paper -----------------------------------------------------------

constexpr std::uint32_t ERROR_FILE_EXISTS = 80;
constexpr double PT_PER_HUNDREDTH_MM = 72.0 / 2540.0;

// A temporary file removed on every path.
struct TempPath {
    std::string path;
    ~TempPath()
    {
        if (!path.empty())
            std::remove(path.c_str());
    }
};

std::optional<std::string> read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A queue's named papers come from its PPD: the paper is added by handing
// the scheduler a copy of that PPD with the paper in it, as `lpadmin -P`
// does, which takes an administrator. 0 when done, else the failure's code.
std::uint32_t add_queue_paper(const CupsPrinter& printer, const FormInfo1& form)
{
    const int width = form.cx / 10;  // hundredths of a millimetre
    const int length = form.cy / 10;
    for (const QueuePaper& p : printer.papers.fixed)
        if (std::abs(p.width - width) <= 50 && std::abs(p.length - length) <= 50)
            return ERROR_FILE_EXISTS;
    const auto& range = printer.papers.custom;
    if (!range || width < range->min_width || width > range->max_width || length < range->min_length ||
        length > range->max_length)
        return ERROR_NOT_SUPPORTED;

    // The queue's PPD as the scheduler serves it.
    TempPath original;
    {
        char name[1024];
        const int fd = cupsTempFd(name, sizeof name);
        if (fd < 0)
            return ERROR_INVALID_PARAMETER;
        original.path = name;
        const std::string resource = "/printers/" + printer.name + ".ppd";
        const http_status_t got = cupsGetFd(CUPS_HTTP_DEFAULT, resource.c_str(), fd);
        ::close(fd);
        if (got != HTTP_STATUS_OK)
            return ERROR_NOT_SUPPORTED;  // a queue without a PPD names no papers of its own
    }
    const auto ppd = read_file(original.path);
    if (!ppd)
        return ERROR_NOT_SUPPORTED;
    const PpdPaper paper{"BillOfExchange175x115", utf16_to_utf8(form.name), width * PT_PER_HUNDREDTH_MM,
                         length * PT_PER_HUNDREDTH_MM, range->left * PT_PER_HUNDREDTH_MM,
                         range->bottom * PT_PER_HUNDREDTH_MM, range->right * PT_PER_HUNDREDTH_MM,
                         range->top * PT_PER_HUNDREDTH_MM};
    const auto changed = ppd_with_paper(*ppd, paper);
    if (!changed)
        return ERROR_NOT_SUPPORTED;
    TempPath replacement;
    {
        char name[1024];
        const int fd = cupsTempFd(name, sizeof name);
        if (fd < 0)
            return ERROR_INVALID_PARAMETER;
        replacement.path = name;
        const bool written = ::write(fd, changed->data(), changed->size()) == static_cast<ssize_t>(changed->size());
        if (::close(fd) != 0 || !written)
            return ERROR_INVALID_PARAMETER;
    }
    char uri[1024];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     printer.name.c_str());
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippDelete(cupsDoFileRequest(CUPS_HTTP_DEFAULT, request, "/admin/", replacement.path.c_str()));
    return cupsLastError() > IPP_STATUS_OK_CONFLICTING ? static_cast<std::uint32_t>(cupsLastError()) : 0;
}

// --- the platform --------------------------------------------------------------

class CupsPlatform final : public PrintPlatform {
public:
    bool enum_printers(std::byte* buffer, std::uint32_t size, std::uint32_t& needed, std::uint32_t& returned) override
    {
        cups_dest_t* dests = nullptr;
        const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i)
            if (!dests[i].instance)
                names.push_back(dests[i].name);
        cupsFreeDests(n, dests);
        if (n == 0 && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
            needed = returned = 0;
            return (fail(static_cast<std::uint32_t>(cupsLastError())), false);
        }
        return pack_printer_records(names, buffer, size, needed, returned) || (fail(122), false);
    }

    bool default_printer(char16_t* buffer, std::uint32_t& length) override
    {
        cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
        if (!dest) {
            length = 0;
            return (fail(queue_failure()), false);
        }
        const std::string name = dest->name;
        cupsFreeDests(1, dest);
        return pack_text(name, buffer, length) || (fail(122), false);
    }

    bool open_printer(const std::string& name, PrinterAccess, PrinterHandle& handle) override
    {
        Queue q(name);
        if (!q.ok())
            return (fail(queue_failure()), false);
        handle = new CupsPrinter{name, read_papers(q)};
        return true;
    }

    void close_printer(PrinterHandle handle) override { delete static_cast<CupsPrinter*>(handle); }

    bool enum_forms(PrinterHandle handle, std::byte* buffer, std::uint32_t size, std::uint32_t& needed,
                    std::uint32_t& returned) override
    {
        std::vector<FormEntry> forms;
        for (const QueuePaper& p : static_cast<CupsPrinter*>(handle)->papers.fixed)
            forms.push_back({p.name, p.width * 10, p.length * 10, p.left * 10, p.top * 10, (p.width - p.right) * 10,
                             (p.length - p.bottom) * 10});
        return pack_form_records(forms, buffer, size, needed, returned) || (fail(122), false);
    }

    long document_properties(PrinterHandle handle, const std::string&, std::byte* out, const std::byte* in,
                             std::uint32_t mode) override
    {
        const QueuePapers& papers = static_cast<CupsPrinter*>(handle)->papers;
        if (mode == 0)
            return static_cast<long>(DEVMODE_BYTES);
        if (!(mode & DM_OUT_BUFFER) || !out)
            return (fail(ERROR_INVALID_PARAMETER), -1);
        QueuePaper kept = papers.default_paper;
        if ((mode & DM_IN_BUFFER) && in) {
            kept = choose_queue_paper(papers, request_of(in));
            if (in != out)
                std::memmove(out, in, DEVMODE_BYTES);
        } else
            std::memset(out, 0, DEVMODE_BYTES);
        write_paper(out, kept);
        devmode::put_u16(out, devmode::COLOR, devmode::DMCOLOR_COLOR);
        return IDOK;
    }

    bool add_form(PrinterHandle handle, const FormInfo1& form) override
    {
        const auto* printer = static_cast<CupsPrinter*>(handle);
        const std::uint32_t code = add_queue_paper(*printer, form);
        return code == 0 || (fail(code), false);
    }

    DeviceHandle create_dc(const std::string& printer, const std::byte* dm) override
    {
        Queue q(printer);
        if (!q.ok())
            return (fail(queue_failure()), nullptr);
        const QueuePapers papers = read_papers(q);
        QueuePaper paper = papers.default_paper;
        if (dm) {
            if (auto kept = read_private(dm))
                paper = *kept;
            else
                paper = choose_queue_paper(papers, request_of(dm));
        }
        return new CupsDevice(printer, paper, read_resolution(q));
    }

    int device_caps(DeviceHandle dc, int index) override { return static_cast<CupsDevice*>(dc)->caps(index); }

    int start_doc(DeviceHandle dc, const std::string& doc_name, const std::string& output_file) override
    {
        return static_cast<CupsDevice*>(dc)->start_doc(doc_name, output_file);
    }

    int start_page(DeviceHandle dc) override { return static_cast<CupsDevice*>(dc)->start_page(); }

    int stretch_dib(DeviceHandle dc, const StretchArgs& args, const void* bits, const BitmapInfoHeader& header) override
    {
        try {
            return static_cast<CupsDevice*>(dc)->stretch(args, bits, header);
        } catch (const Error&) {
            return (fail(ERROR_INVALID_PARAMETER), 0);
        }
    }

    int end_page(DeviceHandle) override { return 1; }

    int end_doc(DeviceHandle dc) override { return static_cast<CupsDevice*>(dc)->end_doc(); }

    JobState job_state(DeviceHandle dc) override { return static_cast<CupsDevice*>(dc)->job_state(); }

    void delete_dc(DeviceHandle dc) override { delete static_cast<CupsDevice*>(dc); }

    std::uint32_t last_error() override { return last_failure; }
};

}  // namespace

PrintPlatform& system_print_platform()
{
    static CupsPlatform platform;
    return platform;
}

}  // namespace bank_draft
