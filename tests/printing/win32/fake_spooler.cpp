/*
 * Answers the spooler, driver and device-context calls from memory, so that tests can script
 * printers, forms and refusals and then look at what was asked. A printer handle is a plain
 * pointer into `printers`, so that vector must not grow or be replaced while a printer is open.
 * The calls named in FakeCall pass through fails(), which counts uses and sets the last error.
 * Device contexts are numbered keys into a map of capabilities: create_dc picks the entry by the
 * paper in the device mode, device_caps reads it and delete_dc drops it.
 */
#include "printing/win32/fake_spooler.h"

#include "printing/win32/devmode.h"
#include "printing/win32/wide_text.h"

#include <cmath>
#include <cstring>

namespace bank_draft::testing::win32 {

namespace {
constexpr std::uint32_t ERROR_INSUFFICIENT_BUFFER = 122;
constexpr std::uint32_t ERROR_INVALID_PRINTER_NAME = 1801;
// What a driver's private bytes hold: they must come back unchanged.
constexpr std::byte PRIVATE_FILL{0xA5};
}  // namespace

// Millimetres become whole pixels, rounded to nearest: 203.2 mm at 600 dpi is 4800, and 289.6 mm
// is 6840.9, so 6841. The physical size stays 0.
FakeCaps printable_mm(double w_mm, double h_mm, int dpi_x, int dpi_y, int offset_x, int offset_y)
{
    return {static_cast<int>(std::lround(w_mm / 25.4 * dpi_x)),
            static_cast<int>(std::lround(h_mm / 25.4 * dpi_y)),
            dpi_x,
            dpi_y,
            offset_x,
            offset_y};
}

// The destructor passes null, not whatever was installed before, so fakes must not be nested.
FakeSpooler::FakeSpooler() { set_spooler_api(this); }
FakeSpooler::~FakeSpooler() { set_spooler_api(nullptr); }

// Counts the use even when nothing is scripted, so `from` is reckoned from the fake's construction
// and not from the call to fail(). With fail(call, 5, 2) the first use passes and the second and
// later ones fail with code 5.
bool FakeSpooler::fails(FakeCall call)
{
    const int use = ++uses_[call];
    const auto it = failures_.find(call);
    if (it == failures_.end() || use < it->second.second)
        return false;
    last_error_value = it->second.first;
    return true;
}

FakePrinter* FakeSpooler::find(const std::string& name)
{
    for (FakePrinter& p : printers)
        if (p.name == name)
            return &p;
    return nullptr;
}

bool FakeSpooler::enum_printers(std::byte* buffer, std::uint32_t size, std::uint32_t& needed,
                                      std::uint32_t& returned)
{
    if (fails(FakeCall::enum_printers)) {
        needed = returned = 0;
        return false;
    }
    std::vector<std::string> names;
    for (const FakePrinter& p : printers)
        names.push_back(p.name);
    // Having no printers is a success that needs zero bytes, so a caller must not take needed == 0
    // for an error.
    if (names.empty()) {
        needed = returned = 0;
        return true;
    }
    if (pack_printer_records(names, buffer, size, needed, returned))
        return true;
    // A sizing call with too small a buffer ends here: `needed` is the useful answer and this code
    // tells the caller to come back with more room.
    last_error_value = ERROR_INSUFFICIENT_BUFFER;
    return false;
}

bool FakeSpooler::default_printer(char16_t* buffer, std::uint32_t& length)
{
    // fails() stands first so that the use is counted even when there is no default name.
    if (fails(FakeCall::default_printer) || !default_name) {
        length = 0;
        return false;
    }
    return pack_text(*default_name, buffer, length);
}

bool FakeSpooler::open_printer(const std::string& name, PrinterAccess, PrinterHandle& handle)
{
    FakePrinter* p = find(name);
    // A scripted failure wins over an unknown name and sets its own code. `opened` rises only on
    // success, which lets tests compare it with `closed`.
    if (fails(FakeCall::open_printer))
        return false;
    if (!p) {
        last_error_value = ERROR_INVALID_PRINTER_NAME;
        return false;
    }
    ++opened;
    handle = p;
    return true;
}

void FakeSpooler::close_printer(PrinterHandle) { ++closed; }

bool FakeSpooler::enum_forms(PrinterHandle handle, std::byte* buffer, std::uint32_t size, std::uint32_t& needed,
                                   std::uint32_t& returned)
{
    if (fails(FakeCall::enum_forms)) {
        needed = returned = 0;
        return false;
    }
    const auto& forms = static_cast<FakePrinter*>(handle)->forms;
    if (forms.empty()) {
        needed = returned = 0;
        return true;
    }
    if (pack_form_records(forms, buffer, size, needed, returned))
        return true;
    last_error_value = ERROR_INSUFFICIENT_BUFFER;
    return false;
}

// The mode picks one of three jobs: 0 asks for the size, a mode without DM_IN_BUFFER fetches the
// driver's defaults, and one with it merges the caller's request.
long FakeSpooler::document_properties(PrinterHandle handle, const std::string&, std::byte* out,
                                            const std::byte* in, std::uint32_t mode)
{
    using namespace devmode;
    FakePrinter& p = *static_cast<FakePrinter*>(handle);
    if (mode == 0)
        return fails(FakeCall::devmode_size) ? 0 : p.devmode_size;
    const auto size = static_cast<std::size_t>(p.devmode_size);
    if (!(mode & DM_IN_BUFFER)) {
        if (fails(FakeCall::devmode_fetch))
            return -1;
        // The driver's current settings: A4 portrait.
        std::memset(out, 0, PUBLIC_SIZE);
        // The size must be at least PUBLIC_SIZE here, because the fill and the extra count both
        // rest on the difference. The default of 220 + 16 leaves 16 private bytes.
        std::fill(out + PUBLIC_SIZE, out + size, PRIVATE_FILL);
        put_u16(out, SIZE, PUBLIC_SIZE);
        put_u16(out, DRIVER_EXTRA, static_cast<std::uint16_t>(size - PUBLIC_SIZE));
        put_u32(out, FIELDS, p.driver_fields);
        put_u16(out, ORIENTATION, 1);
        put_u16(out, PAPER_SIZE, 9);
        put_name(out, FORM_NAME, u"A4");
        // Fetching the defaults restarts the numbering, so refused_attempts counts from 1 for each
        // device mode built.
        attempt_ = 0;
        return IDOK;
    }
    // Recorded before the refusal and the substitution, so `merges` also holds refused attempts
    // and shows the paper as requested.
    merges.emplace_back(in, in + size);
    if (p.refused_attempts.count(++attempt_))
        return -1;
    // The caller may merge in place, and memcpy must not be given overlapping buffers.
    if (in != out)
        std::memcpy(out, in, size);
    if (p.substitute) {
        put_u16(out, PAPER_WIDTH, static_cast<std::uint16_t>(p.substitute->first));
        put_u16(out, PAPER_LENGTH, static_cast<std::uint16_t>(p.substitute->second));
    }
    return IDOK;
}

bool FakeSpooler::add_form(PrinterHandle handle, const FormInfo1& form)
{
    auto* p = static_cast<FakePrinter*>(handle);
    if (p->form_refusal) {
        last_error_value = *p->form_refusal;
        return false;
    }
    p->forms.push_back({utf16_to_utf8(form.name), form.cx, form.cy, form.left, form.top, form.right, form.bottom});
    return true;
}

DeviceHandle FakeSpooler::create_dc(const std::string& printer, const std::byte* dm)
{
    // Logged before the checks, so a refused creation still shows in `calls`, while dcs_created
    // counts successes.
    calls.push_back("create_dc");
    FakePrinter* p = find(printer);
    if (fails(FakeCall::create_dc))
        return nullptr;
    if (!p) {
        last_error_value = ERROR_INVALID_PRINTER_NAME;
        return nullptr;
    }
    FakeCaps caps = p->default_caps;
    if (dm) {
        dc_devmode = DevMode(dm, dm + p->devmode_size);
        // The key is in tenths of a millimetre: a 175 x 115 mm paper looks up {1750, 1150}. A
        // paper not listed keeps default_caps.
        const auto key = std::make_pair<int, int>(devmode::get_i16(dm, devmode::PAPER_WIDTH),
                                                  devmode::get_i16(dm, devmode::PAPER_LENGTH));
        if (const auto it = p->caps_by_paper.find(key); it != p->caps_by_paper.end())
            caps = it->second;
    }
    ++dcs_created;
    // Numbering starts at 1 because a null handle means failure.
    DeviceHandle dc = reinterpret_cast<DeviceHandle>(static_cast<std::intptr_t>(next_dc_++));
    dcs_[dc] = caps;
    return dc;
}

int FakeSpooler::device_caps(DeviceHandle dc, int index)
{
    // at() throws for a handle that was deleted or not handed out, so a late use shows up in the
    // test.
    const FakeCaps& c = dcs_.at(dc);
    switch (index) {
        case HORZRES:
            return c.horzres;
        case VERTRES:
            return c.vertres;
        case LOGPIXELSX:
            return c.dpi_x;
        case LOGPIXELSY:
            return c.dpi_y;
        case PHYSICALOFFSETX:
            return c.offset_x;
        case PHYSICALOFFSETY:
            return c.offset_y;
        case PHYSICALWIDTH:
            return c.physical_width;
        case PHYSICALHEIGHT:
            return c.physical_height;
        default:
            return 0;
    }
}

int FakeSpooler::start_doc(DeviceHandle, const std::string& name, const std::string&)
{
    calls.push_back("start_doc");
    doc_name = name;
    return fails(FakeCall::start_doc) ? 0 : 1;
}

int FakeSpooler::start_page(DeviceHandle)
{
    calls.push_back("start_page");
    return 1;
}

int FakeSpooler::stretch_dib(DeviceHandle, const StretchArgs& args, const void* bits,
                                   const BitmapInfoHeader& header)
{
    calls.push_back("stretch_dib");
    Stretch s{args, header, {}};
    if (keep_bits) {
        const auto* b = static_cast<const std::uint8_t*>(bits);
        // Rows of 24-bit pixels are padded to four bytes: width 5 gives 15 bytes, (15 + 3) / 4 * 4
        // = 16. The height may be negative for top-down rows, hence abs below.
        const std::size_t row = (3 * static_cast<std::size_t>(header.width) + 3) / 4 * 4;
        s.bits.assign(b, b + row * static_cast<std::size_t>(std::abs(header.height)));
    }
    stretches.push_back(std::move(s));
    return fails(FakeCall::stretch_dib) ? 0 : args.src_height;
}

int FakeSpooler::end_page(DeviceHandle)
{
    calls.push_back("end_page");
    return 1;
}

int FakeSpooler::end_doc(DeviceHandle)
{
    calls.push_back("end_doc");
    return fails(FakeCall::end_doc) ? 0 : 1;
}

void FakeSpooler::delete_dc(DeviceHandle dc)
{
    calls.push_back("delete_dc");
    dcs_.erase(dc);
    ++dcs_deleted;
}

}  // namespace bank_draft::testing::win32
