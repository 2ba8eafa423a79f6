#pragma once

#include "render/layout_choice.h"
#include "render/rgb_image.h"
#include "render/temp_file.h"

#include <QObject>

#include <optional>
#include <string>
#include <vector>

namespace bank_draft {

struct DraftView;
struct BillProblem;

// Composes bills for the windows of one run and gives the run's once-only
// layout warning. Shared by the preview pane, the preview window and the
// print command; the main window shows what it emits.
class Composer : public QObject {
    Q_OBJECT
public:
    explicit Composer(QObject* parent = nullptr);

    // The bill of `record` in a temporary PDF, removed with the returned
    // object. Throws Error as compose_bill does, also when the bill cannot
    // show every value unless `problems` is given to list them.
    // `own_layout`: the drawer's own layout file, read instead of the one in use.
    TempFile compose(const DraftView& record, bool show_bg, std::vector<BillProblem>* problems = nullptr,
                     const std::optional<std::string>& own_layout = std::nullopt);
    // The bill with its background rasterised at `dpi`, for the previews.
    // Throws as compose does.
    RgbImage render(const DraftView& record, double dpi, std::vector<BillProblem>* problems = nullptr,
                    const std::optional<std::string>& own_layout = std::nullopt);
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
    void warn(const std::string& status, const std::string& path, bool show_bg, bool own_layout);

    LayoutWarning warning_;
};

}  // namespace bank_draft
