#include "composer.h"

#include "render/bill_composer.h"
#include "widgets/qt_text.h"

namespace bank_draft {

Composer::Composer(QObject* parent) : QObject(parent) {}

void Composer::warn(const std::string& layout_status)
{
    if (auto text = warning_.after_composition(layout_status))
        emit layout_warning(qs(*text));
}

TempFile Composer::compose(const DraftView& record, bool show_bg, std::vector<BillProblem>* problems)
{
    try {
        ComposedBill bill = compose_bill(record, show_bg, problems);
        warn(bill.layout_status);
        return std::move(bill.pdf);
    } catch (const CompositionError& e) {
        // The layout was read before the failure: its warning is still due.
        warn(e.layout_status);
        throw;
    }
}

RgbImage Composer::render(const DraftView& record, double dpi, std::vector<BillProblem>* problems)
{
    try {
        RenderedBill bill = render_bill(record, dpi, problems);
        warn(bill.layout_status);
        return std::move(bill.page);
    } catch (const CompositionError& e) {
        warn(e.layout_status);
        throw;
    }
}

}  // namespace bank_draft
