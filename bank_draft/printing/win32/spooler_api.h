#pragma once

#include "printing/print_platform.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace bank_draft {

// The spooler and device-context calls the Windows backend stands on, as
// Windows gives them: buffers, sizes and results, so that tests can stand a
// scripted spooler and driver in their place. Strings in record buffers are
// UTF-16; names passed in are UTF-8.

// Records as the spooler lays them out at level 1 (64-bit layout): strings
// point into the same buffer, after the records.
struct PrinterInfo1 {
    std::uint32_t flags;
    char16_t* description;
    char16_t* name;
    char16_t* comment;
};
struct FormInfo1 {
    std::uint32_t flags;
    char16_t* name;
    std::int32_t cx, cy;  // thousandths of a millimetre
    std::int32_t left, top, right, bottom;
};

// Rights asked when opening a printer; `none` passes no defaults at all.
enum class PrinterAccess { none, use, all };

// Device capability indices.
enum DeviceCap : int {
    HORZRES = 8,
    VERTRES = 10,
    LOGPIXELSX = 88,
    LOGPIXELSY = 90,
    PHYSICALWIDTH = 110,
    PHYSICALHEIGHT = 111,
    PHYSICALOFFSETX = 112,
    PHYSICALOFFSETY = 113,
};

// Device-properties modes and result.
constexpr std::uint32_t DM_OUT_BUFFER = 2;
constexpr std::uint32_t DM_IN_BUFFER = 8;
constexpr long IDOK = 1;

// A 24-bit, top-down, uncompressed bitmap header (40 bytes).
struct BitmapInfoHeader {
    std::uint32_t size = 40;
    std::int32_t width = 0;
    std::int32_t height = 0;  // negative: the first row is the top one
    std::uint16_t planes = 1;
    std::uint16_t bit_count = 24;
    std::uint32_t compression = 0;
    std::uint32_t size_image = 0;
    std::int32_t x_pels_per_meter = 0;
    std::int32_t y_pels_per_meter = 0;
    std::uint32_t clr_used = 0;
    std::uint32_t clr_important = 0;
};

struct StretchArgs {
    int x, y, width, height;  // destination, device pixels
    int src_width, src_height;
};

using PrinterHandle = void*;
using DeviceHandle = void*;

// Failure codes named in words: the system's own values. (Not the Windows
// macro names, so that tests built without <windows.h> name them too.)
namespace print_error {
constexpr std::uint32_t access_denied = 5;
constexpr std::uint32_t not_supported = 50;
constexpr std::uint32_t job_cancelled = 63;
constexpr std::uint32_t file_exists = 80;
constexpr std::uint32_t invalid_parameter = 87;
constexpr std::uint32_t already_exists = 183;
constexpr std::uint32_t job_aborted = 995;
constexpr std::uint32_t server_unreachable = 1722;
constexpr std::uint32_t invalid_printer_name = 1801;
constexpr std::uint32_t form_exists = 1835;
constexpr std::uint32_t printer_deleted = 1905;
constexpr std::uint32_t printer_not_found = 3012;
}  // namespace print_error

class SpoolerApi {
public:
    virtual ~SpoolerApi() = default;

    // Spooler. Buffer queries follow the two-call pattern: `needed` comes
    // back in bytes (characters for the default printer) even when the
    // buffer is too small; true on success.
    virtual bool enum_printers(std::byte* buffer, std::uint32_t size, std::uint32_t& needed,
                               std::uint32_t& returned) = 0;
    virtual bool default_printer(char16_t* buffer, std::uint32_t& length) = 0;
    virtual bool open_printer(const std::string& name, PrinterAccess access, PrinterHandle& handle) = 0;
    virtual void close_printer(PrinterHandle handle) = 0;
    virtual bool enum_forms(PrinterHandle handle, std::byte* buffer, std::uint32_t size, std::uint32_t& needed,
                            std::uint32_t& returned) = 0;
    // Mode 0: the device mode's size in bytes; otherwise IDOK on success.
    virtual long document_properties(PrinterHandle handle, const std::string& name, std::byte* out, const std::byte* in,
                                     std::uint32_t mode) = 0;
    virtual bool add_form(PrinterHandle handle, const FormInfo1& form) = 0;

    // Device context; null on failure. `devmode` may be null (the defaults).
    virtual DeviceHandle create_dc(const std::string& printer, const std::byte* devmode) = 0;
    virtual int device_caps(DeviceHandle dc, int index) = 0;
    // A job id above 0 on success. `output_file` empty: to the printer.
    virtual int start_doc(DeviceHandle dc, const std::string& doc_name, const std::string& output_file) = 0;
    virtual int start_page(DeviceHandle dc) = 0;
    // Above 0 on success.
    virtual int stretch_dib(DeviceHandle dc, const StretchArgs& args, const void* bits,
                            const BitmapInfoHeader& header) = 0;
    virtual int end_page(DeviceHandle dc) = 0;
    // Above 0 when the job was handed over (and, where the spooler tells,
    // ended without being cancelled or aborted).
    virtual int end_doc(DeviceHandle dc) = 0;
    // After an end_doc above 0: whether the job has been printed. A spooler
    // that tells no more than the hand-over answers printed.
    virtual JobState job_state(DeviceHandle) { return JobState::printed; }
    virtual void delete_dc(DeviceHandle dc) = 0;

    // The code of the last failure on this thread; 0 when none is known.
    virtual std::uint32_t last_error() = 0;
};

// The calls in use: Windows's own, unless a test installed others.
SpoolerApi& spooler_api();
// Installs `api` (not owned) in place of Windows's; nullptr restores them.
void set_spooler_api(SpoolerApi* api);

// Windows's own calls.
SpoolerApi& system_spooler_api();

}  // namespace bank_draft
