/*
 * Checks how the preview pane follows the draft list in the running application: which draft it
 * holds, what its canvas draws, and how it takes hiding, resizing, edits, unreadable scans and the
 * mouse wheel. Tests show the pane first and select afterwards, because a selection made while it
 * is hidden is not followed until it is shown again. The list and the pane work through the event
 * loop, so pending events are run before the canvas is read. Failures are expected as red text on
 * the canvas, not as dialogs.
 */
#include "app_paths.h"
#include "preview_app_fixture.h"
#include "render/field_names.h"

#include "records/widgets/draft_dialog.h"
#include "records/widgets/draft_list.h"
#include "render/test_images.h"
#include "render/widgets/preview_pane.h"
#include "settings.h"
#include "store/database.h"
#include "widgets/qt_text.h"
#include "translations.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace bank_draft {
namespace {

using testing::PreviewAppTest;

class PaneTest : public PreviewAppTest {
protected:
    // Toggles only a hidden pane, so calling it twice does not hide the pane again. Showing it
    // also picks up the current selection.
    void show_pane()
    {
        if (!!ui().preview()->isHidden())
            app->toggle_preview();
        QApplication::processEvents();
    }
    // The events run here let the pane draw the newly selected draft, so the canvas can be read as
    // soon as this returns.
    void select(std::int64_t id)
    {
        ASSERT_TRUE(ui().drafts()->select_id(id));
        QApplication::processEvents();
    }
    // Wheel event as the window system delivers it to the canvas.
    void wheel(int delta, bool shift)
    {
        // A scroll area receives its wheel events at the viewport, so that is where the event is
        // sent. `delta` is the vertical angle, 120 for one notch of a usual wheel, and the pixel
        // delta stays empty.
        QWidget* vp = canvas().viewport();
        QPointF pos(vp->width() / 2.0, vp->height() / 2.0);
        QWheelEvent ev(pos, vp->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                       shift ? Qt::ShiftModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp, &ev);
    }
};

TEST_F(PaneTest, HiddenAtStartThenShownEmptyWithoutSelection)
{
    // isHidden() tells whether the pane itself was hidden, while isVisible() also depends on its
    // parents being shown. Checking both makes sure the pane really appears in the window.
    EXPECT_FALSE(!ui().preview()->isHidden());
    EXPECT_FALSE(ui().preview()->isVisible());
    show_pane();
    EXPECT_TRUE(!ui().preview()->isHidden());
    EXPECT_TRUE(ui().preview()->isVisible());
    EXPECT_TRUE(canvas().items().empty());
    EXPECT_FALSE(canvas().scroll_region());
    EXPECT_FALSE(ui().preview()->draft_id());

    select(first_id);
    EXPECT_EQ(ui().preview()->draft_id(), first_id);
    ASSERT_TRUE(image_item());
    EXPECT_EQ(canvas().scroll_region(), QRect(0, 0, 992, 651));

    app->toggle_preview();
    EXPECT_FALSE(!ui().preview()->isHidden());
    EXPECT_FALSE(ui().preview()->isVisible());
    EXPECT_TRUE(image_item());  // contents stay while hidden
}

TEST_F(PaneTest, RendersTheDraftScaledAndCentredAtTheTop)
{
    show_pane();
    select(first_id);
    const auto* item = image_item();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->image.size(), QSize(992, 651));
    EXPECT_EQ(item->anchor, PreviewCanvas::Anchor::top_centre);
    // The anchor is the image's top centre, so x is the middle of the view and y is 0.
    EXPECT_EQ(item->at, QPoint(canvas().visible_size().width() / 2, 0));
    // Rendering leaves no temporary file behind.
    EXPECT_EQ(temp_files(), 0);
    // The blue text lies over the pale scan.
    int blue = 0;
    // Every second pixel in each direction is enough: 496 by 326 samples, a quarter of the image.
    for (int y = 0; y < 651; y += 2)
        for (int x = 0; x < 992; x += 2) {
            QColor c = item->image.pixelColor(x, y);
            blue += c.blue() > 200 && c.red() < 80 && c.green() < 80;
        }
    EXPECT_GT(blue, 50);
    // Close to the corner there is no text, so this is the scan's own colour and shows that the
    // scan was drawn.
    EXPECT_EQ(item->image.pixelColor(3, 3), QColor(255, 240, 200));
}

TEST_F(PaneTest, SelectionWhileHiddenIsIgnoredAndShowingPicksTheSelection)
{
    show_pane();
    select(first_id);
    app->toggle_preview();
    select(second_id);
    // The pane still names the draft it showed before it was hidden; the new selection counts once
    // it is shown again.
    EXPECT_EQ(ui().preview()->draft_id(), first_id);
    show_pane();
    EXPECT_EQ(ui().preview()->draft_id(), second_id);
    ASSERT_TRUE(image_item());

    // No selection: showing again renders the last draft shown.
    app->toggle_preview();
    // With no selection to pick up, the pane must fall back on the draft id it kept, which is the
    // second.
    ui().drafts()->clearSelection();
    QApplication::processEvents();
    show_pane();
    EXPECT_EQ(ui().preview()->draft_id(), second_id);
    EXPECT_TRUE(image_item());
}

TEST_F(PaneTest, SearchDropsTheSelectionButThePaneKeepsItsDraft)
{
    show_pane();
    select(first_id);
    ASSERT_TRUE(ui().search());
    ui().search()->setText(QStringLiteral("Alpha"));
    QApplication::processEvents();
    EXPECT_EQ(ui().preview()->draft_id(), first_id);
    EXPECT_TRUE(image_item());
}

TEST_F(PaneTest, ThePaneShowsTheDraftAsItIsAfterSaveLanguageSwitchAndDelete)
{
    show_pane();
    select(first_id);
    ASSERT_TRUE(image_item());
    const QImage before = image_item()->image;

    // Edit the shown draft through its dialog.
    QTimer poll;
    // edit_draft() blocks while its dialog is open, so the dialog is worked from a timer that
    // fires inside that loop. It looks every 10 ms until the dialog is there, and stops before
    // saving so that it does not act twice.
    QObject::connect(&poll, &QTimer::timeout, [&poll] {
        if (auto* dialog = qobject_cast<DraftDialog*>(QApplication::activeModalWidget())) {
            poll.stop();
            dialog->entry("amount")->setText(QStringLiteral("12750.250"));
            dialog->save();
        }
    });
    poll.start(10);
    app->edit_draft();
    // The list is loaded again after the save, and the pane is checked once that is done.
    ui().wait_for_list();
    QApplication::processEvents();
    ASSERT_TRUE(image_item());
    EXPECT_NE(image_item()->image, before) << "the new amount is drawn";
    EXPECT_EQ(ui().drafts()->selected_id(), first_id) << "the edited draft stays selected";
    const QImage saved = image_item()->image;

    // Switches to whichever language is not in use, so the amount in words has to change whatever
    // the test started with.
    app->change_language(LANG == "fr" ? QStringLiteral("en") : QStringLiteral("fr"));
    ui().wait_for_list();
    QApplication::processEvents();
    ASSERT_TRUE(image_item());
    EXPECT_NE(image_item()->image, saved) << "the amount in words is in the other language";
    EXPECT_EQ(ui().drafts()->selected_id(), first_id);

    fake->yes_no_answers = {true};
    app->delete_draft();
    ui().wait_for_list();
    QApplication::processEvents();
    EXPECT_EQ(ui().drafts()->selected_id(), second_id) << "the next draft is selected";
    EXPECT_EQ(ui().preview()->draft_id(), second_id);
    ASSERT_TRUE(image_item());

    // The last draft deleted while shown: nothing of it stays, even on a resize.
    app->delete_draft();
    ui().wait_for_list();
    QApplication::processEvents();
    EXPECT_FALSE(ui().drafts()->selected_id());
    EXPECT_FALSE(image_item());
    // A resize draws the held image again, so an image kept from the deleted draft would come back
    // here.
    root->resize(1000, 900);
    QApplication::processEvents();
    EXPECT_FALSE(image_item());
}

TEST_F(PaneTest, MissingDraftLeavesTheCanvasEmpty)
{
    show_pane();
    select(first_id);
    // No draft has this id. The pane clears its canvas and shows no dialog.
    ui().preview()->show_draft(first_id + 100);
    EXPECT_TRUE(canvas().items().empty());
    EXPECT_TRUE(fake->shown.empty());
}

TEST_F(PaneTest, ResizeRecentresTheHeldImage)
{
    show_pane();
    select(first_id);
    for (int width : {1500, 1100, 800}) {
        root->resize(width, 900);
        QApplication::processEvents();
        const auto* item = image_item();
        ASSERT_TRUE(item);
        EXPECT_EQ(item->at.x(), canvas().visible_size().width() / 2) << width;
        // The scroll region is the page's size and does not depend on the window; only the image's
        // place in the view changes.
        EXPECT_EQ(canvas().scroll_region(), QRect(0, 0, 992, 651));
    }
}

TEST_F(PaneTest, CompositionFailureShowsInRedAndKeepsTheHeldImage)
{
    show_pane();
    select(first_id);
    const QImage held = image_item()->image;
    // The scan exists but cannot be decoded, so composing the second draft fails while the image
    // of the first is still held.
    dir.write("form_scan.png", "not an image");
    select(second_id);
    const auto* text = text_item();
    ASSERT_TRUE(text);
    EXPECT_NE(text->text.indexOf("form_scan.png"), -1) << text->text.toStdString();
    EXPECT_EQ(text->color, QColor(Qt::red));
    // The middle of the 992 by 651 page: 496 and, with the half dropped from 325.5, 325.
    EXPECT_EQ(text->at, QPoint(496, 325));
    EXPECT_EQ(text->font.family(), "Helvetica");
    EXPECT_EQ(text->font.pointSize(), 12);
    EXPECT_FALSE(image_item());
    // The pane has moved on to the second draft although the image it holds is still the first
    // one's.
    EXPECT_EQ(ui().preview()->draft_id(), second_id);
    EXPECT_EQ(temp_files(), 0);
    EXPECT_TRUE(fake->shown.empty());

    // A resize draws the held image again; a repaired scan renders again.
    root->resize(1300, 900);
    QApplication::processEvents();
    ASSERT_TRUE(image_item());
    EXPECT_EQ(image_item()->image, held);
    // Without a scan file the draft renders with no error, so removing the unreadable one is
    // enough to get an image again.
    std::filesystem::remove(dir.file("form_scan.png"));
    ui().preview()->show_draft(second_id);
    EXPECT_TRUE(image_item());
    EXPECT_FALSE(text_item());
    EXPECT_NE(image_item()->image, held) << "the second draft, not the held first";
}

TEST_F(PaneTest, ValuesTheBillCannotShowStayNamedInRedAcrossResizes)
{
    {
        Connection conn(DB_PATH);
        // U+0378 is not an assigned character, so the font has no glyph for it. The update touches
        // every drawer, so it does not matter which one the draft belongs to.
        conn.execute("UPDATE drawers SET bank_name = 'Banque \u0378 du Sud'");
    }
    show_pane();
    select(first_id);
    const QString want = qs(t("layout_field_missing_glyphs", {{"field", layout_field_name("bank_name")}, {"chars", "U+0378"}}));
    for (int width : {1200, 1500}) {
        root->resize(width, 900);
        QApplication::processEvents();
        ASSERT_TRUE(image_item());
        const auto* text = text_item();
        ASSERT_TRUE(text) << width;
        EXPECT_EQ(text->text, want);
        EXPECT_EQ(text->color, QColor(Qt::red));
        // The text shares the image's x, so it has to be centred anew on each resize along with
        // the image.
        EXPECT_EQ(text->at.x(), image_item()->at.x());
    }
    // A draft the bill shows whole has no red text.
    select(second_id);
    {
        Connection conn(DB_PATH);
        conn.execute("UPDATE drawers SET bank_name = 'Banque du Sud'");
    }
    // The second draft was selected before the name was put right, so it is asked for again to
    // read the new value.
    ui().preview()->show_draft(second_id);
    EXPECT_FALSE(text_item());
}

TEST_F(PaneTest, AScanTooLargeToDecodeIsNamedInRed)
{
    // 400 million pixels at one bit each make a small file, yet decoded to three bytes a pixel
    // they would take 1.2 GB.
    testing::write_bilevel_png(dir.file("form_scan.png"), 20000, 20000);
    show_pane();
    select(first_id);
    const auto* text = text_item();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text.toStdString(), t("preview_image_too_large", {{"path", dir.file("form_scan.png")},
                                                                      {"w", std::int64_t{20000}},
                                                                      {"h", std::int64_t{20000}}}));
    EXPECT_EQ(text->color, QColor(Qt::red));
    EXPECT_FALSE(image_item());
}

TEST_F(PaneTest, WheelScrollsByTenthsOfTheView)
{
    root->resize(700, 500);  // smaller than the page, so the view can move
    show_pane();
    select(first_id);
    QScrollBar* v = canvas().verticalScrollBar();
    QScrollBar* h = canvas().horizontalScrollBar();
    ASSERT_GT(v->maximum(), 0);
    ASSERT_GT(h->maximum(), 0);
    // One unit is a tenth of the visible size, rounded to a whole pixel: a view 480 high scrolls
    // by 48.
    const int vunit = static_cast<int>(std::lround(canvas().visible_size().height() / 10.0));
    const int hunit = static_cast<int>(std::lround(canvas().visible_size().width() / 10.0));

    // The units are -delta / 120 rounded up. So 60 gives -0.5 and thus 0, while -60 gives 0.5 and
    // thus 1: half a notch moves the view down but not up.
    const std::pair<int, int> cases[] = {{-120, 1}, {120, -1}, {60, 0}, {-60, 1}};
    // The main window's minimum width may leave little horizontal room.
    const int hbase = h->maximum() / 2;
    for (auto [delta, units] : cases) {
        // Starts two units down, so that a step up has room and is not cut off at the top.
        v->setValue(2 * vunit);
        wheel(delta, false);
        EXPECT_EQ(v->value(), 2 * vunit + units * vunit) << delta;
        h->setValue(hbase);
        wheel(delta, true);
        // Shift turns the wheel sideways. The result is clamped because the horizontal range may
        // be shorter than one unit.
        EXPECT_EQ(h->value(), std::clamp(hbase + units * hunit, 0, h->maximum())) << "shift " << delta;
        EXPECT_EQ(h->value() - hbase > 0, units > 0) << "shift " << delta;
    }
    // Scrolling stays within the region.
    for (int i = 0; i < 30; ++i)
        wheel(-120, false);
    EXPECT_EQ(v->value(), v->maximum());
    // The last position puts the bottom of the 651-pixel page at the bottom of the view. Thirty
    // notches are three view heights, enough to reach either end.
    EXPECT_EQ(v->maximum(), 651 - canvas().visible_size().height());
    for (int i = 0; i < 30; ++i)
        wheel(120, false);
    EXPECT_EQ(v->value(), 0);
}

TEST_F(PaneTest, WheelDoesNothingWhenTheViewHoldsTheRegion)
{
    root->resize(1600, 1000);
    show_pane();
    select(first_id);
    // The wheel can only be shown to do nothing if the whole page fits, and a small screen may not
    // allow a window that tall.
    if (canvas().visible_size().height() < 651)
        GTEST_SKIP() << "the window cannot be made tall enough here";
    wheel(-120, false);
    wheel(-120, true);
    EXPECT_EQ(canvas().view_origin(), QPoint(0, 0));
}

}  // namespace
}  // namespace bank_draft
