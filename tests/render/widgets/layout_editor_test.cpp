/*
 * Drives the layout editor with synthetic mouse, keyboard and panel input, then checks the
 * document, the undo stack, the window's modified flag and the file on disk. One fixture opens an
 * editor directly on a small JSON layout in a temporary folder; the other lets the application
 * open it modally and works from inside that modal loop. Questions and errors go to fake dialogs,
 * which record what was shown and take answers that must be set before the action that asks.
 * Canvas positions are millimetres times the zoom, so the zoom has to be fixed before a test works
 * out where to press.
 */
#include "preview_app_fixture.h"

#include "app_paths.h"
#include "render/field_names.h"
#include "render/field_text.h"
#include "render/form_layout.h"
#include "render/layout_document.h"
#include "render/widgets/layout_canvas.h"
#include "render/widgets/layout_editor.h"
#include "settings.h"
#include "store/database.h"
#include "store/drawer_layout.h"
#include "translations.h"
#include "widgets/qt_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <filesystem>
#include <fstream>

namespace bank_draft {
namespace {

using testing::FakeDialogs;
using testing::TempAppDir;

// A pixel is 0.25 mm at this zoom, and the drags that move or widen a field are chosen to end on
// half or whole millimetres: 42 pixels are 10.5 mm, 20 pixels are 5 mm.
constexpr double ZOOM = 4.0;  // pixels per millimetre in these tests

// sendEvent delivers the event before it returns, so a test can check the result on its next line
// without running the event loop. `buttons` is the state after the event: still held for a press
// or a move, none for a release.
void mouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The stop halfway gives the canvas two moves in one drag, so a test that counts undo steps also
// shows that the moves of one drag are joined.
void drag(QWidget* w, QPointF from, QPointF to)
{
    mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(w, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    mouse(w, QEvent::MouseMove, to, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// The tests select fields by index, which follows the order in the JSON below: 0 is payee_name, 1
// is amount, 2 is serial. Changing that order changes what nearly every test here works on.
class LayoutEditorTest : public ::testing::Test {
protected:
    // The fakes and the language come before open(), because the editor built there already shows
    // field names, and the tests compare them with the English ones.
    void SetUp() override
    {
        fake = testing::install_fake_dialogs();
        apply_language("en");
        dir.write("bank.json", R"({"fields": {
            "payee_name": {"x_mm": 20, "y_mm": 30, "size": 10, "bold": true, "max_width_mm": 40},
            "amount": {"x_mm": 120, "y_mm": 30},
            "serial": {"x_mm": 10, "y_mm": 100, "size": 7, "bold": false}}})");
        open();
    }
    // The editor goes first, so it is never left alive without the fake dialogs it was opened
    // with.
    void TearDown() override
    {
        editor.reset();
        set_dialogs(nullptr);
    }

    // Reads the file anew each time, so a test may rewrite it and call this again. The new editor
    // replaces the old one without closing it: unsaved changes and the undo history are dropped
    // and no question is asked. The zoom comes last, after the window is shown and its pending
    // events have run, so that nothing done on showing can replace it.
    void open()
    {
        editor = std::make_unique<LayoutEditor>(LayoutDocument::from_file(path()), qs(path()),
                                                layout_sample_record());
        editor->show();
        QApplication::processEvents();
        canvas()->set_zoom(ZOOM);
    }

    std::string path() const { return dir.file("bank.json"); }
    LayoutCanvas* canvas() const { return editor->canvas(); }
    template <class T>
    T* part(const char* name) const
    {
        // EXPECT rather than ASSERT, because a GoogleTest ASSERT returns without a value and so
        // cannot stand in a function that returns a pointer.
        T* p = editor->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(p, nullptr) << name;
        return p;
    }
    // find() gives the number of fields for a key that is not placed, so at() throws for a wrong
    // key instead of reading past the end.
    const FieldPlacement& field(const char* key) const
    {
        return editor->document().fields().at(editor->document().find(key));
    }

    // Members are destroyed in reverse order, so the folder outlives the editor that has a file in
    // it.
    TempAppDir dir;
    std::shared_ptr<FakeDialogs> fake;
    std::unique_ptr<LayoutEditor> editor;
};

TEST_F(LayoutEditorTest, DraggingAFieldMovesItByThePixelsOverTheZoom)
{
    // The grip is the middle of the text, since a press on the right edge of the width frame would
    // change the maximum width instead of the position.
    const QPointF grip = canvas()->text_box(0).center();
    drag(canvas(), grip, grip + QPointF(42, -20));  // 10.5 mm right, 5 mm up
    EXPECT_DOUBLE_EQ(field("payee_name").x_mm, 30.5);
    EXPECT_DOUBLE_EQ(field("payee_name").y_mm, 25.0);
    EXPECT_EQ(part<QListWidget>("layout_fields")->currentItem()->text(), "Payee name");
    EXPECT_DOUBLE_EQ(part<QDoubleSpinBox>("layout_x")->value(), 30.5);
    EXPECT_EQ(part<QLabel>("layout_position")->text(), qs(t("editor_position", {{"x", "30.5"}, {"y", "25.0"}})));
    EXPECT_TRUE(editor->isWindowModified());

    // One drag is one step back.
    editor->undo_stack()->undo();
    EXPECT_DOUBLE_EQ(field("payee_name").x_mm, 20.0);
    EXPECT_DOUBLE_EQ(field("payee_name").y_mm, 30.0);
    // Undoing the one step brings the stack back to its clean state, and the modified mark goes
    // with it.
    EXPECT_FALSE(editor->isWindowModified());
    QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(field("payee_name").x_mm, 30.5);

    // A press beside every field selects none and moves nothing.
    drag(canvas(), QPointF(2, 2), QPointF(60, 60));
    EXPECT_FALSE(canvas()->selected());
    // The count is still the one drag that was redone above: a drag that starts on no field pushes
    // no step, not even an empty one.
    EXPECT_EQ(editor->undo_stack()->count(), 1);
}

TEST_F(LayoutEditorTest, ArrowKeysNudgeByATenthOrWithShiftByAMillimetre)
{
    editor->select(1);
    canvas()->setFocus();
    struct Nudge {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    // y grows down the page, so Up lowers it. For x: 120 + 0.1 + 0.1 - 1 = 119.2. For y: 30 - 0.1
    // + 1 + 1 = 31.9. Mixing directions and step sizes also shows that neither ends the run.
    const Nudge nudges[] = {{Qt::Key_Right, Qt::NoModifier}, {Qt::Key_Right, Qt::NoModifier},
                            {Qt::Key_Up, Qt::NoModifier},    {Qt::Key_Left, Qt::ShiftModifier},
                            {Qt::Key_Down, Qt::ShiftModifier}, {Qt::Key_Down, Qt::ShiftModifier}};
    for (const Nudge& n : nudges)
        QTest::keyClick(canvas(), n.key, n.mods);
    EXPECT_DOUBLE_EQ(field("amount").x_mm, 119.2);
    EXPECT_DOUBLE_EQ(field("amount").y_mm, 31.9);
    // A run of nudges of one field is one step back.
    EXPECT_EQ(editor->undo_stack()->count(), 1);
    QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(field("amount").x_mm, 120.0);
    EXPECT_DOUBLE_EQ(field("amount").y_mm, 30.0);
    EXPECT_FALSE(editor->isWindowModified());
}

TEST_F(LayoutEditorTest, NudgesMergeOnlyWhileTheyFollowEachOtherOnOneField)
{
    // Selects the field on each call, even if it is selected already. The back-and-forth case
    // below relies on that: selecting the same field again does not end a run of nudges.
    auto nudge = [&](std::size_t index, Qt::Key key, int times) {
        editor->select(index);
        canvas()->setFocus();
        for (int i = 0; i < times; ++i)
            QTest::keyClick(canvas(), key);
    };
    nudge(0, Qt::Key_Right, 3);
    nudge(1, Qt::Key_Down, 2);  // another field: a step of its own
    part<QDoubleSpinBox>("layout_size")->setValue(11);  // a typed value ends the run
    nudge(1, Qt::Key_Down, 1);
    // The four steps are payee_name right by 0.3, amount down by 0.2, amount's size, and amount
    // down by 0.1. The last is not joined to the second, because the size edit lies between them.
    EXPECT_EQ(editor->undo_stack()->count(), 4);
    // Takes back just the last nudge: y goes from 30.3 to 30.2 and the size typed before it stays
    // 11.
    editor->undo_stack()->undo();
    EXPECT_DOUBLE_EQ(field("amount").y_mm, 30.2);
    EXPECT_EQ(field("amount").size, 11);
    // These two take back the size and then the first run on amount, leaving the payee's 20.3 as
    // the one step still done.
    editor->undo_stack()->undo();
    editor->undo_stack()->undo();
    EXPECT_DOUBLE_EQ(field("amount").y_mm, 30.0);
    EXPECT_DOUBLE_EQ(field("payee_name").x_mm, 20.3);

    // Back and forth to where it started leaves nothing to undo or save.
    editor->undo_stack()->undo();
    // An undone step still counts in the stack until it is cleared, so without this the count of 0
    // below could not show that the merged nudges vanished.
    editor->undo_stack()->clear();
    editor->undo_stack()->setClean();
    nudge(2, Qt::Key_Left, 2);
    nudge(2, Qt::Key_Right, 2);
    // Two steps of 0.1 left and two right merge into one move of nothing, which is taken off the
    // stack. Left there, it would be an undo that does nothing and would keep the window marked as
    // modified.
    EXPECT_EQ(editor->undo_stack()->count(), 0);
    EXPECT_FALSE(editor->isWindowModified());
}

TEST_F(LayoutEditorTest, TheWidthFramesRightEdgeDragsTheMaximumWidth)
{
    editor->select(0);
    // The frame is the maximum width in pixels: 40 mm at zoom 4 is 160.
    const QRectF frame = canvas()->width_frame(0);
    ASSERT_NEAR(frame.width(), 40 * ZOOM, 0.01);
    // 20 pixels to the right add 5 mm, so 40 becomes 45. The 30 pixels downward are there to show
    // that a drag of this edge ignores vertical movement.
    drag(canvas(), QPointF(frame.right(), frame.center().y()), QPointF(frame.right() + 20, frame.center().y() + 30));
    EXPECT_EQ(field("payee_name").max_width_mm, 45.0);
    EXPECT_DOUBLE_EQ(field("payee_name").x_mm, 20.0) << "the field stays where it is";
    EXPECT_DOUBLE_EQ(part<QDoubleSpinBox>("layout_max_width")->value(), 45.0);
}

TEST_F(LayoutEditorTest, ThePanelEditsAddsAndRemovesFields)
{
    editor->select(2);
    part<QDoubleSpinBox>("layout_size")->setValue(12);
    part<QDoubleSpinBox>("layout_y")->setValue(95.5);
    part<QCheckBox>("layout_bold")->setChecked(true);
    EXPECT_EQ(field("serial").size, 12);
    EXPECT_EQ(field("serial").y_mm, 95.5);
    EXPECT_TRUE(field("serial").bold);
    // Size, y and boldness are different properties, yet they join, as all three come from the
    // panel and touch one field. A panel edit after a run of arrow keys does start a new step, as
    // the test above shows.
    EXPECT_EQ(editor->undo_stack()->count(), 1) << "edits of one field in a row are one step";

    // Each entry shows the field's name and carries its key as data. findData returns -1 for a key
    // not on offer, which is how the checks tell that a placed key has left the list.
    auto* keys = part<QComboBox>("layout_add_key");
    EXPECT_EQ(keys->findData("amount"), -1) << "placed already";
    EXPECT_NE(keys->findData("amount_2"), -1);
    keys->setCurrentIndex(keys->findText("Amount in words (2nd)"));
    part<QPushButton>("layout_add")->click();
    ASSERT_EQ(editor->document().fields().size(), 4u);
    // A new field goes to the end, index 3 here, and becomes the selected one, so the panel is
    // ready to edit it.
    EXPECT_EQ(editor->document().fields()[3].key, "amount_words_2");
    EXPECT_EQ(part<QListWidget>("layout_fields")->currentItem()->text(), "Amount in words (2nd)");
    EXPECT_EQ(keys->findData("amount_words_2"), -1);

    editor->select(0);
    part<QPushButton>("layout_remove")->click();
    // A result equal to the number of fields means the key was not found.
    EXPECT_EQ(editor->document().find("payee_name"), editor->document().fields().size());
    editor->undo_stack()->undo();
    // Undo puts the field back at its old index, not at the end, and selects it again, so the
    // order in the file survives a remove and an undo.
    EXPECT_EQ(editor->document().fields()[0].key, "payee_name");
    EXPECT_EQ(canvas()->selected(), std::optional<std::size_t>(0));
}

TEST_F(LayoutEditorTest, ClosingWithUnsavedChangesOffersSaveDiscardAndCancel)
{
    using Unsaved = Dialogs::Unsaved;
    const std::string before = dir.read("bank.json");
    editor->select(0);
    QTest::keyClick(canvas(), Qt::Key_Right);
    ASSERT_TRUE(editor->isWindowModified());

    // The answer has to be in place before the click, because close() asks at once and has no user
    // to wait for.
    fake->unsaved_answers = {Unsaved::cancel};
    part<QPushButton>("layout_close")->click();
    EXPECT_TRUE(editor->isVisible());
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "save_discard");
    EXPECT_EQ(fake->shown[0].text, qs(t("editor_close_changes")));
    EXPECT_EQ(dir.read("bank.json"), before);

    // Save, then close.
    fake->unsaved_answers = {Unsaved::save};
    // Escape takes the same way out as the Close button, question included.
    QTest::keyClick(editor.get(), Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    // The nudge moved x from 20 to 20.1, and that is now in the file.
    EXPECT_DOUBLE_EQ(read_form_layout(path()).fields[0].x_mm, 20.1);

    // Discard leaves the file as it was saved.
    open();
    editor->select(0);
    // A whole millimetre left would give 19.1, so a file that still says 20.1 proves that the
    // change was not written.
    QTest::keyClick(canvas(), Qt::Key_Left, Qt::ShiftModifier);
    fake->unsaved_answers = {Unsaved::discard};
    part<QPushButton>("layout_close")->click();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_DOUBLE_EQ(read_form_layout(path()).fields[0].x_mm, 20.1);

    // A save that fails keeps the window open with its changes.
    open();
    // Index 0 each time, because the remaining fields move down after a removal. Once none is left
    // the layout cannot be saved, which is the failure this part needs.
    while (!editor->document().fields().empty()) {
        editor->select(0);
        part<QPushButton>("layout_remove")->click();
    }
    fake->shown.clear();
    fake->unsaved_answers = {Unsaved::save};
    part<QPushButton>("layout_close")->click();
    EXPECT_TRUE(editor->isVisible());
    // First the question, then the error from the save that the answer started. The list was
    // cleared above, so older entries do not count.
    ASSERT_EQ(fake->shown.size(), 2u);
    EXPECT_EQ(fake->shown[1].kind, "error");
    EXPECT_EQ(fake->shown[1].text, qs(t("editor_save_no_field")));
    EXPECT_DOUBLE_EQ(read_form_layout(path()).fields[0].x_mm, 20.1);
    EXPECT_TRUE(editor->isWindowModified());

    // Nothing changed: nothing asked.
    open();
    // open() has replaced the editor that still held the failed changes, so this one starts
    // unmodified and must close without a word.
    fake->shown.clear();
    part<QPushButton>("layout_close")->click();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(fake->shown.empty());
}

TEST_F(LayoutEditorTest, SavingOverAFileChangedSinceItWasOpenedAsksFirst)
{
    editor->select(0);
    QTest::keyClick(canvas(), Qt::Key_Right);
    // Another window saved its own layout to the same file meanwhile.
    const std::string theirs = R"({"fields": {"date": {"x_mm": 5}}})";
    // Their layout holds a single field, date, which this editor does not have, so the checks can
    // tell whose content the file holds.
    dir.write("bank.json", theirs);

    fake->yes_no_answers = {false};
    QTest::keyClick(editor.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "question");
    EXPECT_EQ(fake->shown[0].text, qs(t("editor_file_changed", {{"path", path()}})));
    // A refusal writes nothing: their file stays as it is and this window keeps its change for
    // another try.
    EXPECT_EQ(dir.read("bank.json"), theirs);
    EXPECT_TRUE(editor->isWindowModified());

    fake->yes_no_answers = {true};
    QTest::keyClick(editor.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(fake->shown.size(), 2u);
    // After a yes the whole file is this window's layout again. Nothing is merged, so the other
    // window's date field is gone.
    EXPECT_DOUBLE_EQ(read_form_layout(path()).fields[0].x_mm, 20.1);
    EXPECT_FALSE(editor->isWindowModified());

    // What this window wrote itself is no change: saved again without a question.
    QTest::keyClick(canvas(), Qt::Key_Right);
    QTest::keyClick(editor.get(), Qt::Key_S, Qt::ControlModifier);
    // Still two dialogs, so the save went through silently. Saving has to renew what the editor
    // remembers of the file; otherwise it would take its own last write for somebody else's.
    EXPECT_EQ(fake->shown.size(), 2u);
    EXPECT_DOUBLE_EQ(read_form_layout(path()).fields[0].x_mm, 20.2);

    // A file removed since counts as changed too.
    std::filesystem::remove(path());
    QTest::keyClick(canvas(), Qt::Key_Right);
    fake->yes_no_answers = {false};
    QTest::keyClick(editor.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(fake->shown.size(), 3u);
    // With the answer no, the save must not bring the removed file back.
    EXPECT_FALSE(std::filesystem::exists(path()));
}

TEST_F(LayoutEditorTest, FieldsAreListedAndOfferedByTheirNamesInTheLanguage)
{
    apply_language("fr");
    // The editor from SetUp was built in English; a new one fills its lists in French.
    open();
    QStringList listed;
    auto* list = part<QListWidget>("layout_fields");
    for (int i = 0; i < list->count(); ++i)
        listed << list->item(i)->text();
    EXPECT_EQ(listed, (QStringList{"Nom du beneficiaire", "Montant", "Numero de serie"}));
    EXPECT_EQ(list->item(0)->toolTip(), "payee_name") << "the key as the file writes it";
    auto* keys = part<QComboBox>("layout_add_key");
    EXPECT_EQ(keys->itemText(keys->findData("amount_2")), "Montant (2e)");
    // The language is shared by the whole process, so it is put back for the tests that run later.
    apply_language("en");
}

TEST_F(LayoutEditorTest, TheFieldsAreDrawnInBlueWhereTheyPrint)
{
    dir.write("bank.json", R"({"fields": {"payee_name": {"x_mm": 20, "y_mm": 30, "size": 14}}})");
    open();
    // Without a selection there are no selection marks in the picture that could be counted as
    // blue text.
    editor->select(std::nullopt);
    const QImage shot = canvas()->grab().toImage();
    const QRect box = canvas()->text_box(0).toAlignedRect();
    // The sample payee's letters, and nothing blue above them.
    EXPECT_NEAR(box.left(), 20 * ZOOM, 1);
    // Despite its name, `above` counts blue pixels anywhere outside the text box, not just over
    // it. The box is widened by a pixel on each side to allow for smoothed letter edges.
    int inside = 0, above = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.blue() > 200 && c.red() < 120 && c.green() < 120)
                (box.adjusted(-1, -1, 1, 1).contains(x, y) ? inside : above)++;
        }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(above, 0);
}

// edit_layout() blocks until the editor closes, so the work has to be queued beforehand. A timer
// of zero fires inside the modal loop, when the editor is the active modal widget; `act` then runs
// there, and closing the editor lets edit_layout() return.
class LayoutEditorAppTest : public testing::PreviewAppTest {
protected:
    // Runs Edit Layout; `act` works in the editor while it is open.
    void edit(const std::function<void(LayoutEditor&)>& act)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* editor = qobject_cast<LayoutEditor*>(QApplication::activeModalWidget());
            ASSERT_NE(editor, nullptr);
            act(*editor);
            ran = true;
            // Marks the stack clean so that close() asks nothing. Whatever `act` changed but did
            // not save is dropped.
            editor->undo_stack()->setClean();
            editor->close();
        });
        app->edit_layout();
        // Without this check a callback that never reached its end would pass unnoticed, together
        // with the expectations inside it.
        EXPECT_TRUE(ran);
    }
};

TEST_F(LayoutEditorAppTest, WithoutALayoutTheEditorStartsFromTheBuiltInPositionsAndSavesIt)
{
    std::filesystem::remove(LAYOUT_PATH);
    edit([&](LayoutEditor& e) {
        EXPECT_EQ(e.path(), qs(LAYOUT_PATH));
        EXPECT_EQ(e.document().fields().size(), 18u);
        // The document holds the full path of the scan, while the saved file names it relative to
        // the layout's own folder, as the check of `saved.image` below shows.
        EXPECT_EQ(e.document().image(), dir.file("form_scan.png"));
        e.save();
    });
    const FormLayout saved = read_form_layout(LAYOUT_PATH);
    EXPECT_EQ(saved.fields.size(), 18u);
    EXPECT_EQ(saved.image, "form_scan.png");
    EXPECT_EQ(status(), qs(t("editor_saved", {{"path", LAYOUT_PATH}})));
}

TEST_F(LayoutEditorAppTest, SaveAsMakesTheNewFileTheLayoutInUse)
{
    dir.write("form_layout.json", R"({"image": "form_scan.png", "fields": {"payee_name": {"x_mm": 20, "y_mm": 30}}})");
    const std::string old_path = LAYOUT_PATH;
    const std::string chosen = dir.file("forms/other_bank.json");
    std::filesystem::create_directories(dir.file("forms"));
    fake->file_answers = {qs(chosen)};
    edit([&](LayoutEditor& e) {
        e.select(0);
        // Moves y from 30 to 31, so the new file and the old one differ and the checks can tell
        // which was written.
        QTest::keyClick(e.canvas(), Qt::Key_Down, Qt::ShiftModifier);
        e.save_as();
        EXPECT_EQ(e.path(), qs(chosen));
        EXPECT_FALSE(e.isWindowModified());
    });
    // Save As also switches the program over: path, folder and stored configuration all follow the
    // chosen file.
    EXPECT_EQ(LAYOUT_PATH, chosen);
    EXPECT_EQ(LAYOUT_DIR, dir.file("forms"));
    EXPECT_EQ(status(), qs(t("layout_chosen", {{"path", chosen}})));
    EXPECT_NE(dir.read("bank_draft_config.json").find("other_bank.json"), std::string::npos);
    const FormLayout saved = read_form_layout(chosen);
    EXPECT_DOUBLE_EQ(saved.fields.at(0).y_mm, 31.0);
    EXPECT_EQ(saved.image, dir.file("form_scan.png")) << "the scan lies outside the new folder";
    EXPECT_NE(dir.read("form_layout.json").find("\"y_mm\": 30"), std::string::npos) << "the old file is untouched";
    (void)old_path;
}

// Save As from the layout of the selected draft's drawer: the copy becomes
// that drawer's layout, and the program's layout stays as it was.
TEST_F(LayoutEditorAppTest, SaveAsFromADrawersOwnLayoutMakesTheCopyThatDrawersLayout)
{
    std::filesystem::create_directories(dir.file("forms"));
    const std::string own = dir.file("forms/bank_b.json");
    dir.write("forms/bank_b.json", R"({"fields": {"payee_name": {"x_mm": 20, "y_mm": 30}}})");
    {
        // The connection lives in its own block, so it is closed before the application works on
        // the database.
        Connection conn(DB_PATH);
        set_drawer_layout(conn, 1, own);
    }
    // Copies taken before the save, since LAYOUT_PATH is a global that a Save As can change, as in
    // the test before this one.
    const std::string program_layout = LAYOUT_PATH;
    const std::string config_before = dir.read("bank_draft_config.json");
    const std::string chosen = dir.file("forms/bank_b_v2.json");
    fake->file_answers = {qs(chosen)};
    ASSERT_TRUE(ui().drafts()->select_id(first_id));
    edit([&](LayoutEditor& e) {
        // Shows that the selected draft's drawer decides which layout is opened, ahead of the
        // program's own.
        EXPECT_EQ(e.path(), qs(own));
        e.save_as();
        EXPECT_EQ(e.path(), qs(chosen));
    });
    Connection conn(DB_PATH);
    EXPECT_EQ(drawer_layout(conn, 1), chosen);
    EXPECT_EQ(LAYOUT_PATH, program_layout);
    EXPECT_EQ(dir.read("bank_draft_config.json"), config_before) << "the program's layout is not changed";
    EXPECT_EQ(status(), qs(t("layout_drawer_saved_as", {{"drawer", std::string("Beta SARL")}, {"path", chosen}})));
    EXPECT_EQ(read_form_layout(chosen).fields.size(), 1u);
}

TEST_F(LayoutEditorAppTest, TheEditorShowsTheSelectedDraftsValues)
{
    app->load_drafts();
    ui().wait_for_list();
    ui().drafts()->select_id(first_id);
    edit([&](LayoutEditor& e) {
        EXPECT_EQ(e.canvas()->text_of(e.document().find("payee_name")), "Societe Alpha");
        EXPECT_EQ(e.canvas()->text_of(e.document().find("amount")), qs(bill_amount_text(1234.5, LANG)));
    });
    ui().drafts()->select_id(second_id);  // an amount of 0 places no amount: its name stands in
    edit([&](LayoutEditor& e) { EXPECT_EQ(e.canvas()->text_of(e.document().find("amount")), qs(layout_field_name("amount"))); });
    ui().drafts()->clearSelection();
    // With nothing selected the editor falls back to the sample record.
    edit([&](LayoutEditor& e) {
        EXPECT_EQ(e.canvas()->text_of(e.document().find("payee_name")), "Sample Payee SARL");
    });
}

}  // namespace
}  // namespace bank_draft
