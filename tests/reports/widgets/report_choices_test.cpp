// The totals and charts as the user works them: drafts whose amount is not
// a number, the choice to leave cancelled drafts out, several currencies,
// and the spreadsheet export from the File menu.
#include "app_paths.h"
#include "main_window/bank_draft_app.h"
#include "main_window/main_window.h"
#include "reports/report_scope.h"
#include "reports/spreadsheet_export.h"
#include "reports/widgets/totals_table.h"
#include "settings.h"
#include "support/app_start.h"
#include "support/fake_dialogs.h"
#include "support/report_loads.h"
#include "support/window_parts.h"
#include "translations.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"

#include "../report_db.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace bank_draft::testing {
namespace {

// Positions in the window's notebook, passed to setCurrentIndex by show_tab; they must follow the
// order in which the window adds its tabs.
constexpr int MONTHLY_TAB = 1, STATUS_TAB = 3, CHARTS_TAB = 4, DUE_DATES_TAB = 5;

// SetUp makes no window: a test seeds the register first and then calls start(), so the first rows
// the window reads are the seeded ones. Anything that goes through ui() needs start() to have run.
class ReportChoicesTest : public ReportDbTest {
protected:
    void SetUp() override
    {
        ReportDbTest::SetUp();
        fake = install_fake_dialogs();
    }
    void start()
    {
        root = std::make_unique<MainWindow>();
        app = start_app(root.get());
        root->resize(1200, 800);
        // The window is really shown because the tests check isVisible(), which is false for a
        // child of a hidden window.
        root->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The app was started on a plain pointer to the window, so it goes first, while the window
        // still exists.
        app.reset();
        root.reset();
        set_dialogs(nullptr);
        // A global that outlives the window: a choice left on by one test would change the sums of
        // the next one in the same process.
        REPORTS_WITHOUT_CANCELLED = false;
        ReportDbTest::TearDown();
    }

    void show_tab(int index)
    {
        // Changing the tab is what makes it load, so asking for the tab already shown would reload
        // nothing. A failed ASSERT below ends this helper alone, and the calling test goes on.
        ui().notebook()->setCurrentIndex(index);
        ASSERT_TRUE(wait_for_reports(root.get()));
        QApplication::processEvents();
    }

    // Reads the texts as the model formats them, row by row in the order shown, so a comparison
    // also checks the number of rows, their order and the decimals.
    static std::vector<std::vector<QString>> cells(const QAbstractItemModel* m)
    {
        std::vector<std::vector<QString>> out;
        for (int r = 0; r < m->rowCount(); ++r) {
            out.emplace_back();
            for (int c = 0; c < m->columnCount(); ++c)
                out.back().push_back(m->data(m->index(r, c)).toString());
        }
        return out;
    }
    std::vector<std::vector<QString>> totals(const char* name) const { return cells(ui().totals(name)->model()); }
    // Keeps the text items of the drawing and skips its other shapes.
    std::vector<std::string> chart_texts() const
    {
        std::vector<std::string> out;
        for (const auto& item : ui().chart_canvas()->drawing().items)
            if (const auto* text = std::get_if<TextItem>(&item))
                out.push_back(text->text);
        return out;
    }
    // Matches a whole text, not a part of one: "40.00" is not found in "140.00".
    bool chart_shows(const std::string& text) const
    {
        const auto texts = chart_texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    WindowParts ui() const { return WindowParts(root.get()); }

    std::shared_ptr<FakeDialogs> fake;
    std::unique_ptr<MainWindow> root;
    std::unique_ptr<BankDraftApp> app;
};

// Texts in the amount column, which only a file holds, seen through the
// list and the due dates as well as the reports.
using ReportChoicesFileTest = ReportChoicesTest;

TEST_P(ReportChoicesFileTest, AnAmountThatIsNotANumberIsShownAsSuchAndLeftOutOfEverySum)
{
    const auto acme = add_payee("Acme");
    add_draft(txt("10/03/2024"), num(1500), id(acme), txt("Active"));
    {
        Connection conn(DB_PATH);
        // One bad amount is a text, the other a number beyond the largest double (about 1.8e308),
        // so neither can enter a sum. The inner scope closes this connection before the window
        // starts.
        conn.execute(
            "INSERT INTO drafts (serial, due_date, amount, payee_id, status) VALUES "
            "('BD-text', '11/03/2024', '=HYPERLINK(\"http://x\")', ?, 'Active'), "
            "('BD-inf', '12/03/2024', 9e999, ?, 'Active')",
            {id(acme), id(acme)});
    }
    start();

    // The list: the amount column says what is wrong, and sorting by it still works.
    const QAbstractItemModel* list = ui().drafts()->model();
    // The column is found by its translated heading, not by a fixed position; -1 stays when no
    // heading matches, and the ASSERT stops the test before it is used as an index.
    int amount_col = -1;
    for (int c = 0; c < list->columnCount(); ++c)
        if (list->headerData(c, Qt::Horizontal).toString() == qs(t("hdr_amount")))
            amount_col = c;
    ASSERT_GE(amount_col, 0);
    std::vector<QString> amounts;
    for (int r = 0; r < list->rowCount(); ++r)
        amounts.push_back(list->data(list->index(r, amount_col)).toString());
    EXPECT_EQ(amounts, (std::vector<QString>{"invalid amount", "invalid amount", "1,500.000"}));
    // The valid draft was last before the sort, so finding it in row 0 shows that the sort took
    // place and ranked both invalid amounts below the number.
    ui().drafts()->sortByColumn(amount_col, Qt::DescendingOrder);
    ui().wait_for_list();
    EXPECT_EQ(list->data(list->index(0, amount_col)).toString(), "1,500.000");

    const QString note = qs(t("status_amounts_left_out", {{"n", std::int64_t{2}}}));
    show_tab(MONTHLY_TAB);
    EXPECT_EQ(totals("totals_monthly"), (std::vector<std::vector<QString>>{{"2024", "March", "1,500.000"}}));
    EXPECT_EQ(ui().status()->text(), note);

    // Cleared so that the next check cannot pass on the note the monthly tab left behind.
    ui().status()->clear();
    show_tab(CHARTS_TAB);
    // Chart labels carry two decimals where the tables carry three.
    EXPECT_TRUE(chart_shows("1,500.00"));
    EXPECT_EQ(ui().status()->text(), note);

    // The due-dates tab: shown as such, and its group total holds the valid draft alone.
    show_tab(DUE_DATES_TAB);
    const auto due = cells(ui().get<QAbstractItemView>("due_dates_table")->model());
    int invalid = 0;
    bool total_of_one = false;
    for (const auto& row : due) {
        invalid += std::count(row.begin(), row.end(), QString("invalid amount"));
        // A group's total is part of the text in the first column, hence the search within row[0].
        total_of_one = total_of_one || row[0].contains(QStringLiteral("total 1,500.000"));
    }
    EXPECT_EQ(invalid, 2);
    EXPECT_TRUE(total_of_one);
}

TEST_P(ReportChoicesTest, LeavingCancelledDraftsOutIsOneChoiceForTotalsAndCharts)
{
    const auto acme = add_payee("Acme");
    // The amounts tell apart which drafts were counted: 123 is all three, 100 the active one
    // alone, 103 would mean the French spelling was missed and 120 the English one.
    add_draft(txt("10/03/2024"), num(100), id(acme), txt("Active"));
    add_draft(txt("10/03/2024"), num(20), id(acme), txt("Cancelled"));
    add_draft(txt("10/03/2024"), num(3), id(acme), txt("Annul\u00e9e"));
    start();

    show_tab(MONTHLY_TAB);
    EXPECT_EQ(totals("totals_monthly"), (std::vector<std::vector<QString>>{{"2024", "March", "123.000"}}));
    auto* monthly_box = ui().get<QCheckBox>("totals_monthly_without_cancelled");
    EXPECT_TRUE(monthly_box->isVisible());
    EXPECT_FALSE(monthly_box->isChecked());
    monthly_box->click();
    // The click starts a new load, so the table is read only once that has ended.
    ASSERT_TRUE(wait_for_reports(root.get()));
    EXPECT_EQ(totals("totals_monthly"), (std::vector<std::vector<QString>>{{"2024", "March", "100.000"}}));

    // The other tabs follow the same choice when shown.
    show_tab(STATUS_TAB);
    EXPECT_TRUE(ui().get<QCheckBox>("totals_status_monthly_without_cancelled")->isChecked());
    EXPECT_EQ(totals("totals_status_monthly"),
              (std::vector<std::vector<QString>>{{"2024", "March", "Acme", "Active", "100.000"}}));
    show_tab(CHARTS_TAB);
    auto* charts_box = ui().get<QCheckBox>("charts_without_cancelled");
    EXPECT_TRUE(charts_box->isChecked());
    EXPECT_TRUE(chart_shows("100.00"));
    // Taken back from the charts this time, to show that the choice travels in both directions:
    // the monthly box is found cleared below.
    charts_box->click();
    ASSERT_TRUE(wait_for_reports(root.get()));
    EXPECT_TRUE(chart_shows("123.00"));
    show_tab(MONTHLY_TAB);
    EXPECT_FALSE(monthly_box->isChecked());
    EXPECT_EQ(totals("totals_monthly"), (std::vector<std::vector<QString>>{{"2024", "March", "123.000"}}));

    // Labelled in the interface language.
    app->change_language("fr");
    ASSERT_TRUE(wait_for_reports(root.get()));
    EXPECT_EQ(ui().get<QCheckBox>("totals_monthly_without_cancelled")->text(), "Exclure les traites annulees");
    EXPECT_EQ(ui().get<QCheckBox>("charts_without_cancelled")->text(), "Exclure les traites annulees");
}

TEST_P(ReportChoicesTest, SeveralCurrenciesGetACurrencyColumnAndAChartChoice)
{
    const auto acme = add_payee("Acme");
    // Given no currency here, this drawer's draft is expected under TND; only the other drawer is
    // changed to EUR.
    const auto tnd = add_drawer("Tunis");
    const auto eur = add_drawer("Paris");
    {
        Connection conn(DB_PATH);
        conn.execute("UPDATE drawers SET currency = 'EUR' WHERE id = ?", {id(eur)});
    }
    add_draft(txt("10/03/2024"), num(100), id(acme), txt("Active"), id(tnd));
    add_draft(txt("10/03/2024"), num(40), id(acme), txt("Active"), id(eur));
    start();

    show_tab(MONTHLY_TAB);
    const auto* table = ui().totals("totals_monthly");
    EXPECT_EQ(table->model()->headerData(2, Qt::Horizontal).toString(), "Currency");
    // The same month gives one row per currency, EUR before TND, instead of one sum of 140.
    EXPECT_EQ(totals("totals_monthly"), (std::vector<std::vector<QString>>{{"2024", "March", "EUR", "40.000"},
                                                                           {"2024", "March", "TND", "100.000"}}));

    show_tab(CHARTS_TAB);
    auto* currency = ui().get<QComboBox>("chart_currency");
    EXPECT_TRUE(currency->isVisible());
    ASSERT_EQ(currency->count(), 2);
    currency->setCurrentText("EUR");
    ASSERT_TRUE(wait_for_reports(root.get()));
    EXPECT_TRUE(chart_shows("40.00"));
    // 140.00 would be the two currencies added together.
    EXPECT_FALSE(chart_shows("140.00"));
    currency->setCurrentText("TND");
    ASSERT_TRUE(wait_for_reports(root.get()));
    EXPECT_TRUE(chart_shows("100.00"));

    // Down to one currency: no column, no choice.
    {
        Connection conn(DB_PATH);
        // Without a WHERE this changes both drawers, so 100 and 40 now share a currency and may be
        // summed to 140. The open window sees it when the next tab change reloads.
        conn.execute("UPDATE drawers SET currency = 'TND'");
    }
    show_tab(MONTHLY_TAB);
    EXPECT_EQ(totals("totals_monthly"), (std::vector<std::vector<QString>>{{"2024", "March", "140.000"}}));
    show_tab(CHARTS_TAB);
    EXPECT_FALSE(ui().get<QComboBox>("chart_currency")->isVisible());
    EXPECT_TRUE(chart_shows("140.00"));
}

TEST_P(ReportChoicesTest, FileMenuExportsASpreadsheetOrSaysWhyNot)
{
    add_draft(txt("10/03/2024"), num(100));
    start();
    const std::string path = dir.file(SPREADSHEET_FILE_NAME);
    ui().action("menu_export_xlsx")->trigger();
    // Checked without a wait: the message is expected by the time trigger() returns.
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "information");
    EXPECT_EQ(fake->shown[0].text, qs(t("export_msg", {{"n", std::int64_t{1}}, {"path", path}})));
    EXPECT_TRUE(std::filesystem::is_regular_file(path));

    // The first export left a regular file here, and a folder cannot be created under the same
    // name until it is gone.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);  // in the way of the file
    ui().action("menu_export_xlsx")->trigger();
    // The fake keeps the earlier message, so the new one is the second entry.
    ASSERT_EQ(fake->shown.size(), 2u);
    EXPECT_EQ(fake->shown[1].kind, "error");
    EXPECT_TRUE(fake->shown[1].text.contains(qs(path)));
    // The failed export must leave what stood in its way untouched.
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

VELMORA_REPORTS_ON_BOTH_STORES(ReportChoicesTest);
// Stores are chosen per suite name, so the alias lets the same fixture class run here on the file
// store alone.
VELMORA_REPORTS_ON_FILE_ONLY(ReportChoicesFileTest);

}  // namespace
}  // namespace bank_draft::testing
