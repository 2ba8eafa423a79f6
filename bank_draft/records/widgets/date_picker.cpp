/*
 * Puts a pop-up calendar under a date entry. The button's click and the keys caught in the entry
 * both lead to open_calendar(), and a chosen day comes back through _choose(), which writes the
 * text, closes the calendar and returns the focus to the entry.
 */
#include "date_picker.h"

#include "clock.h"
#include "settings.h"
#include "store/text_format.h"
#include "translations.h"
#include "widgets/qt_text.h"

#include <QCalendarWidget>
#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

namespace bank_draft {
namespace {

// QDate takes the year first, while _choose builds a CalendarDate day first.
QDate to_qdate(const CalendarDate& d) { return QDate(d.year, d.month, d.day); }

}  // namespace

DatePicker::DatePicker(QLineEdit* entry, QWidget* parent) : QToolButton(parent), entry_(entry)
{
    // An entry named "due_date" gives "due_date_pick", so the entry needs its name before the
    // picker is built.
    setObjectName(entry->objectName() + QStringLiteral("_pick"));
    setText(QStringLiteral("..."));
    setToolTip(qs(t("dlg_pick_date")));
    setAccessibleName(qs(t("dlg_pick_date")));
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QToolButton::clicked, this, &DatePicker::open_calendar);
    // Key presses go to the focused entry, not to this button, so they are caught there.
    entry->installEventFilter(this);
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == entry_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Some platforms mark arrow keys as keypad keys; with that flag left in, Alt+Down would
        // not compare equal.
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Down && mods == Qt::AltModifier) ||
            (key->key() == Qt::Key_F4 && mods == Qt::NoModifier)) {
            open_calendar();
            return true;
        }
    }
    return QToolButton::eventFilter(watched, event);
}

void DatePicker::open_calendar()
{
    if (calendar_ && calendar_->isVisible())
        return;
    auto* cal = new QCalendarWidget(this);
    calendar_ = cal;
    cal->setObjectName(QStringLiteral("date_calendar"));
    cal->setWindowFlags(Qt::Popup);
    // Closing deletes the calendar, and the QPointer then turns null by itself, so calendar() does
    // not return a dangling pointer.
    cal->setAttribute(Qt::WA_DeleteOnClose);
    cal->setGridVisible(true);
    cal->setFirstDayOfWeek(Qt::Monday);
    cal->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Month and day names in the language of the window, not of the system.
    cal->setLocale(QLocale(LANG == "fr" ? QLocale::French : QLocale::English));
    std::optional<CalendarDate> start = read_calendar_date(ss(entry_->text()));
    if (!start)
        start = read_calendar_date(now_text("%d/%m/%Y"));
    if (start)
        cal->setSelectedDate(to_qdate(*start));
    connect(cal, &QCalendarWidget::clicked, this, &DatePicker::_choose);
    connect(cal, &QCalendarWidget::activated, this, &DatePicker::_choose);  // Return
    cal->adjustSize();
    cal->move(entry_->mapToGlobal(QPoint(0, entry_->height())));
    cal->show();
    cal->setFocus(Qt::PopupFocusReason);
}

void DatePicker::_choose(const QDate& day)
{
    entry_->setText(qs(calendar_date_text({day.day(), day.month(), day.year()})));
    if (calendar_)
        calendar_->close();
    entry_->setFocus(Qt::OtherFocusReason);
}

}  // namespace bank_draft
