// The spooler and GDI calls themselves.

#include "printing/win32/devmode.h"
#include "printing/win32/spooler_api.h"
#include "printing/win32/wide_text.h"

#include <windows.h>
#include <winspool.h>

#include <cstddef>
#include <cstring>

namespace bank_draft {

namespace {

// Our record and device-mode layouts are the published ones.
static_assert(sizeof(PrinterInfo1) == sizeof(PRINTER_INFO_1W));
// Record buffers filled by Windows are read through our structs, so a member out of place would
// turn other bytes into pointers or sizes. These checks stop the build instead.
static_assert(offsetof(PrinterInfo1, name) == offsetof(PRINTER_INFO_1W, pName));
static_assert(sizeof(FormInfo1) == sizeof(FORM_INFO_1W));
static_assert(offsetof(FormInfo1, name) == offsetof(FORM_INFO_1W, pName));
static_assert(offsetof(FormInfo1, cx) == offsetof(FORM_INFO_1W, Size));
static_assert(offsetof(FormInfo1, left) == offsetof(FORM_INFO_1W, ImageableArea));
static_assert(sizeof(BitmapInfoHeader) == sizeof(BITMAPINFOHEADER));
// The device mode is handled by byte offsets, so each offset in use is held against the real
// structure.
static_assert(sizeof(DEVMODEW) == devmode::PUBLIC_SIZE);
static_assert(offsetof(DEVMODEW, dmSize) == devmode::SIZE);
static_assert(offsetof(DEVMODEW, dmDriverExtra) == devmode::DRIVER_EXTRA);
static_assert(offsetof(DEVMODEW, dmFields) == devmode::FIELDS);
static_assert(offsetof(DEVMODEW, dmOrientation) == devmode::ORIENTATION);
static_assert(offsetof(DEVMODEW, dmPaperSize) == devmode::PAPER_SIZE);
static_assert(offsetof(DEVMODEW, dmPaperLength) == devmode::PAPER_LENGTH);
static_assert(offsetof(DEVMODEW, dmPaperWidth) == devmode::PAPER_WIDTH);
static_assert(offsetof(DEVMODEW, dmColor) == devmode::COLOR);
static_assert(offsetof(DEVMODEW, dmFormName) == devmode::FORM_NAME);
static_assert(CCHFORMNAME == devmode::NAME_UNITS);
// Equal unit sizes let char16_t buffers be passed as LPWSTR by a plain pointer cast.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

// Copies unit by unit, so surrogate pairs stay as they are.
std::wstring wide(const std::string& utf8)
{
    const std::u16string w = utf8_to_utf16(utf8);
    return std::wstring(w.begin(), w.end());
}

HDC dc_of(DeviceHandle dc) { return static_cast<HDC>(dc); }

// Turns each call into its Windows counterpart, converting UTF-8 names to wide strings and handles
// to their Windows types. It holds no state, so one instance serves every caller.
class Win32Spooler final : public SpoolerApi {
public:
    bool enum_printers(std::byte* buffer, std::uint32_t size, std::uint32_t& needed, std::uint32_t& returned) override
    {
        // DWORD is a different type from std::uint32_t, so the counts go through locals. They are
        // copied back on failure too, since the size query depends on `needed` from a call that
        // fails.
        DWORD n = 0, r = 0;
        // Covers printers installed on this machine and the user's connections to shared ones.
        // Level 1 matches PrinterInfo1.
        const BOOL ok = EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 1,
                                      reinterpret_cast<LPBYTE>(buffer), size, &n, &r);
        needed = n;
        returned = r;
        return ok != FALSE;
    }

    bool default_printer(char16_t* buffer, std::uint32_t& length) override
    {
        // `length` goes in as the buffer's capacity and comes back as the characters needed,
        // terminating null included.
        DWORD n = length;
        const BOOL ok = GetDefaultPrinterW(reinterpret_cast<LPWSTR>(buffer), &n);
        length = n;
        return ok != FALSE;
    }

    bool open_printer(const std::string& name, PrinterAccess access, PrinterHandle& handle) override
    {
        // Not const, because OpenPrinterW takes a pointer to writable text.
        std::wstring w = wide(name);
        const ACCESS_MASK rights = access == PrinterAccess::all ? PRINTER_ALL_ACCESS : PRINTER_ACCESS_USE;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, rights};
        HANDLE h = nullptr;
        // With `none` the defaults pointer is null and the rights worked out above go unused.
        // `handle` is written just on success, so the caller's value survives a failure.
        if (!OpenPrinterW(w.data(), &h, access == PrinterAccess::none ? nullptr : &defaults))
            return false;
        handle = h;
        return true;
    }

    void close_printer(PrinterHandle handle) override { ClosePrinter(static_cast<HANDLE>(handle)); }

    bool enum_forms(PrinterHandle handle, std::byte* buffer, std::uint32_t size, std::uint32_t& needed,
                    std::uint32_t& returned) override
    {
        DWORD n = 0, r = 0;
        const BOOL ok = EnumFormsW(static_cast<HANDLE>(handle), 1, reinterpret_cast<LPBYTE>(buffer), size, &n, &r);
        needed = n;
        returned = r;
        return ok != FALSE;
    }

    long document_properties(PrinterHandle handle, const std::string& name, std::byte* out, const std::byte* in,
                             std::uint32_t mode) override
    {
        std::wstring w = wide(name);
        // The null window means no parent for a dialog, and none is asked for by the modes this
        // program names. The const_cast is there because the Windows signature takes the input
        // mode as non-const. With mode 0 the result is a size, otherwise a dialog result such as
        // IDOK.
        return DocumentPropertiesW(nullptr, static_cast<HANDLE>(handle), w.data(), reinterpret_cast<DEVMODEW*>(out),
                                   reinterpret_cast<DEVMODEW*>(const_cast<std::byte*>(in)), mode);
    }

    bool add_form(PrinterHandle handle, const FormInfo1& form) override
    {
        // Borrows the caller's name pointer, which must stay valid until AddFormW returns.
        FORM_INFO_1W info{form.flags,
                          reinterpret_cast<LPWSTR>(form.name),
                          {form.cx, form.cy},
                          {form.left, form.top, form.right, form.bottom}};
        return AddFormW(static_cast<HANDLE>(handle), 1, reinterpret_cast<LPBYTE>(&info)) != FALSE;
    }

    DeviceHandle create_dc(const std::string& printer, const std::byte* dm) override
    {
        const std::wstring w = wide(printer);
        // A null `dm` gives the printer's default settings. On failure the result is null, which
        // DeviceContext tests before deleting.
        return CreateDCW(L"WINSPOOL", w.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(dm));
    }

    int device_caps(DeviceHandle dc, int index) override { return GetDeviceCaps(dc_of(dc), index); }

    int start_doc(DeviceHandle dc, const std::string& doc_name, const std::string& output_file) override
    {
        // Both strings are named locals because DOCINFOW keeps bare pointers to them until
        // StartDocW returns.
        const std::wstring name = wide(doc_name);
        const std::wstring output = wide(output_file);
        DOCINFOW info{};
        info.cbSize = sizeof info;
        info.lpszDocName = name.c_str();
        // No file is told by a null pointer, not by an empty string; the job then goes to the
        // device the context was made for.
        info.lpszOutput = output_file.empty() ? nullptr : output.c_str();
        return StartDocW(dc_of(dc), &info);
    }

    int start_page(DeviceHandle dc) override { return StartPage(dc_of(dc)); }

    int stretch_dib(DeviceHandle dc, const StretchArgs& a, const void* bits, const BitmapInfoHeader& header) override
    {
        BITMAPINFO info{};
        static_assert(sizeof info.bmiHeader == sizeof header);
        // The header has the same 40-byte layout, so it is copied whole. Its negative height
        // carries the top-down row order over to GDI.
        std::memcpy(&info.bmiHeader, &header, sizeof header);
        // Takes the whole source from 0,0 and scales it to the destination rectangle.
        // DIB_RGB_COLORS goes with 24-bit pixels, which need no colour table.
        return StretchDIBits(dc_of(dc), a.x, a.y, a.width, a.height, 0, 0, a.src_width, a.src_height, bits, &info,
                             DIB_RGB_COLORS, SRCCOPY);
    }

    int end_page(DeviceHandle dc) override { return EndPage(dc_of(dc)); }
    int end_doc(DeviceHandle dc) override { return EndDoc(dc_of(dc)); }
    void delete_dc(DeviceHandle dc) override { DeleteDC(dc_of(dc)); }
    // A later Windows call on the same thread may overwrite this code, so read it straight after
    // the call that failed.
    std::uint32_t last_error() override { return GetLastError(); }
};

}  // namespace

SpoolerApi& system_spooler_api()
{
    // Built on the first call and kept until the program ends, so the reference stays valid for
    // callers that hold it.
    static Win32Spooler api;
    return api;
}

}  // namespace bank_draft
