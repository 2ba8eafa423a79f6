/*
 * Builds the row of chart choices above the canvas and turns each change of choice into a
 * background read, followed by a layout on the GUI thread. The radio buttons, the check box and
 * the currency list all lead to draw(), which hands the request a work function and one callback
 * each for success and failure. The work uses only values copied into it; the success callback
 * refills the currency list, stores the data and calls lay_out(). A settled canvas size needs
 * lay_out() alone once data is held. The choice about cancelled drafts is a global that other
 * report tabs change too, so draw() rereads it.
 */
#include "charts_tab.h"

#include "app_paths.h"
#include "chart_canvas.h"
#include "reports/charts.h"
#include "reports/report_scope.h"
#include "report_request.h"
#include "store/cancel_scope.h"
#include "store/database.h"
#include "translations.h"
#include "widgets/command_guard.h"
#include "widgets/latest_request.h"
#include "widgets/loading_note.h"
#include "widgets/qt_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace bank_draft {

ChartsTab::ChartsTab(QWidget* parent) : QWidget(parent), request_(new LatestRequest(this))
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
        // Connected after the initial setChecked(), which would otherwise call draw() while the
        // canvas, the currency list and the loading note do not exist yet.
        connect(button, &QRadioButton::toggled, this, [this, value = std::string(choice.value)](bool checked) {
            // A switch between two buttons emits toggled twice, once for the button going off;
            // only the one going on starts a draw.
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
        REPORTS_WITHOUT_CANCELLED = checked;
        run_command(this, [this] { draw(); });
    });
    row->addWidget(without_cancelled_);
    currency_label_ = new QLabel(qs(t("chart_currency")), choices);
    currency_ = new QComboBox(choices);
    currency_->setObjectName(QStringLiteral("chart_currency"));
    currency_label_->setBuddy(currency_);
    // Both stay hidden until a read finds more than one currency.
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
    loading_ = new LoadingNote(canvas_, QStringLiteral("chart_loading"));
    // The data read last fits any size: only its layout is made again.
    connect(canvas_, &ChartCanvas::resized, this, [this] {
        // Before the first result there is no data to lay out, and lay_out() would dereference an
        // empty optional, so a read is started instead. After a failed read, data_ still holds the
        // earlier chart, and that is what a resize lays out.
        run_command(this, [this] {
            if (data_)
                lay_out();
            else
                draw();
        });
    });
    canvas_box->addWidget(canvas_);
    layout->addLayout(canvas_box, 1);
}

void ChartsTab::draw()
{
    {
        // Another tab may have changed the shared choice.
        const QSignalBlocker quiet(without_cancelled_);
        // With signals on, a changed check would emit toggled and start a second draw from inside
        // this one.
        without_cancelled_->setChecked(REPORTS_WITHOUT_CANCELLED);
    }
    struct Result {
        std::vector<std::string> currencies;
        std::string currency;  // the one shown, when there are several
        ChartData data;
        std::int64_t left_out = 0;
    };
    // Copied here, on the GUI thread, so that the worker never reads a global that a click may be
    // changing.
    const ReportFilter filter{REPORTS_WITHOUT_CANCELLED, std::nullopt};
    // A list of one entry is hidden and not a choice, so nothing is asked for then.
    const std::string wanted = currency_->count() > 1 ? ss(currency_->currentText()) : std::string();
    loading_->set_loading(true);
    request_->start(
        [kind = chart_kind(chosen_), filter, wanted, tab = TabSource{}](QueryCancel& cancel) {
            Result r;
            const ReportSource source = tab.with(cancel);
            {
                // This connection serves the currency list alone and closes at the end of the
                // block, before the chart query starts. The cancel scope is declared after it and
                // so ends first, while the connection still exists.
                Connection conn(source.db_path);
                const CancelScope scope(cancel, conn);
                r.currencies = draft_currencies(conn);
            }
            ReportFilter f = filter;
            // Amounts of different currencies are never added: one is shown
            // at a time, the one chosen while it is still there.
            if (r.currencies.size() > 1) {
                // With CAD and EUR in the register, a wanted EUR is kept; an empty wish, or a
                // currency no longer there, falls back to CAD, the first in the list.
                const bool kept = std::find(r.currencies.begin(), r.currencies.end(), wanted) != r.currencies.end();
                r.currency = kept ? wanted : r.currencies.front();
                f.currency = r.currency;
            }
            ReportCounts counts;
            r.data = query_chart_data(source, kind, f, &counts);
            r.left_out = counts.left_out;
            return r;
        },
        [this](Result r) {
            loading_->set_loading(false);
            show_currencies(r.currencies, r.currency);
            // Stored before lay_out(), which reads it unchecked.
            data_ = std::move(r.data);
            lay_out();
            emit left_out(r.left_out);
            emit loaded();
        },
        [this](const std::exception_ptr& error) {
            loading_->set_loading(false);
            // The worker's exception is thrown again here so that it takes the same path as a
            // failure in a command of the GUI thread.
            run_command(this, [error] { std::rethrow_exception(error); });
        });
}

bool ChartsTab::loading() const { return request_->busy(); }

void ChartsTab::lay_out() { canvas_->set_drawing(lay_out_chart(*data_, canvas_->width(), canvas_->height())); }

void ChartsTab::show_currencies(const std::vector<std::string>& currencies, const std::string& chosen)
{
    // Clearing, adding the first entry and choosing an index can each emit currentIndexChanged.
    // Unblocked, that would start a draw whose result refills the list, and so on without end.
    const QSignalBlocker quiet(currency_);
    currency_->clear();
    for (const auto& c : currencies)
        currency_->addItem(qs(c));
    if (const int i = currency_->findText(qs(chosen)); i >= 0)
        currency_->setCurrentIndex(i);
    const bool several = currencies.size() > 1;
    currency_label_->setVisible(several);
    currency_->setVisible(several);
}

// The kept catalogue keys let each text be looked up again. The currency entries come from the
// drafts and are left alone.
void ChartsTab::relabel()
{
    for (const auto& [button, key] : buttons_)
        button->setText(qs(t(key)));
    without_cancelled_->setText(qs(t("field_leave_out_cancelled")));
    currency_label_->setText(qs(t("chart_currency")));
    loading_->relabel();
}

}  // namespace bank_draft
