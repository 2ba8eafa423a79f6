/*
 * Sizes form widgets by their own font, fills two-column form rows and blocks a caller until a
 * window is destroyed.
 */
#include "window_helpers.h"

#include <QEventLoop>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace bank_draft {

int char_width(const QWidget* w, int chars) { return w->fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars; }

void set_width_chars(QWidget* w, int chars)
{
    w->setMinimumWidth(0);
    w->setMaximumWidth(char_width(w, chars));
    w->setSizePolicy(QSizePolicy::Expanding, w->sizePolicy().verticalPolicy());
}

QLabel* form_label(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The grids space their columns by 6 pixels; the label adds 4 to make 10.
    label->setContentsMargins(0, 0, 4, 0);
    // A fixed width includes the contents margins, so the 4 is added back to leave the text all 18
    // characters.
    label->setFixedWidth(char_width(label, 18) + 4);
    return label;
}

void add_form_row(QGridLayout* grid, int row, QLabel* label, QWidget* field, Qt::Alignment align)
{
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1, align);
    grid->setColumnStretch(1, 1);
}

void show_and_wait_destroyed(QWidget* window)
{
    QPointer<QWidget> guard(window);
    QEventLoop loop;
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window->show();
    // If show() already led to the window's destruction, quit() came before exec() and had no
    // effect, so the loop would never end.
    if (guard)
        loop.exec();
}

}  // namespace bank_draft
