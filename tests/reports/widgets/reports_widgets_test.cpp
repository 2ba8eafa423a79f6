#include "app_paths.h"
#include "main_window/bank_draft_app.h"
#include "main_window/main_window.h"
#include "reports/csv_export.h"
#include "reports/widgets/chart_canvas.h"
#include "reports/widgets/totals_table.h"
#include "settings.h"
#include "store/widgets/register_changes.h"
#include "support/app_start.h"
#include "support/fake_dialogs.h"
#include "support/report_loads.h"
#include "support/window_parts.h"
#include "translations.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"

#include "../report_db.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QRadioButton>
#include <QSignalSpy>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace bank_draft::testing {
namespace {

class ReportsWidgetTest : public ReportDbTest {
protected:
    void SetUp() override
    {
        ReportDbTest::SetUp();
        fake = install_fake_dialogs();
        root = std::make_unique<MainWindow>();
        // No event runs before the test has seeded the register: the hidden
        // tabs' first fill, after the first paint, reads what it seeded.
        app = start_app(root.get(), false);
        apply_language("en");
    }
    void TearDown() override
    {
        app.reset();
        root.reset();
        set_dialogs(nullptr);
        ReportDbTest::TearDown();
    }

    // Reads the model's display text, not the numbers behind it, so a comparison also covers month
    // names, separators and decimals, as in "1,200.000".
    static std::vector<std::vector<QString>> cells(const TotalsTable* table)
    {
        std::vector<std::vector<QString>> out;
        auto* m = table->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            out.emplace_back();
            for (int c = 0; c < m->columnCount(); ++c)
                out.back().push_back(m->data(m->index(r, c)).toString());
        }
        return out;
    }

    static QString heading(const TotalsTable* table, int col)
    {
        return table->model()->headerData(col, Qt::Horizontal).toString();
    }

    // Relies on the charts adding their title as the last item. std::get throws if that item is
    // not a text, and back() needs a drawing that is not empty, so a chart must have been drawn
    // before. Call it again after a redraw instead of keeping the reference.
    const TextItem& title() const { return std::get<TextItem>(ui().chart_canvas()->drawing().items.back()); }

    // Dates are day/month/year and deliberately out of order, so the newest-first rows come from
    // sorting. March 2024 is the one month with two drafts, one for each payee: 1500 + 250.5 gives
    // 1750.5 by month but stays split by payee.
    void seed()
    {
        auto acme = add_payee("Acme");
        auto beta = add_payee("Beta");
        add_draft(txt("10/03/2024"), num(1500), id(acme), txt("Paid"));
        add_draft(txt("12/03/2024"), num(250.5), id(beta), txt("Active"));
        add_draft(txt("01/07/2024"), num(800), id(acme), txt("Active"));
        add_draft(txt("20/11/2023"), num(420), id(beta), txt("En cours"));
        add_draft(txt("20/02/2025"), num(1200), id(acme), txt("Expired"));
    }

    WindowParts ui() const { return WindowParts(root.get()); }

    std::shared_ptr<FakeDialogs> fake;
    std::unique_ptr<MainWindow> root;
    std::unique_ptr<BankDraftApp> app;
};

// The box of the pixels that are not white.
QRect inked(const QImage& image)
{
    // Starts as a null rectangle, which a union ignores: the first inked pixel alone makes the
    // box, and a wholly white image leaves it empty.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != Qt::white)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(ChartCanvasText, SitsAtItsAnchor)
{
    // Where the anchor point (100, 100) lies in the text's inked box: -1 at
    // its left or top edge, 0 in its middle, 1 at its right or bottom edge.
    struct Case {
        const char* anchor;
        int h, v;
    };
    // The anchor names the side of the text that touches the point. With "ne" the point is the top
    // right corner, so the text runs to the left and downwards from it: h is 1 and v is -1.
    const Case cases[] = {{"center", 0, 0}, {"n", 0, -1}, {"s", 0, 1},   {"e", 1, 0},  {"w", -1, 0},
                          {"ne", 1, -1},    {"nw", -1, -1}, {"se", 1, 1}, {"sw", -1, 1}};
    // Picks the coordinate to hold against 100. For ink from 60 to 140, side -1 gives 60, side 1
    // gives 140 and side 0 gives their middle, 100.
    const auto at = [](int side, int low, int high) {
        return side < 0 ? low : side > 0 ? high : (low + high) / 2;
    };
    ChartCanvas canvas;
    canvas.resize(300, 200);
    for (const Case& c : cases) {
        // Capital H has straight stems at both sides and fills the full height of a capital, so
        // the ink box follows the text's box closely and evenly.
        canvas.set_drawing(Drawing{{TextItem{100, 100, "HHHHHH", c.anchor, ChartFont{"Segoe UI", 12, true}, "#000", 0}}});
        const QRect box = inked(canvas.grab().toImage());
        // Without ink the box has no real edges, and the distances below would mean nothing.
        ASSERT_FALSE(box.isEmpty()) << c.anchor;
        // The glyphs' ink sits a few pixels inside the text's box.
        EXPECT_NEAR(at(c.h, box.left(), box.right()), 100, 4) << c.anchor << " across, ink " << box.left() << ".."
                                                                << box.right();
        // The allowance is wider than across because a line of text keeps room above for accents
        // and below for descenders, which an H leaves blank.
        EXPECT_NEAR(at(c.v, box.top(), box.bottom()), 100, 6) << c.anchor << " down, ink " << box.top() << ".."
                                                               << box.bottom();
    }
}

TEST_P(ReportsWidgetTest, TotalsTablesFillStripeAndFollowTheLanguage)
{
    seed();
    app->load_monthly_totals();
    ASSERT_TRUE(wait_for_reports(root.get()));
    app->load_payee_monthly_totals();
    ASSERT_TRUE(wait_for_reports(root.get()));
    app->load_status_totals();
    ASSERT_TRUE(wait_for_reports(root.get()));
    using Rows = std::vector<std::vector<QString>>;
    EXPECT_EQ(cells(ui().totals("totals_monthly")), (Rows{{"2025", "February", "1,200.000"},
                                              {"2024", "July", "800.000"},
                                              {"2024", "March", "1,750.500"},
                                              {"2023", "November", "420.000"}}));
    EXPECT_EQ(cells(ui().totals("totals_payee_monthly"))[2], (std::vector<QString>{"2024", "March", "Acme", "1,500.000"}));
    EXPECT_EQ(cells(ui().totals("totals_status_monthly"))[3], (std::vector<QString>{"2024", "March", "Beta", "Active", "250.500"}));

    auto* m = ui().totals("totals_status_monthly")->model();
    EXPECT_EQ(m->data(m->index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor("#FFFFFF"));
    EXPECT_EQ(m->data(m->index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor("#F2F2F2"));
    EXPECT_EQ(m->data(m->index(2, 4), Qt::BackgroundRole).value<QColor>(), QColor("#FFFFFF"));
    auto align = [&](int col) { return m->data(m->index(0, col), Qt::TextAlignmentRole).value<Qt::Alignment>(); };
    EXPECT_EQ(align(0), Qt::AlignCenter);
    EXPECT_EQ(align(2), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(align(4), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(m->headerData(4, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(ui().totals("totals_status_monthly")->columnWidth(0), 100);
    EXPECT_EQ(ui().totals("totals_status_monthly")->columnWidth(1), 150);
    EXPECT_EQ(ui().totals("totals_status_monthly")->columnWidth(2), 200);
    EXPECT_EQ(heading(ui().totals("totals_status_monthly"), 3), "Status");

    // A narrower column than its minimum springs back.
    ui().totals("totals_status_monthly")->horizontalHeader()->resizeSection(2, 40);
    EXPECT_EQ(ui().totals("totals_status_monthly")->columnWidth(2), 150);

    app->change_language("fr");
    ASSERT_TRUE(wait_for_reports(root.get()));
    EXPECT_EQ(heading(ui().totals("totals_monthly"), 0), "Annee");
    EXPECT_EQ(heading(ui().totals("totals_status_monthly"), 2), "Beneficiaire");
    EXPECT_EQ(cells(ui().totals("totals_monthly"))[2], (std::vector<QString>{"2024", "Mars", "1750,500"}));
}

TEST_P(ReportsWidgetTest, FillingReplacesEveryRow)
{
    seed();
    app->load_monthly_totals();
    ASSERT_TRUE(wait_for_reports(root.get()));
    ASSERT_EQ(ui().totals("totals_monthly")->model()->rowCount(), 4);
    {
        Connection conn(DB_PATH);
        conn.execute("DELETE FROM drafts WHERE due_date <> '10/03/2024'");
    }
    app->load_monthly_totals();
    ASSERT_TRUE(wait_for_reports(root.get()));
    EXPECT_EQ(cells(ui().totals("totals_monthly")), (std::vector<std::vector<QString>>{{"2024", "March", "1,500.000"}}));
}

// Through the window's language switch, which reloads the draft list too.
// On a server the window also hears of the seeding's own commits, a moment
// later, and reloads the chart it shows in the language of that moment:
// the reports of those commits are let in before anything is checked, so
// that none lands between a language switch and what the test looks at.
class ReportsWindowLanguageTest : public ReportsWidgetTest {
protected:
    void seed()
    {
        ReportsWidgetTest::seed();
        auto* changes = root->findChild<RegisterChanges*>(QStringLiteral("register_changes"));
        if (!changes || !changes->active())
            return;
        QSignalSpy told(changes, &RegisterChanges::changed);
        // None comes when the watch began listening after the commits.
        if (!told.wait(3000))
            return;
        while (told.wait(500)) {
        }
        ASSERT_TRUE(wait_for_reports(root.get()));
    }
};

TEST_P(ReportsWindowLanguageTest, RadioButtonsChooseAndRedrawTheChart)
{
    seed();
    EXPECT_EQ(ui().charts()->chosen(), "monthly");
    EXPECT_TRUE(ui().chart_choice(0)->isChecked());
    EXPECT_EQ(ui().chart_choice(3)->text(), "Monthly by Status");

    root->resize(1000, 600);
    root->show();
    ui().notebook()->setCurrentIndex(4);
    ASSERT_TRUE(wait_for_reports(root.get()));
    QApplication::processEvents();
    ui().chart_choice(1)->click();
    ASSERT_TRUE(wait_for_reports(root.get()));
    EXPECT_EQ(ui().charts()->chosen(), "payee");
    EXPECT_EQ(title().text, "By Payee");
    EXPECT_EQ(title().x, ui().chart_canvas()->width() / 2);

    // A size change of the window redraws for the canvas's new size.
    const int before = ui().chart_canvas()->width();
    root->resize(1301, 700);
    QApplication::processEvents();
    ASSERT_NE(ui().chart_canvas()->width(), before);
    EXPECT_EQ(title().x, ui().chart_canvas()->width() / 2);

    // A language switch relabels the buttons but leaves the drawing alone.
    app->change_language("fr");
    ASSERT_TRUE(wait_for_reports(root.get()));
    QApplication::processEvents();
    EXPECT_EQ(ui().chart_choice(1)->text(), "Par Beneficiaire");
    EXPECT_EQ(title().text, "By Payee");
    ui().chart_choice(4)->click();
    ASSERT_TRUE(wait_for_reports(root.get()));
    EXPECT_EQ(ui().charts()->chosen(), "status_pie");
    EXPECT_EQ(title().text, "Repartition par Etat");
    EXPECT_TRUE(fake->shown.empty());
}

TEST_P(ReportsWidgetTest, SelectingTheTabsReloadsThem)
{
    seed();
    app->load_monthly_totals();
    ASSERT_TRUE(wait_for_reports(root.get()));
    add_draft(txt("10/01/2030"), num(5));
    ui().notebook()->setCurrentIndex(1);
    ASSERT_TRUE(wait_for_reports(root.get()));
    EXPECT_EQ(cells(ui().totals("totals_monthly")).front().front(), "2030");

    ui().chart_canvas()->set_drawing({});
    ui().notebook()->setCurrentIndex(4);
    ASSERT_TRUE(wait_for_reports(root.get()));
    EXPECT_FALSE(ui().chart_canvas()->drawing().items.empty());
}

TEST_P(ReportsWindowLanguageTest, EveryChartPaintsInBothLanguages)
{
    seed();
    root->resize(1200, 700);
    root->show();
    ui().notebook()->setCurrentIndex(4);
    ASSERT_TRUE(wait_for_reports(root.get()));
    QApplication::processEvents();
    // Set VELMORA_SHOT_DIR to keep the pictures for a look.
    const char* shots = std::getenv("VELMORA_SHOT_DIR");
    for (const char* lang : {"en", "fr"}) {
        app->change_language(lang);
        ASSERT_TRUE(wait_for_reports(root.get()));
        QApplication::processEvents();  // lay the longer labels out
        for (std::size_t i = 0; i < CHART_CHOICES.size(); ++i) {
            const std::string_view key = CHART_CHOICES[i].label_key;
            ui().chart_choice(i)->click();
            ASSERT_TRUE(wait_for_reports(root.get()));
            ui().charts()->draw();  // a click on the button already chosen draws nothing
            QImage image = root->grab().toImage();
            ASSERT_FALSE(image.isNull());
            // The canvas is white with coloured marks on it.
            QImage canvas = ui().chart_canvas()->grab().toImage();
            int coloured = 0;
            for (int y = 0; y < canvas.height(); y += 4)
                for (int x = 0; x < canvas.width(); x += 4)
                    if (canvas.pixelColor(x, y) != QColor(Qt::white))
                        ++coloured;
            EXPECT_GT(coloured, 50) << lang << ' ' << key;
            if (shots)
                image.save(QDir(shots).filePath(QString("%1_%2.png").arg(lang, qs(key))));
        }
    }
    EXPECT_TRUE(fake->shown.empty());
}

TEST_P(ReportsWidgetTest, TinyCanvasesPaintWhateverTheGeometryGives)
{
    // While the window is first laid out the plot area can be empty or negative.
    seed();
    add_draft(txt("10/05/2024"), num(-3000), {}, {});
    for (QSize size : {QSize(1, 1), QSize(60, 40), QSize(200, 120)}) {
        ui().chart_canvas()->resize(size);
        for (std::size_t i = 0; i < CHART_CHOICES.size(); ++i) {
            ui().chart_choice(i)->click();
            ASSERT_TRUE(wait_for_reports(root.get()));
            ui().charts()->draw();
            ASSERT_TRUE(wait_for_reports(root.get()));
            EXPECT_FALSE(ui().chart_canvas()->drawing().items.empty());
            EXPECT_FALSE(ui().chart_canvas()->grab().isNull());
        }
    }
}

TEST_P(ReportsWindowLanguageTest, LanguageSwitchRefillsTheTablesButLeavesTheChart)
{
    seed();
    root->resize(1200, 700);
    root->show();
    ui().notebook()->setCurrentIndex(4);
    ASSERT_TRUE(wait_for_reports(root.get()));
    QApplication::processEvents();
    ui().wait_for_list();  // the hidden tabs fill once the list has its rows
    const auto chart_before = title().text;
    app->change_language("fr");
    ASSERT_TRUE(wait_for_reports(root.get()));
    QApplication::processEvents();
    EXPECT_EQ(heading(ui().totals("totals_payee_monthly"), 3), "Total");
    EXPECT_EQ(heading(ui().totals("totals_payee_monthly"), 1), "Mois");
    EXPECT_EQ(cells(ui().totals("totals_monthly")).front(), (std::vector<QString>{"2025", "Fevrier", "1200,000"}));
    EXPECT_EQ(ui().chart_choice(0)->text(), "Totaux Mensuels");
    EXPECT_EQ(title().text, chart_before);

    const char* shots = std::getenv("VELMORA_SHOT_DIR");
    for (const char* lang : {"fr", "en"}) {
        app->change_language(lang);
        ASSERT_TRUE(wait_for_reports(root.get()));
        for (int tab = 1; tab <= 3; ++tab) {
            ui().notebook()->setCurrentIndex(tab);
            ASSERT_TRUE(wait_for_reports(root.get()));
            QApplication::processEvents();
            if (shots)
                root->grab().save(QDir(shots).filePath(QString("%1_totals_%2.png").arg(lang).arg(tab)));
        }
    }
    // A wide table shares its width among the columns in their proportions.
    auto* table = ui().totals("totals_status_monthly");
    int sum = 0;
    for (int c = 0; c < 5; ++c)
        sum += table->columnWidth(c);
    EXPECT_EQ(sum, table->viewport()->width());
    EXPECT_GT(table->columnWidth(0), 100);
    EXPECT_NEAR(table->columnWidth(2), 2 * table->columnWidth(0), 1);
    EXPECT_TRUE(fake->shown.empty());
}

TEST_P(ReportsWidgetTest, ExportReportsTheCountAndPath)
{
    seed();
    app->export_csv();
    ASSERT_TRUE(wait_for_reports(root.get()));
    const std::string path = dir.file(EXPORT_FILE_NAME);
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "information");
    EXPECT_EQ(fake->shown[0].title, qs(t("export_title")));
    EXPECT_EQ(fake->shown[0].text, qs("Exported 5 drafts to:\n" + path));
    EXPECT_EQ(dir.read(EXPORT_FILE_NAME).substr(0, 3), "id,");

    apply_language("fr");
    {
        Connection conn(DB_PATH);
        conn.execute("DELETE FROM drafts");
    }
    app->export_csv();
    ASSERT_TRUE(wait_for_reports(root.get()));
    EXPECT_EQ(fake->shown.back().text, qs("0 traites exportees vers :\n" + path));
    EXPECT_EQ(fake->shown.back().title, "Exporte");
}

// The export runs on a worker with a progress window: while it waits on a
// register another program holds, the window answers; its Cancel then ends
// it with nothing told, the previous export as it was and no temporary file.
TEST_P(ReportsWidgetTest, ExportCancelLeavesThePreviousExportAndNoTemporaryFile)
{
    seed();
    const std::string path = dir.file(EXPORT_FILE_NAME);
    dir.write(EXPORT_FILE_NAME, "previous export\r\n");
    root->show();
    Connection locker(DB_PATH);
    hold_register(locker);
    app->export_csv();
    auto* progress = root->findChild<QProgressDialog*>("csv_export_progress");
    ASSERT_TRUE(progress);
    bool fired = false;
    QTimer::singleShot(30, [&] { fired = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired; }, 2000)) << "the GUI thread was held";
    EXPECT_TRUE(reports_busy(root.get()));
    app->export_csv();  // a second while one runs starts nothing
    progress->show();  // a long export's window, without waiting for it to appear
    progress->grab().save("/tmp/velmora_export_progress.png");
    auto* cancel = progress->findChild<QPushButton*>();
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->text(), qs(t("btn_cancel")));
    cancel->click();
    locker.execute("COMMIT");
    ASSERT_TRUE(wait_for_reports(root.get()));
    EXPECT_TRUE(fake->shown.empty());
    EXPECT_EQ(dir.read(EXPORT_FILE_NAME), "previous export\r\n");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    EXPECT_FALSE(root->findChild<QProgressDialog*>("csv_export_progress") &&
                 root->findChild<QProgressDialog*>("csv_export_progress")->isVisible());

    // The next export runs to its end as before.
    app->export_csv();
    ASSERT_TRUE(wait_for_reports(root.get()));
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].text, qs("Exported 5 drafts to:\n" + path));
    EXPECT_EQ(dir.read(EXPORT_FILE_NAME).substr(0, 3), "id,");
}

TEST_P(ReportsWidgetTest, AFailedExportShowsTheReasonAndKeepsTheOldFile)
{
    seed();
    const std::string path = dir.file(EXPORT_FILE_NAME);
    // The temporary file's place is taken by a folder: nothing can be written.
    std::filesystem::create_directory(path + ".tmp");
    dir.write(EXPORT_FILE_NAME, "previous export\r\n");
    app->export_csv();
    ASSERT_TRUE(wait_for_reports(root.get()));
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "error");
    EXPECT_EQ(fake->shown[0].title, qs(t("err_title")));
    EXPECT_TRUE(fake->shown[0].text.contains(qs(path))) << ss(fake->shown[0].text);
    EXPECT_EQ(dir.read(EXPORT_FILE_NAME), "previous export\r\n");
}

VELMORA_REPORTS_ON_BOTH_STORES(ReportsWidgetTest);
VELMORA_REPORTS_ON_BOTH_STORES(ReportsWindowLanguageTest);

}  // namespace
}  // namespace bank_draft::testing
