/*
 * Shows one chart at a time below a row of controls. A user's change to a control is stored first
 * and then goes through run_command to draw(), which gathers the chosen chart, the shared
 * cancelled-drafts flag, the currency and the canvas size, and hands the finished drawing to the
 * canvas. Showing the tab only rereads the currency list; it does not draw.
 */
#include "charts_tab.h"

#include "app_paths.h"
#include "chart_canvas.h"
#include "reports/charts.h"
#include "reports/report_scope.h"
#include "store/shared_reader.h"
#include "translations.h"
#include "widgets/command_guard.h"
#include "widgets/qt_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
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
        // Checked before the connect below, so the initial choice does not call draw() while
        // canvas_ is still unset.
        button->setChecked(choice.value == chosen_);
        connect(button, &QRadioButton::toggled, this, [this, value = std::string(choice.value)](bool checked) {
            // One click toggles two buttons, the old one off and the new one on; only the second
            // may draw.
            if (!checked)
                return;
            chosen_ = value;
            run_command(this, [this] { draw(); });
        });
        row->addWidget(button);
        buttons_.emplace_back(button, key);
    }
    row->addStretch(1);
    without_cancelled_ = new QCheckBox(qs(t("field_leave_out_cancelled")), choices);
    without_cancelled_->setObjectName(QStringLiteral("charts_without_cancelled"));
    without_cancelled_->setChecked(REPORTS_WITHOUT_CANCELLED);
    connect(without_cancelled_, &QCheckBox::toggled, this, [this](bool checked) {
        // Stored before drawing, because draw() reads the shared flag and not the check box.
        REPORTS_WITHOUT_CANCELLED = checked;
        run_command(this, [this] { draw(); });
    });
    row->addWidget(without_cancelled_);
    currency_label_ = new QLabel(qs(t("chart_currency")), choices);
    currency_ = new QComboBox(choices);
    currency_->setObjectName(QStringLiteral("chart_currency"));
    currency_label_->setBuddy(currency_);
    // Hidden until refresh_currencies() finds more than one currency.
    currency_label_->hide();
    currency_->hide();
    connect(currency_, &QComboBox::currentIndexChanged, this, [this] { run_command(this, [this] { draw(); }); });
    row->addWidget(currency_label_);
    row->addWidget(currency_);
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
    {
        // Another tab may have changed the shared choice.
        const QSignalBlocker quiet(without_cancelled_);
        // Unblocked, a changed state would emit toggled and start a second draw() inside this one.
        without_cancelled_->setChecked(REPORTS_WITHOUT_CANCELLED);
    }
    // An unset currency means no restriction. With EUR and USD listed and USD selected the filter
    // gets "USD"; with one entry or none it stays unset.
    ReportFilter filter{REPORTS_WITHOUT_CANCELLED, std::nullopt};
    // Amounts of different currencies are never added: one is shown at a time.
    if (currency_->count() > 1)
        filter.currency = ss(currency_->currentText());
    ReportCounts counts;
    // If the query throws, set_drawing() is not reached: the previous drawing stays and left_out
    // is not emitted.
    canvas_->set_drawing(draw_chart(shared_reader(DB_PATH), chosen_, canvas_->width(), canvas_->height(), filter, &counts));
    emit left_out(counts.left_out);
}

void ChartsTab::refresh_currencies()
{
    // Read before the list is cleared, so a failed read leaves the old entries in place.
    const auto currencies = draft_currencies(shared_reader(DB_PATH));
    const QString kept = currency_->currentText();
    // Clearing and refilling change the current index, and each such change would otherwise run
    // draw().
    const QSignalBlocker quiet(currency_);
    currency_->clear();
    for (const auto& c : currencies)
        currency_->addItem(qs(c));
    // The first added entry becomes current by itself. If USD was selected and the list is now
    // EUR, USD, index 1 is restored; if USD is gone, findText gives -1 and EUR stays.
    if (const int i = currency_->findText(kept); i >= 0)
        currency_->setCurrentIndex(i);
    const bool several = currencies.size() > 1;
    currency_label_->setVisible(several);
    currency_->setVisible(several);
}

void ChartsTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    run_command(this, [this] { refresh_currencies(); });
}

void ChartsTab::relabel()
{
    // Setting a text emits no toggled signal, so relabelling runs no query.
    for (const auto& [button, key] : buttons_)
        button->setText(qs(t(key)));
    without_cancelled_->setText(qs(t("field_leave_out_cancelled")));
    currency_label_->setText(qs(t("chart_currency")));
}

}  // namespace bank_draft
