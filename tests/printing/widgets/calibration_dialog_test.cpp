// The calibration dialog: what it computes as the user types, and what the
// main window keeps once it is saved.

#include "printing/widgets/calibration_command.h"
#include "printing/widgets/calibration_dialog.h"
#include "shell/widgets/main_window_fixture.h"
#include "support/fake_print_platform.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <fstream>
#include <vector>

namespace bank_draft::testing {
namespace {

// Gives each test two fake printers with "Lab" as the default, so a dialog opened without a choice
// works on "Lab". Calibrations live in the global PRINTER_CALIBRATIONS, which tests fill directly
// or through a save.
class CalibrationDialogTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Expected results are spelled out in English, decimal point included, so the language is
        // set before a dialog is built.
        apply_language("en");
        printer.printers_table = {FakePrinter("Office"), FakePrinter("Lab")};
        printer.default_name = "Lab";
    }
    void TearDown() override
    {
        // The map outlives the fixture; a calibration left in it would enable the remove button in
        // the next test.
        PRINTER_CALIBRATIONS.clear();
        MainWindowTest::TearDown();
    }

    // Takes the texts in the order x1, y1, x2, y2. Fields are set one after another, so the dialog
    // passes through mixed old and new values before the last one lands.
    static void type(QWidget* dialog, const std::array<const char*, 4>& texts)
    {
        const char* names[4] = {"calib_x1", "calib_y1", "calib_x2", "calib_y2"};
        for (int i = 0; i < 4; ++i)
            dialog->findChild<QLineEdit*>(names[i])->setText(QString::fromUtf8(texts[static_cast<std::size_t>(i)]));
    }
    static QString result(QWidget* dialog) { return dialog->findChild<QLabel*>("calib_result")->text(); }
    static QPushButton* button(QWidget* dialog, const char* name) { return dialog->findChild<QPushButton*>(name); }

    FakePrintPlatform printer;
};

// The marks belong at (20, 20) and (155, 95), as the case with zero shift shows. The scale is the
// true distance over the measured one, and the shift is what then brings the first mark back to
// 20.
TEST_F(CalibrationDialogTest, ComputesAsTheUserTypesAndSavesOnlyASoundResult)
{
    CalibrationDialog dialog({"Office", "Lab"}, nullptr);
    EXPECT_EQ(dialog.findChild<QComboBox*>("calib_printer")->currentText(), "Lab");
    EXPECT_EQ(dialog.findChild<QLabel*>("calib_current")->text(), qs(t("calib_none")));
    EXPECT_FALSE(button(&dialog, "btn_save")->isEnabled());
    EXPECT_FALSE(button(&dialog, "btn_remove_calibration")->isEnabled());

    struct Case {
        std::array<const char*, 4> typed;
        QString shown;
        bool can_save;
    };
    // Fourth case: x runs from 21.2 to 157.55, which is 136.35 mm for 135, so the scale is 1/1.01
    // = 99.01 % and the shift 20 - 21.2/1.01 = -0.99. A decimal comma is no number in English, and
    // fields holding nothing but blanks give an empty result, not a message.
    const Case cases[] = {
        {{"21", "19", "", ""}, qs(t("calib_enter_numbers")), false},
        {{"21", "19", "156,5", "96"}, qs(t("calib_enter_numbers")), false},
        {{"20", "20", "155", "95"}, "New: shift X 0.00 mm, Y 0.00 mm; size X 100.00 %, Y 100.00 %", true},
        // 1 mm right and 1 % larger on x; 1 mm up on y.
        {{"21.2", "19", "157.55", "94"}, "New: shift X -0.99 mm, Y 1.00 mm; size X 99.01 %, Y 100.00 %", true},
        {{"20", "21", "95", "156"}, qs(t("calib_swapped")), false},
        {{"", " ", "", ""}, "", false},
    };
    // One dialog serves all the cases, so a refused input after a good one also proves that the
    // save button is disabled again.
    for (const Case& c : cases) {
        type(&dialog, c.typed);
        EXPECT_EQ(result(&dialog), c.shown) << c.typed[2];
        EXPECT_EQ(button(&dialog, "btn_save")->isEnabled(), c.can_save) << c.typed[2];
    }

    QSignalSpy saved(&dialog, &CalibrationDialog::calibrated);
    // The last case left the fields blank, so a good measurement is typed again before saving.
    type(&dialog, {"21.2", "19", "157.55", "94"});
    button(&dialog, "btn_save")->click();
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved[0][0].toString(), "Lab");
    const auto k = saved[0][1].value<PrinterCalibration>();
    // The signal carries plain factors at full precision, not the percentages and two decimals
    // shown in the label.
    EXPECT_NEAR(k.scale_x, 1 / 1.01, 1e-9);
    EXPECT_NEAR(k.offset_y_mm, 1.0, 1e-9);
}

TEST_F(CalibrationDialogTest, TheMainWindowKeepsEachPrinterCalibrationInTheSettings)
{
    start();
    QTimer answer;
    // Triggering the menu entry blocks inside the modal dialog, so the answer has to come from a
    // timer running in that dialog's own event loop. Ticks before the dialog is up do nothing.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        // Stopped before the clicks, so that a message box opened by one of them cannot let the
        // timer run this slot again.
        answer.stop();
        type(dialog, {"21", "19", "156", "94"});
        button(dialog, "btn_save")->click();
        // Saving leaves the dialog open and makes the new calibration removable at once.
        EXPECT_TRUE(button(dialog, "btn_remove_calibration")->isEnabled());
        EXPECT_EQ(dialog->findChild<QLabel*>("calib_current")->text(),
                  "Current: shift X -1.00 mm, Y 1.00 mm; size X 100.00 %, Y 100.00 %");
        // The other printer has none.
        dialog->findChild<QComboBox*>("calib_printer")->setCurrentText("Office");
        EXPECT_EQ(dialog->findChild<QLabel*>("calib_current")->text(), qs(t("calib_none")));
        button(dialog, "btn_close")->click();
    });
    answer.start(10);
    menu_entry(ui().menu("menu_file"), "menu_calibrate")->trigger();
    process_events();

    // The order is shift x, shift y, scale x, scale y. The mark measured at 21 gives 20 - 21 = -1,
    // the one at 19 gives +1.
    const PrinterCalibration expected{-1.0, 1.0, 1.0, 1.0};
    EXPECT_EQ(PRINTER_CALIBRATIONS, (std::map<std::string, PrinterCalibration>{{"Lab", expected}}));
    EXPECT_EQ(config()["printer_calibrations"]["Lab"]["offset_x_mm"], -1.0);
    EXPECT_EQ(config()["printer_calibrations"]["Lab"]["scale_y"], 1.0);

    // Removed again: the member leaves the file.
    answer.disconnect();
    // The timer is reused. With the first slot still connected it would type and save a
    // calibration again.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        answer.stop();
        button(dialog, "btn_remove_calibration")->click();
        button(dialog, "btn_close")->click();
    });
    fake->yes_no_answers = {true};
    answer.start(10);
    menu_entry(ui().menu("menu_file"), "menu_calibrate")->trigger();
    process_events();
    EXPECT_TRUE(PRINTER_CALIBRATIONS.empty());
    // With the last calibration gone the whole key disappears, rather than staying as an empty
    // object.
    EXPECT_FALSE(config().contains("printer_calibrations"));
}

// The command part tells a saved calibration once the settings file holds
// it; with no printer it opens no dialog and tells nothing.
TEST_F(CalibrationDialogTest, TheCommandTellsWhatTheSettingsFileHolds)
{
    QWidget parent;
    CalibrationCommand command(&parent);
    QSignalSpy saved(&command, &CalibrationCommand::saved);
    bool opened = false;
    // Started once and left ticking over both runs, so a dialog opened wrongly in the first run
    // would be answered and noted in `opened` instead of blocking the test.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        opened = true;
        type(dialog, {"21", "19", "156", "94"});
        button(dialog, "btn_save")->click();
        button(dialog, "btn_close")->click();
    });
    answer.start(10);

    // Kept aside so that the second run finds the same printers again; only the printer list
    // differs between the runs.
    const std::vector<FakePrinter> printers = printer.printers_table;
    printer.printers_table.clear();
    command.run();
    EXPECT_FALSE(opened);
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].text, qs(t("print_no_printers")));
    EXPECT_EQ(saved.count(), 0);

    printer.printers_table = printers;
    command.run();
    EXPECT_TRUE(opened);
    // One signal in total: the run without printers added none.
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved[0][0].toString(), QStringLiteral("Lab"));
    EXPECT_EQ(config()["printer_calibrations"]["Lab"]["offset_x_mm"], -1.0);
}

// In French a position takes a decimal comma, and the result shows one.
TEST_F(CalibrationDialogTest, FrenchPositionsTakeADecimalComma)
{
    // Replaces the English set by SetUp, and must come before the dialog is built.
    apply_language("fr");
    CalibrationDialog dialog({"Office", "Lab"}, nullptr);
    type(&dialog, {"21,2", "19", "157,55", "94"});
    EXPECT_EQ(result(&dialog), "Nouveau : decalage X -0,99 mm, Y 1,00 mm ; taille X 99,01 %, Y 100,00 %");
    EXPECT_TRUE(button(&dialog, "btn_save")->isEnabled());
    // A point too, as the numeric keypad types it.
    type(&dialog, {"21.2", "19", "157.55", "94"});
    EXPECT_TRUE(button(&dialog, "btn_save")->isEnabled());
    // Accepting both separators does not make the parser lenient: two commas in one number are
    // refused.
    type(&dialog, {"21,2", "19", "157,5,5", "94"});
    EXPECT_EQ(result(&dialog), qs(t("calib_enter_numbers")));
    EXPECT_FALSE(button(&dialog, "btn_save")->isEnabled());
}

TEST_F(CalibrationDialogTest, RemovingACalibrationAsksFirst)
{
    // Set before the dialog is built, because the remove button is disabled for a printer without
    // a calibration and a click on a disabled button does nothing.
    PRINTER_CALIBRATIONS["Lab"] = {1.0, 1.0, 1.0, 1.0};
    CalibrationDialog dialog({"Office", "Lab"}, nullptr);
    QSignalSpy removed(&dialog, &CalibrationDialog::calibration_removed);

    fake->yes_no_answers = {false};
    button(&dialog, "btn_remove_calibration")->click();
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "question");
    EXPECT_TRUE(fake->shown[0].text.contains("Lab")) << ss(fake->shown[0].text);
    EXPECT_EQ(removed.count(), 0);

    // The refusal left the calibration in place, so the same button asks once more and now gets a
    // yes.
    fake->yes_no_answers = {true};
    button(&dialog, "btn_remove_calibration")->click();
    EXPECT_EQ(removed.count(), 1);
}

// Nothing claims a calibration was saved when the file could not be written.
TEST_F(CalibrationDialogTest, ASaveTheDiskRefusesIsReportedAndNotCalledSaved)
{
    start();
    // Declared before the write step that refers to it, and must stay alive until that step is
    // reset below.
    std::filebuf full;
    ASSERT_TRUE(full.open("/dev/full", std::ios::out | std::ios::binary));
    // Redirects the settings stream to a device on which every write fails for lack of space, so
    // the error comes from a real failed write.
    set_config_write_step([&full](std::ostream& out, std::string_view data) {
        out.rdbuf(&full);
        out << data;
    });
    const QString status_before = ui().status()->text();
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        answer.stop();
        type(dialog, {"21", "19", "156", "94"});
        button(dialog, "btn_save")->click();
        button(dialog, "btn_close")->click();
    });
    answer.start(10);
    menu_entry(ui().menu("menu_file"), "menu_calibrate")->trigger();
    process_events();
    // The step is global too: left in place it would refer to a destroyed buffer once this test
    // returns.
    set_config_write_step(nullptr);

    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "error");
    // With an empty reason the translated text is just the fixed opening, so the system's own
    // wording after it is not compared.
    EXPECT_TRUE(fake->shown[0].text.startsWith(qs(t("err_settings_not_saved", {{"reason", std::string()}}))))
        << ss(fake->shown[0].text);
    EXPECT_EQ(ui().status()->text(), status_before);
    // A failed write leaves no settings file behind, not even a partial one.
    EXPECT_FALSE(config_exists());
}

}  // namespace
}  // namespace bank_draft::testing
