#pragma once

#include "render/layout_choice.h"
#include "render/rgb_image.h"
#include "render/temp_file.h"

#include <QObject>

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
    TempFile compose(const DraftView& record, bool show_bg, std::vector<BillProblem>* problems = nullptr);
    // The bill with its background rasterised at `dpi`, for the previews.
    // Throws as compose does.
    RgbImage render(const DraftView& record, double dpi, std::vector<BillProblem>* problems = nullptr);
    // A layout was chosen: the warning is not given in this run any more.
    void layout_chosen() { warning_.silence(); }
    bool warning_given() const { return warning_.given(); }

signals:
    // The once-only warning's status-bar text.
    void layout_warning(const QString& text);

private:
    void warn(const std::string& layout_status);

    LayoutWarning warning_;
};

}  // namespace bank_draft
