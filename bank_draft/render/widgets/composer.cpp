#include "composer.h"

#include "render/bill_composer.h"
#include "widgets/qt_text.h"

namespace bank_draft {

Composer::Composer(QObject* parent) : QObject(parent) {}

void Composer::warn(const std::string& status, const std::string& path, bool show_bg, bool own_layout)
{
    if (status == "ok") {
        if (show_bg)
            emit preview_layout(qs(path));
    } else if (own_layout) {
        // A drawer's own file is not the layout in use: said every time.
        emit layout_warning(qs(layout_status_text(status, path)));
    } else if (auto text = warning_.after_composition(status)) {
        emit layout_warning(qs(*text));
    }
}

TempFile Composer::compose(const DraftView& record, bool show_bg, std::vector<BillProblem>* problems,
                           const std::optional<std::string>& own_layout)
{
    try {
        ComposedBill bill = compose_bill(record, show_bg, problems, own_layout);
        warn(bill.layout_status, bill.layout_path, show_bg, own_layout.has_value());
        return std::move(bill.pdf);
    } catch (const CompositionError& e) {
        // The layout was read before the failure: its warning is still due.
        warn(e.layout_status, e.layout_path, show_bg, own_layout.has_value());
        throw;
    }
}

RgbImage Composer::render(const DraftView& record, double dpi, std::vector<BillProblem>* problems,
                          const std::optional<std::string>& own_layout)
{
    try {
        RenderedBill bill = render_bill(record, dpi, problems, own_layout);
        warn(bill.layout_status, bill.layout_path, true, own_layout.has_value());
        return std::move(bill.page);
    } catch (const CompositionError& e) {
        warn(e.layout_status, e.layout_path, true, own_layout.has_value());
        throw;
    }
}

}  // namespace bank_draft
