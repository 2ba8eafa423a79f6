#pragma once

#include "records/widgets/draft_list.h"
#include "records/widgets/drafts_tab.h"
#include "render/widgets/composer.h"
#include "render/widgets/preview_pane.h"
#include "reports/charts.h"
#include "reports/widgets/chart_canvas.h"
#include "reports/widgets/charts_tab.h"
#include "reports/widgets/totals_table.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include <stdexcept>
#include <string>

namespace bank_draft::testing {

// The parts of the main window, found by their object names as a user finds
// them by sight, so that tests do not depend on how the window is built. A
// part that is not there fails the test.
class WindowParts {
public:
    explicit WindowParts(const QWidget* window) : window_(window) {}

    // The part, or null.
    template <class T = QWidget>
    T* find(const char* name) const
    {
        return window_->findChild<T*>(QString::fromLatin1(name));
    }
    template <class T = QWidget>
    T* get(const char* name) const
    {
        if (T* part = find<T>(name))
            return part;
        throw std::logic_error(std::string("the window has no part named ") + name);
    }

    DraftList* drafts() const { return get<DraftList>("drafts_table"); }
    DraftsTab* drafts_tab() const { return get<DraftsTab>("drafts_tab"); }
    // Runs the event loop until the draft list has every row of its last
    // load or sort (its query runs off the GUI thread), the status bar's
    // count with them, and what their arrival queued has run.
    void wait_for_list() const { wait_for_list(drafts_tab()); }
    static void wait_for_list(const DraftsTab* tab)
    {
        if (!QTest::qWaitFor([tab] { return !tab->loading(); }, 10000))
            throw std::logic_error("the draft list did not fill within 10 s");
        QCoreApplication::processEvents();
    }
    QTabWidget* notebook() const { return get<QTabWidget>("notebook"); }
    QLineEdit* search() const { return get<QLineEdit>("search"); }
    QComboBox* language() const { return get<QComboBox>("language"); }
    QLabel* status() const { return get<QLabel>("status"); }
    QPushButton* button(const char* key) const { return get<QPushButton>(key); }
    QMenu* menu(const char* key) const { return get<QMenu>(key); }
    QAction* action(const char* key) const { return get<QAction>(key); }
    TotalsTable* totals(const char* name) const { return get<TotalsTable>(name); }
    ChartsTab* charts() const { return get<ChartsTab>("charts_tab"); }
    ChartCanvas* chart_canvas() const { return get<ChartCanvas>("chart_canvas"); }
    // The chart choice at `index` in the order of CHART_CHOICES.
    QRadioButton* chart_choice(std::size_t index) const
    {
        return get<QRadioButton>(std::string(CHART_CHOICES.at(index).label_key).c_str());
    }
    PreviewPane* preview() const { return get<PreviewPane>("preview_pane"); }
    Composer* composer() const { return get<Composer>("composer"); }

private:
    const QWidget* window_;
};

}  // namespace bank_draft::testing
