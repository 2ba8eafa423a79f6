#pragma once

#include "printing/print_platform.h"
#include "printing/win32/spooler_api.h"
#include "render/rgb_image.h"

#include <cstdint>
#include <vector>

namespace bank_draft {

// A device context made for one job or one measure, deleted on every path.
class DeviceContext {
public:
    DeviceContext(SpoolerApi& api, const std::string& printer, const std::byte* devmode)
        : api_(api), dc_(api.create_dc(printer, devmode))
    {
    }
    ~DeviceContext()
    {
        if (dc_)
            api_.delete_dc(dc_);
    }
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;
    explicit operator bool() const { return dc_ != nullptr; }
    DeviceHandle get() const { return dc_; }
    int caps(int index) const { return api_.device_caps(dc_, index); }

private:
    SpoolerApi& api_;
    DeviceHandle dc_;
};

// A packed device-independent bitmap: BGR, rows top first, each filled up
// with zero bytes to a multiple of 4.
struct DibImage {
    BitmapInfoHeader header;
    std::vector<std::uint8_t> bits;
};
// Takes the image's own buffer when its rows lie 4-byte aligned already.
DibImage pack_dib(RgbImage image);

// A rectangle in device pixels of the printable area.
struct DeviceRect {
    int x, y, width, height;
};
// Where `at` (from the sheet's corner) lands on a device of the given
// resolution whose printable area starts `physical_offset` pixels in.
DeviceRect device_rect(int dpi_x, int dpi_y, int physical_offset_x, int physical_offset_y, const ImagePlacement& at);

// The sheet a device context offers; none when it tells no resolution or
// no printable area.
std::optional<Sheet> sheet_of(const DeviceContext& dc);

}  // namespace bank_draft
