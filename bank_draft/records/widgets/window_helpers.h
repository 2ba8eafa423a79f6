#pragma once

#include <QtCore/qnamespace.h>

class QGridLayout;
class QLabel;
class QString;
class QWidget;

namespace bank_draft {

// The width of `chars` average characters in `w`'s font, as entry widths are given.
int char_width(const QWidget* w, int chars);

// Gives `w` a width of `chars` characters that it may give up when the fixed
// window leaves less room (the application font can be wider than the one the
// sizes were made for); add it to the grid without alignment.
void set_width_chars(QWidget* w, int chars);

// A form label: right-aligned in 18 characters, 10 pixels of space to its right.
QLabel* form_label(const QString& text, QWidget* parent);

// Adds `label` and `field` as row `row` of a form grid whose field column
// takes the spare width; the field sits at the left unless `align` is empty.
void add_form_row(QGridLayout* grid, int row, QLabel* label, QWidget* field, Qt::Alignment align = Qt::AlignLeft);

// Shows `window` and runs a local event loop until it is destroyed; events keep
// flowing meanwhile.
void show_and_wait_destroyed(QWidget* window);

}  // namespace bank_draft
