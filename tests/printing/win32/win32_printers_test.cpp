// The Windows backend over a scripted spooler and driver: what the print
// job asks of it becomes device modes, device contexts and one stretched
// bitmap, as Windows prints.

#include "printing/print_job.h"
#include "printing/win32/device_job.h"
#include "printing/win32/fake_spooler.h"
#include "support/scoped_language.h"

#include "errors.h"

#include <gtest/gtest.h>

namespace bank_draft {
namespace {

using testing::win32::FakeCall;
using testing::win32::FakeCaps;
using testing::win32::FakePrinter;
using testing::win32::FakeSpooler;
using testing::win32::printable_mm;

// In thousandths of a millimetre. The fake looks up this paper's capabilities under {1750, 1150},
// in tenths.
const PaperSpec BILL{BILL_FORM_NAME, 175000, 115000};

// An image whose every byte tells where it comes from: row, column, channel.
RgbImage numbered_image(int width, int height, int stride)
{
    RgbImage img;
    img.width = width;
    img.height = height;
    img.stride = stride;
    img.pixels.assign(static_cast<std::size_t>(stride) * height, 0xEE);  // gaps between rows
    // The remainder keeps pixel bytes below 200, so a gap byte of 0xEE copied by mistake cannot
    // pass for a pixel. Row 1, column 2, channel 0 gives 31 + 14 + 0 = 45.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                img.pixels[static_cast<std::size_t>(y) * stride + 3 * x + c] =
                    static_cast<unsigned char>((y * 31 + x * 7 + c) % 200);
    return img;
}

// A raster that records the resolution asked and returns a small image.
struct RecordingRaster {
    std::vector<int> dpis;
    // The returned function keeps a pointer to this object, so the raster must outlive the job
    // that calls it.
    PageRaster function()
    {
        return [this](const std::string&, int dpi) {
            dpis.push_back(dpi);
            return numbered_image(8, 5, 24);
        };
    }
};

// Passing std::nullopt leaves the printer on its default paper. The offsets are in millimetres.
PrintRequest request(std::optional<PaperSpec> paper = BILL, double off_x = 0, double off_y = 0)
{
    return {"bill.pdf", "P", std::move(paper), BILL_JOB_NAME, {off_x, off_y, 1.0, 1.0}};
}

// The calls of one measure and one job that runs to its end.
const std::vector<std::string> MEASURE = {"create_dc", "delete_dc"};
// Puts the measuring context in front of the job's calls: it is created and deleted before the job
// makes a context of its own.
std::vector<std::string> measured_then(std::vector<std::string> job)
{
    job.insert(job.begin(), MEASURE.begin(), MEASURE.end());
    return job;
}

TEST(PackDib, RowsBecomeBgrAlignedToFourBytes)
{
    struct Case {
        int width, stride, pad;
    };
    // The padding follows from the width alone: 7 pixels take 21 bytes and need 3 more, 1001 take
    // 3003 and need 1. The source stride varies separately, so with 3012 the 9 gap bytes of a row
    // must be left behind and the packed row is still 3004 bytes.
    for (const Case& c : {Case{4, 12, 0}, Case{5, 16, 1}, Case{1, 3, 1}, Case{2, 6, 2}, Case{3, 9, 3}, Case{7, 24, 3},
                          Case{1001, 3003, 1}, Case{1001, 3012, 1}}) {
        const RgbImage img = numbered_image(c.width, 3, c.stride);
        const DibImage dib = pack_dib(img);
        const std::size_t row = 3 * static_cast<std::size_t>(c.width) + c.pad;
        ASSERT_EQ(dib.bits.size(), row * 3) << "width " << c.width;
        for (int y = 0; y < 3; ++y) {
            const std::uint8_t* d = dib.bits.data() + y * row;
            for (int x = 0; x < c.width; ++x) {
                const unsigned char* s = img.row(y) + 3 * x;
                // Red and blue change places, as Windows bitmaps store blue first.
                ASSERT_EQ(d[3 * x], s[2]);
                ASSERT_EQ(d[3 * x + 1], s[1]);
                ASSERT_EQ(d[3 * x + 2], s[0]);
            }
            // The filler must be zero and not leftover source bytes, so that equal images pack to
            // equal bytes.
            for (int p = 0; p < c.pad; ++p)
                ASSERT_EQ(d[3 * c.width + p], 0) << "width " << c.width;
        }
        EXPECT_EQ(dib.header.size, 40u);
        EXPECT_EQ(dib.header.width, c.width);
        // A negative height declares the rows top-down, so they are packed in the image's order
        // without flipping.
        EXPECT_EQ(dib.header.height, -3);
        EXPECT_EQ(dib.header.planes, 1);
        EXPECT_EQ(dib.header.bit_count, 24);
        EXPECT_EQ(dib.header.compression, 0u);
        // Zero is allowed for uncompressed bitmaps, where the size follows from the width, height
        // and bit count.
        EXPECT_EQ(dib.header.size_image, 0u);
    }
}

TEST(DeviceRect, TrueSizeAtThePhysicalCornerMovedByTheOffsets)
{
    struct Case {
        int dpi_x, dpi_y, phys_x, phys_y;
        double off_x, off_y;
        DeviceRect expected;
    };
    // The device origin is the corner of the printable area, so the physical corner lies at minus
    // the physical offsets. At 600 dpi, 175 mm is 4133.9 pixels, so 4134, and 115 mm is 2716.5, so
    // 2717. An offset of 1 mm is 23.6, so 24, and -100 + 24 = -76; one of -2 mm is -47.2, so -47,
    // and -120 - 47 = -167.
    for (const Case& c : {
             Case{600, 600, 100, 120, 0, 0, {-100, -120, 4134, 2717}},
             Case{600, 600, 100, 120, 1.0, -2.0, {-76, -167, 4134, 2717}},
             Case{600, 300, 0, 0, 0, 0, {0, 0, 4134, 1358}},
             // 12.7 mm is exactly half an inch: halves go to the even neighbour.
             Case{5, 3, 0, 0, 12.7, 12.7, {2, 2, 34, 14}},
             Case{5, 3, 0, 0, -12.7, -12.7, {-2, -2, 34, 14}},
             Case{1, 7, 0, 0, 12.7, 12.7, {0, 4, 7, 32}},
         }) {
        // In the half-inch cases 5 dpi gives 2.5 and 3 dpi gives 1.5, and both round to 2; 1 dpi
        // gives 0.5, rounded to 0, and 7 dpi gives 3.5, rounded to 4. Plain rounding away from
        // zero would give 3 and 1 for the first and third.
        const DeviceRect p =
            device_rect(c.dpi_x, c.dpi_y, c.phys_x, c.phys_y, bill_on_sheet({c.off_x, c.off_y, 1.0, 1.0}));
        EXPECT_EQ(p.x, c.expected.x) << c.dpi_x << " dpi, offset " << c.off_x;
        EXPECT_EQ(p.y, c.expected.y) << c.dpi_y << " dpi, offset " << c.off_y;
        EXPECT_EQ(p.width, c.expected.width) << c.dpi_x;
        EXPECT_EQ(p.height, c.expected.height) << c.dpi_y;
    }
}

TEST(RunPrintJob, WorkedExample)
{
    // The second run has 300 dpi down the page only, so the height and the vertical offset halve
    // while the width stays the same.
    for (const auto& [dpi_y, height] : {std::pair{600, 2717}, std::pair{300, 1358}}) {
        FakeSpooler fake;
        fake.printers = {{"P"}};
        fake.printers[0].default_caps = printable_mm(170, 110, 600, dpi_y, 100, 120);
        fake.printers[0].caps_by_paper[{1750, 1150}] = printable_mm(170, 110, 600, dpi_y, 100, 120);
        RecordingRaster raster;
        const PrintOutcome out = run_print_job(request(BILL, 1.0, -2.0), raster.function());
        ASSERT_EQ(out.kind, PrintOutcome::Kind::printed);
        // The raster is asked for 600 in both runs, even with 300 dpi vertically; the stretch
        // makes up the difference.
        EXPECT_EQ(raster.dpis, std::vector<int>{600});
        ASSERT_EQ(fake.stretches.size(), 1u);
        const StretchArgs& a = fake.stretches[0].args;
        EXPECT_EQ(a.x, -100 + 24);
        // An offset of -2 mm is 47.2 pixels at 600 dpi and 23.6 at 300, hence 47 and 24.
        EXPECT_EQ(a.y, -120 - (dpi_y == 600 ? 47 : 24));
        EXPECT_EQ(a.width, 4134);
        EXPECT_EQ(a.height, height);
        // The source rectangle is the whole raster, 8 x 5 pixels here. The printed size comes from
        // the bill's millimetres, so a raster of another size would not change it.
        EXPECT_EQ(a.src_width, 8);
        EXPECT_EQ(a.src_height, 5);
        EXPECT_EQ(fake.doc_name, "Bill of Exchange");
        EXPECT_EQ(fake.calls, measured_then({"create_dc", "start_doc", "start_page", "stretch_dib", "end_page",
                                             "end_doc", "delete_dc"}));
        // The rows the printer got are the packed ones.
        EXPECT_EQ(fake.stretches[0].bits, pack_dib(numbered_image(8, 5, 24)).bits);
    }
}

TEST(RunPrintJob, PrintableAreaWithin15MmOnEachAxis)
{
    // 254 dpi: ten device pixels a millimetre, so the sizes below are exact.
    struct Case {
        double w, h;
        bool printed;
    };
    // The limits are inclusive: 160 to 190 mm across and 100 to 130 mm down. One tenth beyond,
    // such as 190.1 or 99.9, is a single device pixel at this resolution and already clamps.
    // Either axis alone is enough to refuse.
    for (const Case& c : {Case{175, 115, true}, Case{190, 115, true}, Case{160, 115, true}, Case{175, 130, true},
                          Case{175, 100, true}, Case{190.1, 115, false}, Case{159.9, 115, false},
                          Case{175, 130.1, false}, Case{175, 99.9, false}, Case{210, 297, false}}) {
        FakeSpooler fake;
        fake.printers = {{"P"}};
        fake.printers[0].caps_by_paper[{1750, 1150}] = printable_mm(c.w, c.h, 254, 254);
        RecordingRaster raster;
        const PrintOutcome out = run_print_job(request(), raster.function());
        EXPECT_EQ(out.kind, c.printed ? PrintOutcome::Kind::printed : PrintOutcome::Kind::clamped)
            << c.w << " x " << c.h;
        if (c.printed) {
            EXPECT_DOUBLE_EQ(out.width_mm, c.w);
            EXPECT_DOUBLE_EQ(out.height_mm, c.h);
        } else {
            // The refusal comes right after the measure, so nothing is rendered and no job is
            // started.
            EXPECT_TRUE(raster.dpis.empty());
            EXPECT_EQ(fake.calls, MEASURE);
        }
    }
}

TEST(RunPrintJob, WhatTheDriverKeepsDecides)
{
    struct Case {
        const char* what;
        std::optional<PaperSpec> paper;
        bool refuse_all;
        std::optional<std::pair<int, int>> substitute;
        PrintOutcome::Kind kind;
        int dcs;  // the measure, and the job when printed
    };
    const PaperSpec own_bill{"Traite", 175000, 115000};
    // With A4 substituted, the device mode holds 2100 x 2970, the context reports 203.2 x 289.6 mm
    // and the comparison clamps after one context. When the four attempts are refused there is no
    // device mode at all, so no context is made. Without a paper there is nothing to compare with,
    // and the job prints on whatever the printer has.
    for (const Case& c : {
             Case{"kept", BILL, false, std::nullopt, PrintOutcome::Kind::printed, 2},
             Case{"A4 in its place", BILL, false, std::make_pair(2100, 2970), PrintOutcome::Kind::clamped, 1},
             // No attempt accepted: the paper is refused, nothing measured.
             Case{"bill form refused", BILL, true, std::nullopt, PrintOutcome::Kind::clamped, 0},
             Case{"other form refused", own_bill, true, std::nullopt, PrintOutcome::Kind::clamped, 0},
             Case{"no paper: no comparison", std::nullopt, false, std::nullopt, PrintOutcome::Kind::printed, 2},
         }) {
        FakeSpooler fake;
        fake.printers = {{"P"}};
        FakePrinter& p = fake.printers[0];
        p.default_caps = printable_mm(203.2, 289.6);
        p.caps_by_paper[{1750, 1150}] = printable_mm(170, 110);
        // The substituted paper needs its own entry, as the fake picks the capabilities by the
        // size left in the device mode, not by the size requested.
        p.caps_by_paper[{2100, 2970}] = p.default_caps;
        if (c.refuse_all)
            p.refused_attempts = {1, 2, 3, 4};
        p.substitute = c.substitute;
        RecordingRaster raster;
        const PrintOutcome out = run_print_job(request(c.paper), raster.function());
        EXPECT_EQ(out.kind, c.kind) << c.what;
        EXPECT_EQ(fake.dcs_created, c.dcs) << c.what;
        // Holds for clamped jobs as well as printed ones, so no path may keep a context.
        EXPECT_EQ(fake.dcs_deleted, fake.dcs_created) << c.what;
        // The fake stores a device mode only when create_dc receives one. A job without a paper
        // creates its contexts with null.
        EXPECT_EQ(fake.dc_devmode.has_value(), c.paper && !c.refuse_all) << c.what;
    }
    // A default paper measures what it is.
    FakeSpooler fake;
    fake.printers = {{"P"}};
    RecordingRaster raster;
    const PrintOutcome out = run_print_job(request(std::nullopt), raster.function());
    // The area went through whole pixels: 289.6 mm became 6841 at 600 dpi, which reads back as
    // 289.602, hence the tolerance.
    EXPECT_NEAR(out.width_mm, 203.2, 0.05);
    EXPECT_NEAR(out.height_mm, 289.6, 0.05);
}

TEST(RunPrintJob, FailuresCarryTheLastErrorAndDeleteTheDeviceContext)
{
    struct Case {
        const char* what;
        FakeCall call;
        int from;
        std::uint32_t code;
        long expected;
        std::vector<std::string> calls;
    };
    // A refused bitmap does not cut the job short: the page and the document are still ended, and
    // the context is deleted.
    const std::vector<std::string> whole = measured_then(
        {"create_dc", "start_doc", "start_page", "stretch_dib", "end_page", "end_doc", "delete_dc"});
    // When start_doc fails there is no page or document to end, so only the context is cleaned up.
    const std::vector<std::string> refused = measured_then({"create_dc", "start_doc", "delete_dc"});
    // A code of 0 is kept when the context cannot be made, but becomes 1 once the job is under
    // way. The third case fails from use 2, as use 1 of create_dc is the measure, so the measuring
    // context has already been deleted.
    for (const Case& c : {
             Case{"no device context, code 0 kept", FakeCall::create_dc, 1, 0, 0, {"create_dc"}},
             Case{"no device context", FakeCall::create_dc, 1, 1801, 1801, {"create_dc"}},
             Case{"no device context for the job", FakeCall::create_dc, 2, 1801, 1801, measured_then({"create_dc"})},
             Case{"job refused", FakeCall::start_doc, 1, 1804, 1804, refused},
             Case{"job refused, code 0 becomes 1", FakeCall::start_doc, 1, 0, 1, refused},
             Case{"bitmap refused, job still ended", FakeCall::stretch_dib, 1, 8, 8, whole},
             Case{"bitmap refused, code 0 becomes 1", FakeCall::stretch_dib, 1, 0, 1, whole},
             Case{"job cancelled at its end", FakeCall::end_doc, 1, 7, 7, whole},
             Case{"job cancelled, code 0 becomes 1", FakeCall::end_doc, 1, 0, 1, whole},
         }) {
        FakeSpooler fake;
        fake.printers = {{"P"}};
        fake.last_error_value = 99;  // stale: every failure sets its own
        fake.printers[0].caps_by_paper[{1750, 1150}] = printable_mm(170, 110);
        fake.fail(c.call, c.code, c.from);
        RecordingRaster raster;
        const PrintOutcome out = run_print_job(request(), raster.function());
        EXPECT_EQ(out.kind, PrintOutcome::Kind::failed) << c.what;
        // For a refused bitmap this is the code of stretch_dib, although end_doc succeeds
        // afterwards: the first failure decides the outcome.
        EXPECT_EQ(out.failure.code, c.expected) << c.what;
        EXPECT_EQ(fake.calls, c.calls) << c.what;
    }
}

TEST(RunPrintJob, AJobTheSpoolerHoldsIsPendingNeverPrinted)
{
    for (JobState state : {JobState::paused, JobState::stopped, JobState::gone, JobState::waiting}) {
        FakeSpooler fake;
        fake.printers = {{"P"}};
        fake.printers[0].caps_by_paper[{1750, 1150}] = printable_mm(170, 110);
        // The job's own calls all succeed here; only the state asked for afterwards keeps the
        // outcome from being "printed".
        fake.job_state_value = state;
        RecordingRaster raster;
        const PrintOutcome out = run_print_job(request(), raster.function());
        EXPECT_EQ(out.kind, PrintOutcome::Kind::pending) << static_cast<int>(state);
        EXPECT_EQ(out.state, state);
        // One context for the measure and one for the job; a pending job must not hold on to
        // either.
        EXPECT_EQ(fake.dcs_deleted, 2);
    }
}

// A printer that can no longer be opened (its server gone since the dialog)
// is a failure with that reason, not a paper the driver refused.
TEST(RunPrintJob, AnUnreachablePrinterFailsWithItsReasonNotClamped)
{
    // The failure's words are compared below, so the language is fixed first.
    ScopedLanguage en("en");
    // The bill paper and an ordinary one are both tried, as neither may turn this failure into a
    // clamped paper.
    for (const std::optional<PaperSpec>& paper : {std::optional(BILL), std::optional(PaperSpec{"A4", 210000, 297000})}) {
        FakeSpooler fake;
        fake.printers = {{"P"}};
        fake.fail(FakeCall::open_printer, print_error::server_unreachable);
        RecordingRaster raster;
        const PrintOutcome out = run_print_job(request(paper), raster.function());
        EXPECT_EQ(out.kind, PrintOutcome::Kind::failed) << paper->form_name;
        EXPECT_EQ(out.failure.code, static_cast<long>(print_error::server_unreachable));
        EXPECT_EQ(out.failure.words, "the print server cannot be reached (1722)");
        // The printer fails to open while the device mode is being built, so the job must stop
        // before it makes a context, and not go on with the defaults.
        EXPECT_EQ(fake.dcs_created, 0);
    }
}

TEST(RunPrintJob, ZeroCapabilityFailsWithTheLastErrorOrOne)
{
    // Four capabilities by two error codes. Even positions get -1 and odd ones 0, so negative
    // values count as missing just like zero.
    for (int which = 0; which < 4; ++which) {
        for (std::uint32_t code : {0u, 31u}) {
            FakeSpooler fake;
            fake.printers = {{"P"}};
            FakeCaps caps = printable_mm(170, 110);
            // The pointers lead into the local `caps`, so the change has to be made before it is
            // copied into caps_by_paper.
            int* fields[] = {&caps.horzres, &caps.vertres, &caps.dpi_x, &caps.dpi_y};
            *fields[which] = which % 2 ? 0 : -1;
            fake.printers[0].caps_by_paper[{1750, 1150}] = caps;
            // Set directly and not through fail(), since reading a capability sets no error in the
            // fake. The job reports whatever code is there, 31 as 31 and 0 as 1.
            fake.last_error_value = code;
            RecordingRaster raster;
            const PrintOutcome out = run_print_job(request(), raster.function());
            EXPECT_EQ(out.kind, PrintOutcome::Kind::failed);
            EXPECT_EQ(out.failure.code, code ? 31 : 1);
            // The measuring context is deleted even though its figures cannot be used, and no job
            // follows.
            EXPECT_EQ(fake.calls, MEASURE);
        }
    }
}

TEST(RunPrintJob, RasterErrorLeavesAfterDeletingTheDeviceContext)
{
    FakeSpooler fake;
    fake.printers = {{"P"}};
    fake.printers[0].caps_by_paper[{1750, 1150}] = printable_mm(170, 110);
    const PageRaster broken = [](const std::string&, int) -> RgbImage { throw Error("The bill cannot be rendered."); };
    // The error leaves run_print_job as an exception, not as a failed outcome, so callers must
    // catch it.
    EXPECT_THROW(run_print_job(request(), broken), Error);
    // Rendering falls between the measure and the job, so a bill that cannot be rendered leaves
    // neither an open context nor a started document.
    EXPECT_EQ(fake.calls, MEASURE);
}

// Printers, papers and the bill paper's registration as the seam gives
// them: thousandths of a millimetre are micrometres, and the three codes a
// spooler gives for a form it has already mean "there".
TEST(Win32Printers, PrintersPapersAndRegistration)
{
    // The words for a denied registration are compared below, so the language must be set.
    ScopedLanguage en("en");
    FakeSpooler fake;
    fake.printers = {{"P", {{"A4", 210000, 297000}}}, {"Q"}, {"R"}, {"S"}, {"T"}};
    fake.default_name = "Q";
    PrintPlatform& platform = print_platform();
    EXPECT_EQ(platform.printers(), (std::vector<std::string>{"P", "Q", "R", "S", "T"}));
    EXPECT_EQ(platform.default_printer(), "Q");
    EXPECT_EQ(platform.papers("P"), (std::vector<PaperSpec>{{"A4", mm(210), mm(297)}}));

    // Q, R and S answer the three "already there" codes, T answers another one, and P accepts.
    // This gives the kinds exists, failed and added.
    fake.printers[1].form_refusal = 1835;
    fake.printers[2].form_refusal = 183;
    fake.printers[3].form_refusal = 80;
    fake.printers[4].form_refusal = 5;
    const PaperSpec bill{BILL_FORM_NAME, mm(175), mm(115)};
    EXPECT_EQ(platform.add_paper("P", bill).kind, PaperAdded::Kind::added);
    for (const char* there : {"Q", "R", "S"})
        EXPECT_EQ(platform.add_paper(there, bill).kind, PaperAdded::Kind::exists) << there;
    // A code outside those three stays a failure, with words and number for the user.
    const PaperAdded denied = platform.add_paper("T", bill);
    EXPECT_EQ(denied.kind, PaperAdded::Kind::failed);
    EXPECT_EQ(denied.failure.words, "access denied (5)");
    // P already had A4, so the bill is the second form. The size is asserted first because the
    // next line indexes it.
    ASSERT_EQ(fake.printers[0].forms.size(), 2u);
    EXPECT_EQ(fake.printers[0].forms[1].name, BILL_FORM_NAME);
}

}  // namespace
}  // namespace bank_draft
