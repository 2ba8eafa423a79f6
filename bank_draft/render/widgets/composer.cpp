#include "composer.h"

#include "app_paths.h"
#include "render/bill_composer.h"
#include "store/database.h"
#include "widgets/qt_text.h"

namespace bank_draft {

Composer::Composer(std::function<LayoutInUse()> layout_in_use, QObject* parent)
    : QObject(parent), layout_in_use_(std::move(layout_in_use))
{
}

std::optional<Bill> Composer::bill_of_draft(std::int64_t id) const
{
    Connection conn(DB_PATH);
    return resolve_bill(conn, id, layout_in_use_());
}

BillLayout Composer::layout_of_drawer(std::optional<std::int64_t> drawer_id) const
{
    Connection conn(DB_PATH);
    return drawer_bill_layout(conn, drawer_id, layout_in_use_());
}

void Composer::tell_layout(const BillLayout& layout, bool show_bg)
{
    if (layout.status == LayoutStatus::ok) {
        if (show_bg)
            emit preview_layout(qs(layout.path));
    } else if (layout.own()) {
        // A drawer's own file is not the layout in use: said every time.
        emit layout_warning(qs(layout_status_text(layout.status, layout.path)));
    } else if (auto text = warning_.after_composition(layout.status, layout.path)) {
        emit layout_warning(qs(*text));
    }
}

TempFile Composer::compose(const DraftView& record, const BillLayout& layout, bool show_bg,
                           std::vector<BillProblem>* problems)
{
    // The layout was read before anything could fail: its warning is due
    // whatever becomes of the composition.
    tell_layout(layout, show_bg);
    return compose_bill(record, layout, show_bg, problems);
}

RgbImage Composer::render(const DraftView& record, const BillLayout& layout, double dpi,
                          std::vector<BillProblem>* problems)
{
    tell_layout(layout, true);
    return render_bill(record, layout, dpi, problems);
}

}  // namespace bank_draft
