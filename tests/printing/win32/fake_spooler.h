#pragma once

#include "printing/win32/spooler.h"
#include "printing/win32/spooler_api.h"
#include "printing/win32/spooler_records.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bank_draft::testing::win32 {

// What a fake device context reports.
struct FakeCaps {
    int horzres = 0, vertres = 0;
    int dpi_x = 600, dpi_y = 600;
    int offset_x = 0, offset_y = 0;
    int physical_width = 0, physical_height = 0;  // 0: not told
};
// A printable area of w x h mm at the given resolutions.
FakeCaps printable_mm(double w_mm, double h_mm, int dpi_x = 600, int dpi_y = 600, int offset_x = 0, int offset_y = 0);

struct FakePrinter {
    FakePrinter(std::string n = {}, std::vector<FormEntry> f = {}) : name(std::move(n)), forms(std::move(f)) {}
    std::string name;
    std::vector<FormEntry> forms;
    // add_form refuses with this code; otherwise the form joins `forms`.
    std::optional<std::uint32_t> form_refusal;
    // The driver: its device mode's size, the fields it sets itself, the
    // merge attempts it refuses (1 = the first after fetching its defaults)
    // and the paper (tenths of a millimetre) it puts in place of the request.
    long devmode_size = 220 + 16;
    std::uint32_t driver_fields = 0x1 | 0x2;
    std::set<int> refused_attempts;
    std::optional<std::pair<int, int>> substitute;
    // The device context: by the paper its device mode holds, else the default.
    FakeCaps default_caps = printable_mm(203.2, 289.6);
    std::map<std::pair<int, int>, FakeCaps> caps_by_paper;
};

enum class FakeCall {
    enum_printers,
    default_printer,
    open_printer,
    enum_forms,
    devmode_size,
    devmode_fetch,
    create_dc,
    start_doc,
    stretch_dib,
    end_doc,
};

// A scriptable spooler and driver; it installs itself for its lifetime.
class FakeSpooler final : public SpoolerApi {
public:
    FakeSpooler();
    ~FakeSpooler() override;
    FakeSpooler(const FakeSpooler&) = delete;
    FakeSpooler& operator=(const FakeSpooler&) = delete;

    std::vector<FakePrinter> printers;
    std::optional<std::string> default_name;
    // The call fails, leaving `code` as the last error, from its `from`-th use on.
    void fail(FakeCall call, std::uint32_t code, int from = 1) { failures_[call] = {code, from}; }
    bool keep_bits = true;
    std::uint32_t last_error_value = 0;  // what last_error() answers
    JobState job_state_value = JobState::printed;  // where a handed-over job stands

    // What was done.
    int opened = 0, closed = 0;
    int dcs_created = 0, dcs_deleted = 0;
    std::vector<DevMode> merges;  // every device mode handed to the driver to merge
    std::optional<DevMode> dc_devmode;
    std::vector<std::string> calls;  // the job's calls, in order
    std::string doc_name;
    struct Stretch {
        StretchArgs args;
        BitmapInfoHeader header;
        std::vector<std::uint8_t> bits;
    };
    std::vector<Stretch> stretches;

    bool enum_printers(std::byte* buffer, std::uint32_t size, std::uint32_t& needed, std::uint32_t& returned) override;
    bool default_printer(char16_t* buffer, std::uint32_t& length) override;
    bool open_printer(const std::string& name, PrinterAccess access, PrinterHandle& handle) override;
    void close_printer(PrinterHandle handle) override;
    bool enum_forms(PrinterHandle handle, std::byte* buffer, std::uint32_t size, std::uint32_t& needed,
                    std::uint32_t& returned) override;
    long document_properties(PrinterHandle handle, const std::string& name, std::byte* out, const std::byte* in,
                             std::uint32_t mode) override;
    bool add_form(PrinterHandle handle, const FormInfo1& form) override;
    DeviceHandle create_dc(const std::string& printer, const std::byte* devmode) override;
    int device_caps(DeviceHandle dc, int index) override;
    int start_doc(DeviceHandle dc, const std::string& doc_name, const std::string& output_file) override;
    int start_page(DeviceHandle dc) override;
    int stretch_dib(DeviceHandle dc, const StretchArgs& args, const void* bits,
                    const BitmapInfoHeader& header) override;
    int end_page(DeviceHandle dc) override;
    int end_doc(DeviceHandle dc) override;
    JobState job_state(DeviceHandle) override { return job_state_value; }
    void delete_dc(DeviceHandle dc) override;
    std::uint32_t last_error() override { return last_error_value; }

private:
    bool fails(FakeCall call);
    FakePrinter* find(const std::string& name);

    std::map<FakeCall, std::pair<std::uint32_t, int>> failures_;
    std::map<FakeCall, int> uses_;
    int attempt_ = 0;
    std::map<DeviceHandle, FakeCaps> dcs_;
    int next_dc_ = 1;
};

}  // namespace bank_draft::testing::win32
