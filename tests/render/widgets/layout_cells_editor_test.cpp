// The layout editor's rows of cells and sheet size, driven through the real
// side panel and canvas.
#include "render/cells.h"
#include "render/form_layout.h"
#include "render/layout_document.h"
#include "render/widgets/layout_canvas.h"
#include "render/widgets/layout_editor.h"
#include "settings.h"
#include "support/fake_dialogs.h"
#include "support/temp_app_dir.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace bank_draft {
namespace {

using testing::TempAppDir;

constexpr double CELLS_ZOOM = 4.0;  // pixels per millimetre

// Delivers a left-button event directly, so its effect is complete on return. `buttons` is the
// state after the event: left held for a press or move, none for a release.
void cells_mouse(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Runs a real editor on a two-field file in a temporary folder. Field 0, the account number, is
// the one selected and edited.
class LayoutCellsEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed before the editor exists, so that no real dialog can open and block the run.
        fake = testing::install_fake_dialogs();
        apply_language("en");
        dir.write("bank.json", R"({"fields": {
            "account_number": {"x_mm": 20, "y_mm": 30, "size": 9},
            "amount": {"x_mm": 120, "y_mm": 30}}})");
        editor = std::make_unique<LayoutEditor>(LayoutDocument::from_file(path()), qs(path()), layout_sample_record());
        editor->show();
        // Lets whatever showing the window queued run before the zoom is fixed; the pixel values
        // in the tests count on that zoom.
        QApplication::processEvents();
        editor->canvas()->set_zoom(CELLS_ZOOM);
        editor->select(0);
    }
    void TearDown() override
    {
        // The editor goes first, so that the fake dialogs are still there while it is destroyed.
        editor.reset();
        set_dialogs(nullptr);
    }

    std::string path() const { return dir.file("bank.json"); }
    // Looks a panel widget up by its Qt object name, so a renamed or retyped widget shows only
    // when the test runs, not when it is compiled.
    template <class T>
    T* part(const char* name) const
    {
        T* p = editor->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(p, nullptr) << name;
        return p;
    }
    // Looked up afresh on each call, so a check after an edit or an undo reads the document as it
    // then is.
    const FieldPlacement& account() const { return editor->document().fields().at(0); }
    // setText alone does not emit editingFinished, which normally comes from Return or a loss of
    // focus, so it is emitted by hand.
    void type_into(const char* name, const QString& text)
    {
        auto* edit = part<QLineEdit>(name);
        edit->setText(text);
        emit edit->editingFinished();
    }

    TempAppDir dir;
    std::shared_ptr<testing::FakeDialogs> fake;
    std::unique_ptr<LayoutEditor> editor;
};

TEST_F(LayoutCellsEditorTest, ThePanelSetsTheRowAndTheCanvasDrawsItsBoxes)
{
    EXPECT_FALSE(part<QSpinBox>("layout_cells_count")->isEnabled()) << "one line of text until ticked";
    // Ticking gives the field a row with default values, which the settings below then replace one
    // by one.
    part<QCheckBox>("layout_cells")->setChecked(true);
    ASSERT_TRUE(account().cells);
    EXPECT_FALSE(part<QDoubleSpinBox>("layout_max_width")->isEnabled()) << "a row is as wide as its boxes";
    // The count is set before the groups because the groups must add up to it: 2 + 3 + 13 + 2 =
    // 20, while the default count of 10 would have them refused.
    part<QSpinBox>("layout_cells_count")->setValue(20);
    part<QDoubleSpinBox>("layout_cells_pitch")->setValue(4.0);
    type_into("layout_cells_groups", "2 3 13 2");
    part<QDoubleSpinBox>("layout_cells_gap")->setValue(2.0);
    // Entry 1 is right alignment, as the comparison below shows.
    part<QComboBox>("layout_cells_align")->setCurrentIndex(1);
    type_into("layout_cells_skip", " ");
    EXPECT_EQ(*account().cells, (CellSpec{20, 4.0, {2, 3, 13, 2}, 2.0, CellSpec::Align::right, " "}));
    EXPECT_EQ(editor->undo_stack()->count(), 1) << "edits of one field in a row are one step";

    const std::vector<QRectF> boxes = editor->canvas()->cell_boxes(0);
    // With x at 20 mm, a pitch of 4 and gaps of 2, box 2 starts at 20 + 8 + 2 = 30 mm, or 120
    // pixels. Four groups have three gaps, so the row ends at 20 + 80 + 6 = 106 mm, or 424 pixels.
    ASSERT_EQ(boxes.size(), 20u);
    EXPECT_NEAR(boxes[0].left(), 20 * CELLS_ZOOM, 0.01);
    EXPECT_NEAR(boxes[0].width(), 4 * CELLS_ZOOM, 0.01);
    EXPECT_NEAR(boxes[2].left(), (20 + 2 * 4 + 2) * CELLS_ZOOM, 0.01) << "past the first group's gap";
    EXPECT_NEAR(boxes[19].right(), (20 + 20 * 4 + 3 * 2) * CELLS_ZOOM, 0.01);
    // The field's box spans the whole row, 86 mm or 344 pixels, however short its value is.
    EXPECT_NEAR(editor->canvas()->text_box(0).width(), (20 * 4 + 3 * 2) * CELLS_ZOOM, 0.01);
    editor->grab().save(QStringLiteral("/tmp/layout_cells_editor.png"));

    // The whole setting is one step back, and forward again.
    editor->undo_stack()->undo();
    EXPECT_FALSE(account().cells);
    EXPECT_TRUE(editor->canvas()->cell_boxes(0).empty());
    editor->undo_stack()->redo();
    ASSERT_TRUE(account().cells);
    // Redo must refresh the panel's widgets as well as the document.
    EXPECT_EQ(part<QLineEdit>("layout_cells_groups")->text(), "2 3 13 2");
    EXPECT_EQ(part<QSpinBox>("layout_cells_count")->value(), 20);

    // Unticked: one line of text again.
    part<QCheckBox>("layout_cells")->setChecked(false);
    EXPECT_FALSE(account().cells);
    EXPECT_TRUE(part<QDoubleSpinBox>("layout_max_width")->isEnabled());
}

TEST_F(LayoutCellsEditorTest, ValuesTheReaderRefusesStayOutOfTheLayoutWithWhy)
{
    part<QCheckBox>("layout_cells")->setChecked(true);
    // A copy, not a reference, so that it still holds the old row after the attempt below.
    const CellSpec before = *account().cells;
    const int steps = editor->undo_stack()->count();
    type_into("layout_cells_groups", "2 3");  // 5 of 10 boxes
    EXPECT_EQ(*account().cells, before);
    // A refused value must not leave an undo step either.
    EXPECT_EQ(editor->undo_stack()->count(), steps);
    const QString why = part<QLabel>("layout_cells_problem")->text();
    // The reason has to name the member at fault and the sum it should reach.
    EXPECT_TRUE(why.contains("groups") && why.contains("10")) << why.toStdString();
    type_into("layout_cells_groups", "4 6");
    EXPECT_EQ(account().cells->groups, (std::vector<int>{4, 6}));
    // An accepted value also clears the earlier message.
    EXPECT_TRUE(part<QLabel>("layout_cells_problem")->text().isEmpty());
}

TEST_F(LayoutCellsEditorTest, TheWholeRowIsDragged)
{
    part<QCheckBox>("layout_cells")->setChecked(true);                 // 10 boxes of 5 mm
    // With default boxes the centre of box 7 is at 20 + 7 x 5 + 2.5 = 57.5 mm, or 230 pixels. It
    // is taken before the drag, since the boxes move with the field.
    const QPointF grip = editor->canvas()->cell_boxes(0)[7].center();  // beyond the value's own text
    cells_mouse(editor->canvas(), QEvent::MouseButtonPress, grip, Qt::LeftButton);
    cells_mouse(editor->canvas(), QEvent::MouseMove, grip + QPointF(20, 4), Qt::LeftButton);
    // Both moves are measured from the press, so the field ends 40 / 4 = 10 mm right and 8 / 4 = 2
    // mm down. Adding the moves up would give 15 and 3.
    cells_mouse(editor->canvas(), QEvent::MouseMove, grip + QPointF(40, 8), Qt::LeftButton);
    cells_mouse(editor->canvas(), QEvent::MouseButtonRelease, grip + QPointF(40, 8), Qt::NoButton);
    EXPECT_DOUBLE_EQ(account().x_mm, 30.0);
    EXPECT_DOUBLE_EQ(account().y_mm, 32.0);
    EXPECT_NEAR(editor->canvas()->cell_boxes(0)[0].left(), 30 * CELLS_ZOOM, 0.01);
}

TEST_F(LayoutCellsEditorTest, TheSheetSizeResizesTheCanvasAndIsSaved)
{
    // The file names no sheet, so the editor shows the default of 175 x 115 mm, which is 700
    // pixels wide at this zoom.
    EXPECT_EQ(part<QDoubleSpinBox>("layout_sheet_width")->value(), 175.0);
    EXPECT_EQ(editor->canvas()->width(), static_cast<int>(175 * CELLS_ZOOM));
    part<QDoubleSpinBox>("layout_sheet_width")->setValue(200);
    part<QDoubleSpinBox>("layout_sheet_height")->setValue(105);
    EXPECT_EQ(editor->document().sheet(), (SheetSize{200, 105}));
    EXPECT_EQ(editor->canvas()->width(), static_cast<int>(200 * CELLS_ZOOM));
    EXPECT_EQ(editor->canvas()->height(), static_cast<int>(105 * CELLS_ZOOM));
    editor->save();
    // Read back from the disk, so this checks the saved file and not the editor's memory.
    EXPECT_EQ(read_form_layout(path()).sheet_mm, (SheetSize{200, 105}));

    // Back to the bill's size by undoing: the member goes, the canvas shrinks.
    editor->undo_stack()->undo();
    // Undoing with nothing left does nothing, so two calls are enough whether width and height
    // make one step or two.
    editor->undo_stack()->undo();
    // sheet_mm() is empty when the layout sets no size, while the canvas still falls back on the
    // default.
    EXPECT_FALSE(editor->document().sheet_mm());
    EXPECT_EQ(editor->canvas()->width(), static_cast<int>(175 * CELLS_ZOOM));
    EXPECT_EQ(part<QDoubleSpinBox>("layout_sheet_height")->value(), 115.0);
}

}  // namespace
}  // namespace bank_draft
