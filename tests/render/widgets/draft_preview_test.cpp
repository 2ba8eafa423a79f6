/*
 * Opens the preview window as the application does and checks its size, its scroll range and what
 * its canvas holds for a good bill, a broken scan and values that do not fit. The window is modal,
 * so the call that shows it returns only once it is closed; the checks are therefore queued
 * beforehand and run inside its event loop. The canvas items tell the outcome: an image for a
 * drawn bill, red text for a problem. Temporary files are counted after the window has closed.
 */
#include "preview_app_fixture.h"
#include "render/field_names.h"

#include "render/widgets/draft_preview.h"
#include "settings.h"
#include "store/draft_view.h"
#include "translations.h"
#include "widgets/qt_text.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cstdlib>
#include <functional>

namespace bank_draft {
namespace {

using testing::PreviewAppTest;

// Dates and numbers are passed as text; only the amount is a double.
DraftView dialog_record(double amount)
{
    DraftView r;
    r.set("date", std::string("15/01/2024"));
    r.set("due_date", std::string("15/04/2024"));
    r.set("payee_name", std::string("Societe Alpha"));
    r.set("amount", amount);
    r.set("drawer_name", std::string("Beta SARL"));
    r.set("location", std::string("Sfax"));
    r.set("account_number", std::string("12345678901234567890"));
    return r;
}

class PreviewWindowTest : public PreviewAppTest {
protected:
    // Opens the window modally; `inspect` runs while it is open, then it is closed.
    void open(const DraftView& record, const std::function<void(DraftPreview&)>& inspect)
    {
        // The queued lambda holds references to this function's locals, which stay valid because
        // show_draft_preview blocks until the window closes.
        bool inspected = false;
        // A zero timer fires only when an event loop runs, and the next one to run is the window's
        // own.
        QTimer::singleShot(0, [&] {
            // The cast gives null if some other dialog is in front, and the test then fails
            // instead of inspecting the wrong window.
            auto* w = qobject_cast<DraftPreview*>(QApplication::activeModalWidget());
            ASSERT_TRUE(w);
            inspect(*w);
            inspected = true;
            // Ends the modal loop. It is reached even when an ASSERT inside inspect fails, since
            // that leaves only inspect.
            w->close();
        });
        show_draft_preview(root.get(), record, ui().composer()->layout_of_drawer(std::nullopt), *ui().composer());
        EXPECT_TRUE(inspected);
    }
};

TEST_F(PreviewWindowTest, TheBillAt3Point5InAWindowThatFitsTheScreen)
{
    apply_language("en");
    // The headless screen (800 x 600) is smaller than the window's 1756 x 1160.
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    // A precondition: on a wider screen the window would fit unshrunk and the checks below would
    // prove little.
    ASSERT_LT(free.width(), 1756);
    open(dialog_record(1234.5), [&](DraftPreview& w) {
        EXPECT_TRUE(w.isModal());
        EXPECT_EQ(w.windowTitle(), qs(t("preview_title")));
        // width() and height() leave out the window frame, so 16 and 40 pixels are kept free for
        // it.
        EXPECT_LE(w.width() + 16, free.width());
        EXPECT_LE(w.height() + 40, free.height()) << "the title bar and the bottom stay on the screen";
        EXPECT_TRUE(free.contains(w.geometry()));
        EXPECT_EQ(w.maximumSize(), QSize(1756, 1160)) << "it grows to its own size, no further";
        ASSERT_EQ(w.canvas()->items().size(), 1u);
        const auto& item = w.canvas()->items()[0];
        EXPECT_EQ(item.image.size(), QSize(1736, 1140));
        EXPECT_EQ(item.at, QPoint(0, 0));
        // Every part of the bill can be scrolled into view.
        w.canvas()->scroll_units(Qt::Vertical, 100);
        // The view's far corner can equal the picture's size only if scrolling stops at the
        // picture's edge.
        w.canvas()->scroll_units(Qt::Horizontal, 100);
        const QPoint far = w.canvas()->view_origin() + QPoint(w.canvas()->visible_size().width(),
                                                               w.canvas()->visible_size().height());
        EXPECT_EQ(far, QPoint(1736, 1140));
        // Pictures are saved only when the variable is set, and the result of saving is not
        // checked.
        if (const char* out = std::getenv("VELMORA_SCREENSHOTS"))
            w.grab().save(QString::fromUtf8(out) + "/window_" + QString::fromStdString(LANG) + ".png");
    });
    EXPECT_EQ(temp_files(), 0);
}

TEST_F(PreviewWindowTest, FailureIsShownInRedAtTheCentre)
{
    // The file exists but cannot be decoded, which is another case than a missing scan.
    dir.write("form_scan.png", "not an image");
    open(dialog_record(12.5), [&](DraftPreview& w) {
        ASSERT_EQ(w.canvas()->items().size(), 1u);
        const auto& item = w.canvas()->items()[0];
        EXPECT_TRUE(item.image.isNull());
        EXPECT_NE(item.text.indexOf("form_scan.png"), -1);
        EXPECT_EQ(item.color, QColor(Qt::red));
        // The middle of the 1736 x 1140 area.
        EXPECT_EQ(item.at, QPoint(868, 570));
        if (const char* out = std::getenv("VELMORA_SCREENSHOTS"))
            w.grab().save(QString::fromUtf8(out) + "/window_failure.png");
    });
    EXPECT_EQ(temp_files(), 0);
    // The failure appears in the window alone, with no message box.
    EXPECT_TRUE(fake->shown.empty());
}

TEST_F(PreviewWindowTest, ValuesTheBillCannotShowAreNamedInRedOverIt)
{
    apply_language("fr");
    // Two different problems: 10 mm is too narrow for the long payee below, and the drawer's
    // U+0378 is an unassigned character, for which no glyph is found.
    dir.write("form_layout.json", R"({"image": "form_scan.png", "fields": {
        "payee_name": {"x_mm": 20, "y_mm": 40, "max_width_mm": 10},
        "drawer_name": {"x_mm": 20, "y_mm": 60}}})");
    DraftView r = dialog_record(12.5);
    r.set("payee_name", std::string("Societe Alpha Beta Gamma Delta Epsilon"));
    r.set("drawer_name", std::string("Beta \u0378"));
    open(r, [&](DraftPreview& w) {
        // The bill is still drawn, as the first item; the text comes second and so lies over it.
        ASSERT_EQ(w.canvas()->items().size(), 2u);
        EXPECT_FALSE(w.canvas()->items()[0].image.isNull());
        const auto& text = w.canvas()->items()[1];
        // One line for each problem, joined by a line break, the payee's before the drawer's.
        EXPECT_EQ(text.text, qs(t("layout_field_cut", {{"field", layout_field_name("payee_name")}}) + "\n" +
                                t("layout_field_missing_glyphs", {{"field", layout_field_name("drawer_name")}, {"chars", "U+0378"}})));
        EXPECT_EQ(text.color, QColor(Qt::red));
        EXPECT_EQ(text.at.x(), 868);
        EXPECT_LT(text.at.y(), 60);
        if (const char* out = std::getenv("VELMORA_SCREENSHOTS"))
            w.grab().save(QString::fromUtf8(out) + "/window_problems.png");
    });
    EXPECT_EQ(temp_files(), 0);
    // The language is global, so it is put back for later tests.
    apply_language("en");
}

}  // namespace
}  // namespace bank_draft
