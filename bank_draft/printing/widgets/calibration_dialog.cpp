/*
 * Turns four typed millimetre readings into a correction for the selected printer. Each change of
 * text runs compute(), which leaves its result in computed_ and enables Save only when there is
 * one. show_current() reads the kept calibration when the printer changes and after a save or
 * removal. The dialog only reads PRINTER_CALIBRATIONS: whoever receives its signals must have
 * changed the map by the time the emit returns, or the label would show the old state.
 */
#include "calibration_dialog.h"

#include "errors.h"
#include "number_text.h"
#include "printing/calibration.h"
#include "printing/paper_choice.h"
#include "printing/print_platform.h"
#include "translations.h"
#include "widgets/dialogs.h"
#include "widgets/qt_text.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>


namespace bank_draft {

namespace {

// Offsets are given in millimetres and scales as percentages, so a scale of 1.02 is shown as 102.
std::string values_text(const PrinterCalibration& c)
{
    return t("calib_values", {{"x", typed_number_text(c.offset_x_mm, 2, LANG)},
                              {"y", typed_number_text(c.offset_y_mm, 2, LANG)},
                              {"sx", typed_number_text(c.scale_x * 100.0, 2, LANG)},
                              {"sy", typed_number_text(c.scale_y * 100.0, 2, LANG)}});
}

}  // namespace

CalibrationDialog::CalibrationDialog(const std::vector<std::string>& printers, QWidget* parent) : QDialog(parent)
{
    setObjectName("calibration_dialog");
    setWindowTitle(qs(t("calib_title")));

    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    printer_ = new QComboBox(this);
    printer_->setObjectName("calib_printer");
    for (const std::string& name : printers)
        printer_->addItem(qs(name));
    printer_->setCurrentIndex(static_cast<int>(preselected_printer(printers, print_platform().default_printer())));
    top->addRow(qs(t("calib_printer")), printer_);
    layout->addLayout(top);
    current_ = new QLabel(this);
    current_->setObjectName("calib_current");
    layout->addWidget(current_);

    const char* names[4] = {"calib_x1", "calib_y1", "calib_x2", "calib_y2"};
    for (int cross = 0; cross < 2; ++cross) {
        const SheetPoint& at = CALIBRATION_CROSSES[cross];
        layout->addSpacing(6);
        layout->addWidget(new QLabel(qs(t("calib_cross", {{"n", std::int64_t{cross + 1}},
                                                           {"x", at.x_mm},
                                                           {"y", at.y_mm}})),
                                     this));
        auto* form = new QFormLayout;
        for (int axis = 0; axis < 2; ++axis) {
            // A reference to the slot, so the new entry lands in the array. The second cross's y
            // has cross 1 and axis 1, giving index 3, which also picks the name calib_y2.
            QLineEdit*& edit = landed_[static_cast<std::size_t>(2 * cross + axis)];
            edit = new QLineEdit(this);
            edit->setObjectName(names[2 * cross + axis]);
            form->addRow(qs(t(axis == 0 ? "calib_x" : "calib_y")), edit);
            // The entries start empty and get no text here, so compute() cannot run before result_
            // and save_ exist.
            connect(edit, &QLineEdit::textChanged, this, &CalibrationDialog::compute);
        }
        layout->addLayout(form);
    }

    result_ = new QLabel(this);
    result_->setObjectName("calib_result");
    result_->setWordWrap(true);
    // Room for three lines keeps the dialog from jumping as messages change length.
    result_->setMinimumHeight(result_->fontMetrics().lineSpacing() * 3);
    layout->addSpacing(6);
    layout->addWidget(result_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    save_ = new QPushButton(qs(t("btn_save")), this);
    save_->setObjectName("btn_save");
    remove_ = new QPushButton(qs(t("btn_remove_calibration")), this);
    remove_->setObjectName("btn_remove_calibration");
    auto* close = new QPushButton(qs(t("btn_close")), this);
    close->setObjectName("btn_close");
    for (QPushButton* b : {save_, remove_, close}) {
        // Otherwise Return in an entry would press one of these buttons, as QDialog does with
        // auto-default ones.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    result_->setMinimumWidth(top->sizeHint().width() + 160);

    connect(save_, &QPushButton::clicked, this, &CalibrationDialog::save);
    connect(remove_, &QPushButton::clicked, this, &CalibrationDialog::remove);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after the preselection above, so the first state is filled in by the direct calls
    // that follow.
    connect(printer_, &QComboBox::currentIndexChanged, this, &CalibrationDialog::show_current);
    show_current();
    compute();
    landed_[0]->setFocus();
}

void CalibrationDialog::show_current()
{
    const auto c = printer_calibration(PRINTER_CALIBRATIONS, ss(printer_->currentText()));
    current_->setText(qs(c ? t("calib_current", {{"values", values_text(*c)}}) : t("calib_none")));
    remove_->setEnabled(c.has_value());
}

void CalibrationDialog::compute()
{
    // Dropped first, so that every early return below leaves nothing to save.
    computed_.reset();
    save_->setEnabled(false);
    bool all_empty = true;
    std::array<std::optional<double>, 4> mm;
    for (std::size_t i = 0; i < landed_.size(); ++i) {
        const std::string text = ss(landed_[i]->text());
        // Blank means empty or only spaces and tabs. Four blank entries are the untouched state
        // and clear the message; with only some filled, the user is asked for numbers.
        all_empty = all_empty && text.find_first_not_of(" \t") == std::string::npos;
        mm[i] = read_typed_number(text, LANG);
    }
    if (all_empty) {
        result_->clear();
        return;
    }
    for (const auto& v : mm)
        if (!v) {
            result_->setText(qs(t("calib_enter_numbers")));
            return;
        }
    // Readings that give no correction are explained in the label, not in a box, since this runs
    // at each keystroke.
    try {
        computed_ = solve_calibration({*mm[0], *mm[1]}, {*mm[2], *mm[3]});
    } catch (const Error& e) {
        result_->setText(qs(e.what()));
        return;
    }
    result_->setText(qs(t("calib_new", {{"values", values_text(*computed_)}})));
    save_->setEnabled(true);
}

void CalibrationDialog::save()
{
    // Save is disabled without a result; this holds for any other way in.
    if (!computed_)
        return;
    // Goes to the printer selected now: choosing another one leaves the readings and the result as
    // they are.
    emit calibrated(printer_->currentText(), *computed_);
    show_current();
}

void CalibrationDialog::remove()
{
    const std::string printer = ss(printer_->currentText());
    if (!dialogs().ask_yes_no(this, qs(t("confirm_title")), qs(t("calib_confirm_remove", {{"printer", printer}}))))
        return;
    // The receiver erases the entry during the emit, so show_current() then finds none and
    // disables Remove.
    emit calibration_removed(printer_->currentText());
    show_current();
}

}  // namespace bank_draft
