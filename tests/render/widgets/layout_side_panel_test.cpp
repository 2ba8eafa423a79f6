/*
 * Drives a LayoutSidePanel with no main window around it and checks both directions of its
 * traffic: fields and values pushed in through its methods, and signals sent out when a box, the
 * list or the Add button is operated. The tests reach the child widgets by object name and work
 * them as a user would, while signal spies record what the panel emits. A spy sees only what is
 * emitted after it is built, so its place among the setup calls decides what a test proves.
 */
#include "render/widgets/layout_side_panel.h"
#include "render/field_names.h"
#include "render/form_layout.h"
#include "support/scoped_language.h"
#include "translations.h"
#include "widgets/qt_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace bank_draft {
namespace {

class LayoutSidePanelTest : public ::testing::Test {
protected:
    // findChild gives null when no child has both this type and this object name, so the names
    // used in the tests must match those the panel sets.
    template <class T>
    T* part(const char* name) const
    {
        return panel.findChild<T*>(QString::fromLatin1(name));
    }

    // Declared before the panel, so it is constructed first and destroyed last, and the panel
    // lives wholly within its lifetime.
    ScopedLanguage lang{"en"};
    LayoutSidePanel panel;
    // The two fields differ in x, bold and width limit, so going from one to the other changes the
    // very boxes that are spied on.
    const std::vector<FieldPlacement> fields = {
        {"payee_name", 20, 30, 10, true, 40.0},
        {"amount", 120, 30, 9, false, std::nullopt},
    };
};

// What the editor shows comes from the document: setting it must not come
// back as the user's edits, which would put steps on the undo stack.
TEST_F(LayoutSidePanelTest, ShowingAFieldTellsNothing)
{
    QSignalSpy current(&panel, &LayoutSidePanel::current_changed);
    QSignalSpy x(&panel, &LayoutSidePanel::x_set);
    QSignalSpy bold(&panel, &LayoutSidePanel::bold_set);
    QSignalSpy width(&panel, &LayoutSidePanel::max_width_set);
    panel.show_fields(fields);
    panel.set_current(0);
    panel.show_values(&fields[0]);
    panel.set_current(1);
    panel.show_values(&fields[1]);
    // The new row goes in at the current row and is taken out again, so the list must end with two
    // rows and row 1 still current.
    panel.insert_field(1, "serial");
    panel.remove_field(1);
    EXPECT_EQ(current.count() + x.count() + bold.count() + width.count(), 0);

    EXPECT_EQ(part<QListWidget>("layout_fields")->count(), 2);
    EXPECT_EQ(part<QListWidget>("layout_fields")->currentRow(), 1);
    EXPECT_DOUBLE_EQ(part<QDoubleSpinBox>("layout_x")->value(), 120.0);
    EXPECT_FALSE(part<QCheckBox>("layout_bold")->isChecked());
    EXPECT_EQ(part<QDoubleSpinBox>("layout_max_width")->text(), qs(t("editor_no_limit")));

    panel.show_values(nullptr);
    for (const char* name : {"layout_x", "layout_y", "layout_size", "layout_bold", "layout_max_width", "layout_remove"})
        EXPECT_FALSE(part<QWidget>(name)->isEnabled()) << name;
}

// Each box tells its own value only; a width of 0 is no limit.
TEST_F(LayoutSidePanelTest, EachBoxTellsItsOwnValue)
{
    panel.show_fields(fields);
    panel.show_values(&fields[0]);
    QSignalSpy x(&panel, &LayoutSidePanel::x_set);
    QSignalSpy y(&panel, &LayoutSidePanel::y_set);
    QSignalSpy width(&panel, &LayoutSidePanel::max_width_set);
    part<QDoubleSpinBox>("layout_y")->setValue(31.5);
    // The box holds 40 from the first field, so 0 is a real change; a spin box stays silent when
    // set to the value it already has.
    part<QDoubleSpinBox>("layout_max_width")->setValue(0);
    EXPECT_EQ(x.count(), 0);
    ASSERT_EQ(y.count(), 1);
    EXPECT_DOUBLE_EQ(y[0][0].toDouble(), 31.5);
    ASSERT_EQ(width.count(), 1);
    // This tests that the optional is empty. One holding 0.0 would count as true and fail here.
    EXPECT_FALSE(width[0][0].value<std::optional<double>>());

    QSignalSpy current(&panel, &LayoutSidePanel::current_changed);
    part<QListWidget>("layout_fields")->setCurrentRow(1);
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current[0][0].value<std::optional<std::size_t>>(), std::optional<std::size_t>(1));
}

// Only the fields not placed yet are offered, and Add names the chosen key
// as the file writes it.
TEST_F(LayoutSidePanelTest, AddOffersTheUnplacedFieldsByName)
{
    panel.offer_keys(fields);
    auto* keys = part<QComboBox>("layout_add_key");
    // findData searches the keys stored with the items, not their visible texts, and returns -1
    // when none matches.
    EXPECT_EQ(keys->findData(QStringLiteral("payee_name")), -1);
    EXPECT_EQ(keys->findData(QStringLiteral("amount")), -1);
    const int serial = keys->findData(QStringLiteral("serial"));
    ASSERT_GE(serial, 0);
    EXPECT_EQ(keys->itemText(serial), qs(layout_field_name("serial")));

    QSignalSpy add(&panel, &LayoutSidePanel::add_requested);
    keys->setCurrentIndex(serial);
    part<QPushButton>("layout_add")->click();
    ASSERT_EQ(add.count(), 1);
    EXPECT_EQ(add[0][0].toString(), QStringLiteral("serial"));
}

}  // namespace
}  // namespace bank_draft
