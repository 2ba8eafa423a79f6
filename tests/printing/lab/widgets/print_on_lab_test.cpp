// The print command and the form registration through the real main window
// on the lab's virtual printers: A takes custom sizes, B only A4 and Letter,
// C custom sizes from 140 mm high.

#include "printing/cups/ipp_status_text.h"
#include "printing/form_registration.h"
#include "printing/lab/lab_files.h"
#include "printing/paper_choice.h"
#include "printing/print_platform.h"
#include "render/widgets/preview_canvas.h"
#include "render/widgets/preview_pane.h"
#include "shell/widgets/main_window_fixture.h"

#include <cups/ipp.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <unistd.h>

namespace bank_draft::testing {
namespace {

// Drives the real window against one lab queue: SetUp() points CUPS at the lab, stores a draft and
// selects it, and print_on() presses the print button and answers the dialog. The tests then
// compare the message recorded in `fake->shown` with the document that reached the queue's output
// directory.
class PrintOnLab : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        server = lab_note("server");
        if (server.empty())
            GTEST_SKIP() << "runs under ctest, which starts the lab";
        // libcups takes its server from this variable, so it is set before the window starts and
        // the lab's printers are asked for.
        setenv("CUPS_SERVER", server.c_str(), 1);
        apply_language("en");
        save_config("en");
        id = add_draft("S1", "Acme", 1234.5);
        start();
        ui().drafts()->select_id(id);
    }

    // Prints the selected draft on `printer` with the paper list's first entry.
    void print_on(const QString& printer)
    {
        // The dialog runs its own event loop inside the click on btn_print below, so it has to be
        // answered from a timer. Ticks before the dialog is up do nothing; the first one that
        // finds it stops the timer and accepts. The connection stays on `answer_`, so a test calls
        // print_on() once: after a second call both slots would run, the older one with the older
        // printer.
        QObject::connect(&answer_, &QTimer::timeout, [this, printer] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            answer_.stop();
            auto* printers = dialog->findChild<QComboBox*>("printer_list");
            const int index = printers->findText(printer);
            printers->setCurrentIndex(index);
            // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the
            // user, so it is emitted by hand.
            emit printers->activated(index);
            dialog->findChild<QPushButton*>("btn_ok")->click();
        });
        answer_.start(10);
        ui().button("btn_print")->click();
        process_events();  // the job ends on its worker
    }

    // Empty when the lab is not running, which is how RegisterOnLab::SetUp() learns that this
    // SetUp() skipped.
    std::string server;
    std::int64_t id = 0;
    // A member, so that a test can connect a slot of its own before print_on() starts the timer.
    QTimer answer_;
};

TEST_F(PrintOnLab, TheCustomSizeQueuePrintsTheBill)
{
    const auto before = received("A");
    print_on("LabA");
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "information");
    EXPECT_TRUE(fake->shown[0].text.startsWith("Printed successfully on LabA (")) << fake->shown[0].text.toStdString();
    const PageInfo page = pdf_info(new_document("A", before));
    EXPECT_NEAR(page.width_pt, 175 * 72 / 25.4, 1);
    // One point of tolerance lets through a size cut to whole points: 115 mm is 325.98 pt, and 325
    // passes.
    EXPECT_NEAR(page.height_pt, 115 * 72 / 25.4, 1);
}

// The bill's own size is refused and no taller height is found for the fallback either, so the
// command ends in a single error box.
TEST_F(PrintOnLab, TheA4OnlyQueueCannotTakeTheBill)
{
    print_on("LabB");
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "error");
    EXPECT_EQ(fake->shown[0].text, qs(t("print_fallback_unsupported")));
}

TEST_F(PrintOnLab, TheQueueOf140MmMinimumPrintsOn175By141WithTheContentAtTheTop)
{
    const auto before = received("C");
    print_on("LabC");
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "information");
    EXPECT_EQ(fake->shown[0].text.toStdString(), (t("print_fallback_done", {{"printer", std::string("LabC")}, {"min_h", 141.0}})));
    const fs::path document = new_document("C", before);
    const PageInfo page = pdf_info(document);
    EXPECT_NEAR(page.width_pt, 175 * 72 / 25.4, 1);
    EXPECT_NEAR(page.height_pt, 141 * 72 / 25.4, 1);
    // At 72 dpi a pixel is a point, so the edges of the box compare directly with page sizes in
    // points.
    const Box ink = dark_box(document, 72);
    // A blank page leaves bottom at -1, which would pass the upper limit below, so ink is required
    // first.
    ASSERT_GE(ink.bottom, 0) << "the bill is on the page";
    EXPECT_LE(ink.bottom, 115 * 72 / 25.4) << "nothing below the bill's own height";
    EXPECT_LT(ink.top, 30 * 72 / 25.4);
}

// A layout of another sheet size, previewed and printed through the window:
// the preview shows the 200 x 105 mm page, the bill paper offered first is
// that form, and the queue receives a page of that size.
TEST_F(PrintOnLab, ALayoutOfAnotherSizeIsPreviewedAndPrintedAtThatSize)
{
    // With only one field placed, the ink measured at the end is the payee's name alone.
    dir.write("form_layout.json", R"({"sheet_mm": [200, 105], "fields": {
        "payee_name": {"x_mm": 180, "y_mm": 60, "size": 12}}})");
    ui().button("btn_preview")->click();
    process_events();
    QImage shown;
    // The last item that carries an image wins. If none does, `shown` stays null with a width of 0
    // and the size checks fail.
    for (const auto& item : ui().preview()->canvas()->items())
        if (!item.image.isNull())
            shown = item.image;
    // Two pixels to the point, cut to whole pixels: 200 mm gives 1133.86, so 1133, and 105 mm
    // gives 595.28, so 595.
    EXPECT_EQ(shown.width(), static_cast<int>(200 * 72 / 25.4 * 2.0));
    EXPECT_EQ(shown.height(), static_cast<int>(105 * 72 / 25.4 * 2.0));

    std::vector<PaperEntry> offered;
    // Connected before print_on() adds its own slot. Qt calls slots in the order of connection, so
    // the paper list is read on the same tick that then accepts the dialog.
    QObject::connect(&answer_, &QTimer::timeout, [this, &offered] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        auto* papers = dialog->findChild<QComboBox*>("paper_list");
        if (papers)
            offered.push_back({papers->itemText(0).toStdString(), std::nullopt});
    });
    const auto before = received("A");
    print_on("LabA");
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered[0].label, "Bill Of Exchange 200x105  (200 x 105 mm)");
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "information") << fake->shown[0].text.toStdString();
    const fs::path document = new_document("A", before);
    const PageInfo page = pdf_info(document);
    EXPECT_NEAR(page.width_pt, 200 * 72 / 25.4, 1);
    EXPECT_NEAR(page.height_pt, 105 * 72 / 25.4, 1);
    // The payee's name, past the bill's 175 mm, arrives where it was put.
    const Box ink = dark_box(document, 72);
    // 175 mm is 496.06 points, so the ink has to end at 497 or beyond; 180 mm is 510.24, so a left
    // edge from 509 to 512 passes.
    EXPECT_GT(ink.right, 175 * 72 / 25.4);
    EXPECT_NEAR(ink.left, 180 * 72 / 25.4, 2);
}

class RegisterOnLab : public PrintOnLab {
protected:
    void SetUp() override
    {
        PrintOnLab::SetUp();
        // GTEST_SKIP() in the base SetUp() returns from that function only, so the missing lab is
        // checked again here. `saved_ppd` then stays empty, which tells TearDown() to restore
        // nothing.
        if (server.empty())
            return;
        // The registration changes LabA for good: its PPD is put back after.
        saved_ppd = fs::path(lab_home()) / "etc" / "ppd" / "LabA.ppd";
        // Without overwrite_existing the copy would throw if the temporary file is already there.
        fs::copy_file(saved_ppd, backup.path(), fs::copy_options::overwrite_existing);
    }
    void TearDown() override
    {
        // -h names the lab's server, so the command does not go to the machine's own queues.
        if (!saved_ppd.empty())
            run("lpadmin -h " + server + " -p LabA -P '" + backup.path() + "' 2>/dev/null");
        PrintOnLab::TearDown();
    }
    static std::string lab_home()
    {
        // Chooses the directory as lab_out() does: the note first, then the variable, which must
        // be set if there is no note.
        const std::string moved = lab_note("location");
        return moved.empty() ? std::getenv("VELMORA_CUPS_LAB_DIR") : moved;
    }
    fs::path saved_ppd;
    TempFile backup{".ppd"};
};

TEST_F(RegisterOnLab, AsRootThePaperIsAddedWhereItFitsAndTheDialogThenListsIt)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "registration needs root";
    const FormInstallReport report = launch_add_print_format();
    // LabA takes the paper. LabB has fixed sizes only and LabC starts at 140 mm, above the bill's
    // 115 mm, so both count as failed.
    EXPECT_EQ(report.added, 1);
    EXPECT_EQ(report.exists, 0);
    EXPECT_EQ(report.failed, 2);
    EXPECT_EQ(report.total, 3);
    EXPECT_FALSE(report.restarted) << "CUPS needs no restart";
    ASSERT_EQ(report.results.size(), 3u);
    EXPECT_EQ(report.results[0].result.kind, PaperAdded::Kind::added);
    // The expected text has the counts first, then one line for each refusing queue, so the order
    // LabB, LabC is checked as well.
    EXPECT_EQ(registration_message(report).text, t("format_done", {{"fmt", BILL_FORM_NAME},
                                                                   {"added", std::int64_t{1}},
                                                                   {"exists", std::int64_t{0}},
                                                                   {"failed", std::int64_t{2}},
                                                                   {"total", std::int64_t{3}}}) +
                                                      "\n\n" + t("format_failed_list") + "\n" +
                                                      t("format_failed_printer", {{"printer", std::string("LabB")},
                                                                                  {"reason", ipp_failure(IPP_STATUS_ERROR_NOT_POSSIBLE).words}}) +
                                                      "\n" +
                                                      t("format_failed_printer", {{"printer", std::string("LabC")},
                                                                                  {"reason", ipp_failure(IPP_STATUS_ERROR_NOT_POSSIBLE).words}}));

    const auto entries = paper_entries(print_platform().papers("LabA"), t("paper_default"));
    ASSERT_FALSE(entries.empty());
    // The queue's own paper of bill size, not the built-in entry.
    ASSERT_TRUE(entries[0].paper);
    EXPECT_NE(entries[0].paper->form_name, BILL_FORM_NAME) << entries[0].label;
    // Sizes are in micrometres, so 500 allows half a millimetre.
    EXPECT_NEAR(entries[0].paper->width.um, 175000, 500);
    EXPECT_NEAR(entries[0].paper->height.um, 115000, 500);
    // The fifth entry is the printer default, which paper_entries() puts last.
    EXPECT_EQ(entries.size(), 5u) << "A5, A4, Letter beside it, listed once";
    for (std::size_t i = 1; i < entries.size(); ++i)
        EXPECT_NE(entries[i].paper, entries[0].paper) << entries[i].label;

    // A second run finds it present.
    EXPECT_EQ(launch_add_print_format().exists, 1);

    // And a bill printed on it lands on the registered paper.
    const auto before = received("A");
    print_on("LabA");
    ASSERT_EQ(fake->shown.size(), 1u);
    EXPECT_EQ(fake->shown[0].kind, "information");
    const PageInfo page = pdf_info(new_document("A", before));
    EXPECT_NEAR(page.height_pt, 115 * 72 / 25.4, 1);
}

}  // namespace
}  // namespace bank_draft::testing
