#pragma once

#include "render/bill.h"
#include "render/layout_choice.h"
#include "render/rgb_image.h"
#include "render/temp_file.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bank_draft {

struct DraftView;
struct BillProblem;

// Resolves and composes bills for the windows of one run and gives the run's
// once-only layout warning. Shared by the preview pane, the preview window,
// the print command and the layout editor; the main window shows what it
// emits.
class Composer : public QObject {
    Q_OBJECT
public:
    // `layout_in_use` tells the program's layout as the shell keeps it.
    explicit Composer(std::function<LayoutInUse()> layout_in_use, QObject* parent = nullptr);

    // The bill of draft `id` (its record and its layout, read now), or none
    // when no draft has that id. Opens its own connection.
    std::optional<Bill> bill_of_draft(std::int64_t id) const;
    // The layout of a bill drawn by `drawer_id` (none: the program's), read now.
    BillLayout layout_of_drawer(std::optional<std::int64_t> drawer_id) const;
    LayoutInUse layout_in_use() const { return layout_in_use_(); }

    // Gives the warning `layout` calls for in a composition with or without
    // background; the print command calls it before composing elsewhere.
    void tell_layout(const BillLayout& layout, bool show_bg);

    // The bill in a temporary PDF, removed with the returned object. Throws
    // Error as compose_bill does, also when the bill cannot show every value
    // unless `problems` is given to list them.
    TempFile compose(const DraftView& record, const BillLayout& layout, bool show_bg,
                     std::vector<BillProblem>* problems = nullptr);
    // The bill with its background rasterised at `dpi`, for the previews.
    // Throws as compose does.
    RgbImage render(const DraftView& record, const BillLayout& layout, double dpi,
                    std::vector<BillProblem>* problems = nullptr);
    // A layout was chosen: the warning is not given in this run any more.
    void layout_chosen() { warning_.silence(); }
    bool warning_given() const { return warning_.given(); }

signals:
    // The once-only warning's status-bar text; for a drawer's own layout
    // file, every composition that finds it missing or unusable.
    void layout_warning(const QString& text);
    // A preview was composed with the usable layout file `path`.
    void preview_layout(const QString& path);

private:
    std::function<LayoutInUse()> layout_in_use_;
    LayoutWarning warning_;
};

}  // namespace bank_draft
