/*
 * Builds the two offset entries and the Apply button, filled from PRINT_OFFSET_X_MM and
 * PRINT_OFFSET_Y_MM. Return and the button take the same path through run_command to apply(),
 * which writes those two settings and then saves them.
 */
#include "offset_entry.h"

#include "offsets.h"
#include "settings.h"
#include "translations.h"
#include "widgets/command_guard.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"
#include "widgets/settings_save.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace bank_draft {
namespace {

constexpr int kOffsetChars = 5;

// Wide enough for `chars` digits.
void set_char_width(QLineEdit* edit, int chars)
{
    // Digits stand for the text: at 8 pixels each, five take 40, and the entry becomes 52 wide.
    const int text = edit->fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('0')));
    edit->setFixedWidth(text + 12);
}

}  // namespace

OffsetEntry::OffsetEntry(QWidget* parent) : QWidget(parent)
{
    // Debug mode speaks English only, as the offsets' own texts do.
    // As wide as its parts: a toolbar would spread them apart.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addSpacing(2);
    l->addWidget(new QLabel(QStringLiteral("Offset (mm):"), this));
    l->addSpacing(1);
    // Used only while the constructor runs, so it may capture by reference; the slot inside
    // outlives it and holds only `this`.
    auto entry = [&](const char* axis, const char* name, double mm) {
        l->addWidget(new QLabel(QString::fromLatin1(axis), this));
        auto* e = new QLineEdit(qs(offset_text(mm)), this);
        e->setObjectName(QString::fromLatin1(name));
        set_char_width(e, kOffsetChars);
        l->addSpacing(2);
        l->addWidget(e);
        l->addSpacing(2);
        connect(e, &QLineEdit::returnPressed, this, [this] { run_command(this, [this] { apply(); }); });
        return e;
    };
    x_ = entry("X", "offset_x", PRINT_OFFSET_X_MM);
    y_ = entry("Y", "offset_y", PRINT_OFFSET_Y_MM);
    auto* button = new QPushButton(QStringLiteral("Apply"), this);
    button->setObjectName(QStringLiteral("apply_offset"));
    // Keeps Return in an entry from also pressing Apply inside a dialog.
    button->setAutoDefault(false);
    l->addSpacing(4);
    l->addWidget(button);
    l->addSpacing(4);
    connect(button, &QPushButton::clicked, this, [this] { run_command(this, [this] { apply(); }); });
}

void OffsetEntry::apply()
{
    // The axes are read one by one: with 1.5 and abc, X becomes 1.5 and Y keeps its value, but
    // nothing is saved or signalled.
    const std::optional<double> x = parse_offset(ss(x_->text()));
    if (x)
        PRINT_OFFSET_X_MM = *x;
    const std::optional<double> y = parse_offset(ss(y_->text()));
    if (y)
        PRINT_OFFSET_Y_MM = *y;
    if (!x || !y) {
        // Both are rewritten, so the accepted one also shows the usual form of its number.
        x_->setText(qs(offset_text(PRINT_OFFSET_X_MM)));
        y_->setText(qs(offset_text(PRINT_OFFSET_Y_MM)));
        dialogs().warning(window(), qs(t("err_title")), QString::fromLatin1(kInvalidOffsetText));
        return;
    }
    if (save_settings_or_tell(window()))
        emit applied(PRINT_OFFSET_X_MM, PRINT_OFFSET_Y_MM);
}

}  // namespace bank_draft
