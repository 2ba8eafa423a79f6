#pragma once

#include <QCalendarWidget>
#include <QPointer>
#include <QToolButton>

class QDate;
class QLineEdit;

namespace bank_draft {

// A small button beside a date entry that opens a calendar under it; the day
// chosen (a click, or Return) goes into the entry as dd/mm/yyyy, and Escape
// closes the calendar leaving the entry as it was. Alt+Down (or F4) in the
// entry opens it too. The calendar starts on the entry's date when it reads as
// one, else on today.
class DatePicker : public QToolButton {
    Q_OBJECT
public:
    DatePicker(QLineEdit* entry, QWidget* parent);

    void open_calendar();
    // The open calendar, or none.
    QCalendarWidget* calendar() const { return calendar_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _choose(const QDate& day);

    QLineEdit* entry_;
    QPointer<QCalendarWidget> calendar_;
};

}  // namespace bank_draft
