/*
 * Renders a scan through a one-page PDF and keeps the results in one process-wide list, ordered by
 * last use. A hit moves to the front and a miss is rendered there, so the front entry is the
 * answer either way.
 */
#include "background_layer.h"

#include "bill_composer.h"
#include "pdf_writer.h"
#include "raster.h"

#include <algorithm>
#include <list>
#include <mutex>

namespace bank_draft {

namespace {

struct Layer {
    std::string data;
    double dpi = 0;
    SheetSize sheet;
    std::shared_ptr<const RgbImage> page;
};

// The pane and the preview window render at their own resolutions: one
// layer each, the most recently used first.
constexpr std::size_t KEPT_LAYERS = 2;

}  // namespace

std::shared_ptr<const RgbImage> background_layer(const std::string& data, const std::string& path, double dpi,
                                                 const SheetSize& sheet)
{
    static std::mutex mutex;
    static std::list<Layer> layers;
    // Held while rendering too, so threads asking for the same layer at once render it only once.
    const std::lock_guard lock(mutex);
    auto it = std::find_if(layers.begin(), layers.end(),
                           [&](const Layer& l) { return l.dpi == dpi && l.sheet == sheet && l.data == data; });
    if (it == layers.end()) {
        PdfWriter pdf(sheet.width_pt(), sheet.height_pt());
        pdf.draw_image_data(data, path, 0.0, 0.0, sheet.width_pt(), sheet.height_pt());
        layers.push_front({data, dpi, sheet, std::make_shared<const RgbImage>(render_pdf_data(pdf.data(), dpi))});
        // A third layer drops the least recently used; callers still holding its page keep it
        // alive.
        if (layers.size() > KEPT_LAYERS)
            layers.pop_back();
    } else {
        layers.splice(layers.begin(), layers, it);
    }
    return layers.front().page;
}

}  // namespace bank_draft
