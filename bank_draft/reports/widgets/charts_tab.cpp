#include "charts_tab.h"

#include "chart_canvas.h"
#include "reports/charts.h"
#include "store/shared_reader.h"
#include "translations.h"
#include "widgets/command_guard.h"
#include "widgets/qt_text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace bank_draft {

ChartsTab::ChartsTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("charts_tab"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* choices = new QFrame(this);
    auto* row = new QHBoxLayout(choices);
    row->setContentsMargins(10, 5, 10, 5);
    row->setSpacing(10);
    for (const auto& choice : CHART_CHOICES) {
        const std::string key(choice.label_key);
        auto* button = new QRadioButton(qs(t(key)), choices);
        button->setObjectName(qs(key));
        button->setChecked(choice.value == chosen_);
        connect(button, &QRadioButton::toggled, this, [this, value = std::string(choice.value)](bool checked) {
            if (!checked)
                return;
            chosen_ = value;
            run_command(this, [this] { draw(); });
        });
        row->addWidget(button);
        buttons_.emplace_back(button, key);
    }
    row->addStretch(1);
    layout->addWidget(choices);

    auto* canvas_box = new QVBoxLayout;
    canvas_box->setContentsMargins(5, 0, 5, 5);
    canvas_ = new ChartCanvas(this);
    canvas_->setObjectName(QStringLiteral("chart_canvas"));
    connect(canvas_, &ChartCanvas::resized, this, [this] { run_command(this, [this] { draw(); }); });
    canvas_box->addWidget(canvas_);
    layout->addLayout(canvas_box, 1);
}

void ChartsTab::draw()
{
    canvas_->set_drawing(draw_chart(shared_reader(), chosen_, canvas_->width(), canvas_->height()));
}

void ChartsTab::relabel()
{
    for (const auto& [button, key] : buttons_)
        button->setText(qs(t(key)));
}

}  // namespace bank_draft
