// The Windows backend's own paths, run under wine against the CUPS lab's
// queues. Only what wine really does is asserted: it lists the CUPS queues,
// answers device-mode size and default queries, makes device contexts and
// prints to a file; it neither keeps custom papers nor registers forms.

#include "printing/print_job.h"
#include "printing/print_platform.h"
#include "printing/win32/devmode.h"
#include "printing/win32/device_job.h"
#include "printing/win32/spooler.h"
#include "printing/win32/spooler_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace bank_draft {
namespace {

// The names are looked up one by one, so extra queues and their order do not matter here.
TEST(Win32Backend, ListsTheSpoolersPrintersAndDefault)
{
    const std::vector<std::string> printers = enum_printers();
    for (const char* name : {"LabA", "LabB", "LabC"})
        EXPECT_NE(std::find(printers.begin(), printers.end(), name), printers.end()) << name;
    EXPECT_EQ(default_printer(), "LabA");
}

// The same through the seam: names, papers in micrometres, and the sheet a
// printer keeps, measured by a device context.
TEST(Win32Backend, TheSeamSpeaksOfTheSameQueues)
{
    PrintPlatform& printers = print_platform();
    // Whole lists are compared, so the seam may neither filter nor reorder the names.
    EXPECT_EQ(printers.printers(), enum_printers());
    EXPECT_EQ(printers.default_printer(), "LabA");
    const std::vector<PaperSpec> papers = printers.papers("LabA");
    EXPECT_NE(std::find(papers.begin(), papers.end(), PaperSpec{"A4", 210000, 297000}), papers.end());
    const SheetFound found = printers.sheet_for("LabA", std::nullopt);
    ASSERT_TRUE(found.sheet);
    // Only bounds are checked, since the exact figures belong to the driver: a positive resolution
    // and width, and a right edge that stays on the sheet.
    EXPECT_GT(found.sheet->dpi_x, 0);
    EXPECT_GT(found.sheet->printable_width().um, 0);
    EXPECT_LE(found.sheet->right, found.sheet->width);
    const SheetFound none = printers.sheet_for("No such printer", std::nullopt);
    EXPECT_FALSE(none.sheet);
    EXPECT_TRUE(none.failure);
}

TEST(Win32Backend, FormsComeThroughTheTwoCallQuery)
{
    const std::vector<FormRecord> forms = enum_forms("LabA");
    EXPECT_NE(std::find(forms.begin(), forms.end(), FormRecord{"A4", 210000, 297000}), forms.end());
    // A printer that cannot be opened gives an empty list, not an exception.
    EXPECT_TRUE(enum_forms("No such printer").empty());
}

TEST(Win32Backend, UnknownPrinterFailsWithACode)
{
    SpoolerApi& p = spooler_api();
    PrinterHandle h = nullptr;
    EXPECT_FALSE(p.open_printer("No such printer", PrinterAccess::use, h));
    // Read straight after the failing call, before another call can replace the code.
    EXPECT_NE(p.last_error(), 0u);
    EXPECT_EQ(p.create_dc("No such printer", nullptr), nullptr);
    EXPECT_EQ(build_devmode("No such printer", PaperSpec{BILL_FORM_NAME, 175000, 115000}), std::nullopt);
}

TEST(Win32Backend, DeviceModeIsTheDriversWholeBuffer)
{
    SpoolerApi& p = spooler_api();
    PrinterHandle h = nullptr;
    ASSERT_TRUE(p.open_printer("LabA", PrinterAccess::none, h));
    // Mode 0 with null buffers asks only for the size, public part and driver's bytes together.
    const long size = p.document_properties(h, "LabA", nullptr, nullptr, 0);
    p.close_printer(h);
    ASSERT_GE(size, static_cast<long>(devmode::PUBLIC_SIZE));

    const auto dm = build_devmode("LabA", PaperSpec{BILL_FORM_NAME, 175000, 115000});
    ASSERT_TRUE(dm);
    EXPECT_EQ(dm->size(), static_cast<std::size_t>(size));
    EXPECT_EQ(devmode::get_u16(dm->data(), devmode::SIZE), devmode::PUBLIC_SIZE);
    // The two sizes written inside the buffer must add up to its length; otherwise the driver's
    // private bytes were cut or miscounted.
    EXPECT_EQ(devmode::PUBLIC_SIZE + devmode::get_u16(dm->data(), devmode::DRIVER_EXTRA), dm->size());
}

TEST(Win32Backend, PrintsOneBitmapToAFile)
{
    SpoolerApi& p = spooler_api();
    const auto dm = build_devmode("LabA", PaperSpec{BILL_FORM_NAME, 175000, 115000});
    // Without a device mode the context is made with the printer's own defaults, so this test does
    // not depend on the paper being accepted.
    DeviceHandle dc = p.create_dc("LabA", dm ? dm->data() : nullptr);
    ASSERT_NE(dc, nullptr);
    for (int cap : {HORZRES, VERTRES, LOGPIXELSX, LOGPIXELSY})
        EXPECT_GT(p.device_caps(dc, cap), 0) << cap;

    const std::string out = "velmora_print_to_file.ps";
    // A file left by an earlier run could otherwise satisfy the check at the end.
    std::remove(out.c_str());
    ASSERT_GT(p.start_doc(dc, BILL_JOB_NAME, out), 0);
    p.start_page(dc);
    RgbImage img;
    img.width = 5;  // rows of 15 bytes and 1 byte of filler
    img.height = 3;
    img.stride = 15;
    img.pixels.assign(45, 0);
    const DibImage dib = pack_dib(img);
    // The 5 x 3 pixel image is stretched to 50 x 30 device pixels at (10, 10). GDI answers the
    // number of lines copied, so anything above 0 is success.
    EXPECT_GT(p.stretch_dib(dc, {10, 10, 50, 30, 5, 3}, dib.bits.data(), dib.header), 0);
    p.end_page(dc);
    EXPECT_GT(p.end_doc(dc), 0);
    p.delete_dc(dc);

    std::ifstream file(out, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Read only after end_doc has closed the job. The marker is how a PostScript file begins, so
    // it shows that the output came through the printer driver.
    EXPECT_EQ(text.substr(0, 4), "%!PS");
    std::remove(out.c_str());
}

}  // namespace
}  // namespace bank_draft
