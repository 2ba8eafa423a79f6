/*
 * Asks the spooler for printers, their forms and the default printer, builds a device mode for a
 * paper and registers a paper as a form. Calls go through spooler_api(), so an installed
 * replacement serves them too. Lists are fetched as raw records and turned into UTF-8 strings
 * while their buffer is still alive. A device mode starts from the driver's defaults, and the
 * paper is offered under one field mask after another until the driver accepts.
 */
#include "printing/win32/spooler.h"

#include "errors.h"
#include "translations.h"
#include "printing/win32/devmode.h"
#include "printing/win32/spooler_api.h"
#include "printing/win32/wide_text.h"

#include <algorithm>
#include <array>

namespace bank_draft {

namespace {

// A printer opened for one operation, closed on every path.
class OpenPrinter {
public:
    OpenPrinter(const std::string& name, PrinterAccess access)
    {
        // The call fills a local, so handle_ stays null after a failure and the destructor then
        // closes nothing.
        PrinterHandle h = nullptr;
        if (spooler_api().open_printer(name, access, h))
            handle_ = h;
    }
    ~OpenPrinter()
    {
        if (handle_)
            spooler_api().close_printer(handle_);
    }
    OpenPrinter(const OpenPrinter&) = delete;
    OpenPrinter& operator=(const OpenPrinter&) = delete;
    explicit operator bool() const { return handle_ != nullptr; }
    PrinterHandle get() const { return handle_; }

private:
    PrinterHandle handle_ = nullptr;
};

// The two-call size query: learn the size, then fetch into exactly that much.
// Returns the records as the buffer holds them, or none.
template <class Record, class Query>
std::vector<Record> query_records(std::vector<std::byte>& buffer, Query query)
{
    std::uint32_t needed = 0;
    std::uint32_t returned = 0;
    // This call has no room to succeed, so its result is ignored and just the size counts. Should
    // the list grow before the second call, that one fails and the result is empty.
    query(nullptr, 0, needed, returned);
    if (needed == 0)
        return {};
    buffer.assign(needed, std::byte{0});
    if (!query(buffer.data(), needed, needed, returned))
        return {};
    // Never read past what the buffer holds, whatever the count says.
    const std::size_t count = std::min<std::size_t>(returned, buffer.size() / sizeof(Record));
    // The copied records still point at strings inside `buffer`, which is why the caller owns it
    // and must keep it until the names are read.
    const auto* records = reinterpret_cast<const Record*>(buffer.data());
    return std::vector<Record>(records, records + count);
}

std::string text_of(const char16_t* s) { return s ? utf16_to_utf8(s) : std::string(); }

// Tried in this order: form name, size code and measures together; without the measures; by form
// name alone; and last by size code and measures without the name. Orientation and colour are
// asked for each time.
constexpr std::array<std::uint32_t, 4> ATTEMPT_MASKS = {
    devmode::DM_ORIENTATION | devmode::DM_PAPERSIZE | devmode::DM_PAPERLENGTH | devmode::DM_PAPERWIDTH |
        devmode::DM_FORMNAME | devmode::DM_COLOR,
    devmode::DM_ORIENTATION | devmode::DM_PAPERSIZE | devmode::DM_FORMNAME | devmode::DM_COLOR,
    devmode::DM_ORIENTATION | devmode::DM_FORMNAME | devmode::DM_COLOR,
    devmode::DM_ORIENTATION | devmode::DM_PAPERSIZE | devmode::DM_PAPERLENGTH | devmode::DM_PAPERWIDTH |
        devmode::DM_COLOR,
};

void write_request(std::byte* dm, std::uint32_t mask, const PaperSpec& paper, const std::u16string& form_name)
{
    using namespace devmode;
    // The mask is added to the field bits the driver's defaults already set. The values below are
    // written whatever the mask, which marks the ones being asked for.
    put_u32(dm, FIELDS, get_u32(dm, FIELDS) | mask);
    put_u16(dm, ORIENTATION, DMORIENT_PORTRAIT);
    put_u16(dm, PAPER_SIZE, DMPAPER_USER);
    // Tenths of a millimetre, truncated toward zero.
    put_u16(dm, PAPER_LENGTH, static_cast<std::uint16_t>(static_cast<std::int16_t>(paper.height.um / 100)));
    // A width of 210 mm is 210000 um and is stored as 2100.
    put_u16(dm, PAPER_WIDTH, static_cast<std::uint16_t>(static_cast<std::int16_t>(paper.width.um / 100)));
    put_name(dm, FORM_NAME, form_name);
    put_u16(dm, COLOR, DMCOLOR_COLOR);
}

}  // namespace

std::vector<std::string> enum_printers()
{
    std::vector<std::byte> buffer;
    const auto records = query_records<PrinterInfo1>(
        buffer, [](std::byte* b, std::uint32_t size, std::uint32_t& needed, std::uint32_t& returned) {
            return spooler_api().enum_printers(b, size, needed, returned);
        });
    std::vector<std::string> names;
    for (const PrinterInfo1& r : records)
        if (r.name && r.name[0] != 0)
            names.push_back(text_of(r.name));
    return names;
}

std::vector<FormRecord> enum_forms(const std::string& printer)
{
    OpenPrinter handle(printer, PrinterAccess::use);
    if (!handle)
        return {};
    std::vector<std::byte> buffer;
    const auto records = query_records<FormInfo1>(
        buffer, [&](std::byte* b, std::uint32_t size, std::uint32_t& needed, std::uint32_t& returned) {
            return spooler_api().enum_forms(handle.get(), b, size, needed, returned);
        });
    std::vector<FormRecord> forms;
    for (const FormInfo1& r : records)
        forms.push_back({text_of(r.name), r.cx, r.cy});
    return forms;
}

std::optional<std::string> default_printer()
{
    std::uint32_t length = 0;
    // Asks for the length in characters, terminating null included; it stays 0 when there is no
    // default printer.
    spooler_api().default_printer(nullptr, length);
    if (length == 0)
        return std::nullopt;
    std::u16string buffer(length, u'\0');
    if (!spooler_api().default_printer(buffer.data(), length))
        return std::nullopt;
    // Reading up to the first null keeps the terminator, which the length counted, out of the
    // name.
    return text_of(buffer.c_str());
}

std::optional<DevMode> build_devmode(const std::string& printer, const std::optional<PaperSpec>& paper)
{
    if (!paper)
        return std::nullopt;
    const std::u16string form_name = utf8_to_utf16(paper->form_name);
    // Counted in UTF-16 units, not characters: one outside the basic plane takes two. Checked
    // before the printer is opened, so the error does not depend on the printer.
    if (form_name.size() > devmode::NAME_UNITS)
        throw Error(t("print_paper_name_too_long", {{"name", paper->form_name}}));
    OpenPrinter handle(printer, PrinterAccess::none);
    if (!handle)
        return std::nullopt;
    SpoolerApi& p = spooler_api();
    // Mode 0 asks for the size, private driver bytes included. A negative result, meaning failure,
    // is caught by the signed comparison below.
    const long size = p.document_properties(handle.get(), printer, nullptr, nullptr, 0);
    // Below the public part a buffer could not hold the fields written below.
    if (size < static_cast<long>(devmode::PUBLIC_SIZE))
        return std::nullopt;
    DevMode base(static_cast<std::size_t>(size));
    if (p.document_properties(handle.get(), printer, base.data(), nullptr, DM_OUT_BUFFER) != IDOK)
        return std::nullopt;
    for (const std::uint32_t mask : ATTEMPT_MASKS) {
        // Each attempt starts from the untouched defaults, because the driver writes its answer
        // over the buffer it was given.
        DevMode attempt = base;
        write_request(attempt.data(), mask, *paper, form_name);
        if (p.document_properties(handle.get(), printer, attempt.data(), attempt.data(),
                                  DM_IN_BUFFER | DM_OUT_BUFFER) == IDOK)
            return attempt;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> add_form(const std::string& printer, const PaperSpec& paper)
{
    SpoolerApi& p = spooler_api();
    std::u16string name = utf8_to_utf16(paper.form_name);
    if (name.size() > devmode::NAME_UNITS)
        throw Error(t("print_paper_name_too_long", {{"name", paper.form_name}}));
    OpenPrinter handle(printer, PrinterAccess::all);
    if (!handle)
        return p.last_error();
    const auto cx = static_cast<std::int32_t>(paper.width.um);
    const auto cy = static_cast<std::int32_t>(paper.height.um);
    // Paper sizes in um are already the form's thousandths of a millimetre. The printable area
    // runs from 0,0 to the full size, so the form has no margins.
    const FormInfo1 form{0, name.data(), cx, cy, 0, 0, cx, cy};
    if (p.add_form(handle.get(), form))
        return std::nullopt;
    // The code is read before `handle` is destroyed, so closing the printer cannot replace it.
    return p.last_error();
}

}  // namespace bank_draft
