/*
 * Checks the CSV export of the sheet history at two levels. The first test writes one hand-filled
 * entry to a string stream and compares the whole text. The second records sheets through
 * RegisterSheetLog, exports them to a file and searches that file for the records it should or
 * should not hold.
 */
#include "reports/history_export.h"

#include "app_paths.h"
#include "report_db.h"
#include "support/fixed_clock.h"

#include <gtest/gtest.h>

#include <sstream>

namespace bank_draft::testing {
namespace {

// Texts that came from a printer, a driver or the user are guarded: a
// spreadsheet shows them as text, never runs them; numbers stay numbers.
TEST(SheetHistoryCsv, GuardsTextsAndKeepsNumbers)
{
    // Fields not set below keep their defaults, which the expected record shows as 0.0 for the
    // offsets and 1.0 for both scales.
    SheetEntry e;
    e.id = 3;
    e.sheet.draft_id = 9;
    e.sheet.serial = "BD-9";
    e.sent_at = "01/04/2025 09:03:00";
    e.sheet.printer = "=HYPERLINK(\"x\")";
    e.sheet.paper_name = "";
    e.sheet.paper_width_mm = 175;
    e.sheet.paper_height_mm = 114.5;
    e.sheet.offset_x_mm = -1.25;
    // The comma brings quotes but no apostrophe, while the reason below starts with a plus and
    // gets an apostrophe but no quotes.
    e.sheet.layout_path = "/forms/a,b.json";
    e.sheet.layout_hash = "85944171f73967e8";
    e.state = SheetState::failed;
    e.code = 1281;
    e.reason = "+out of paper";
    std::ostringstream out;
    EXPECT_EQ(write_sheet_history_csv({e}, out), 1u);
    EXPECT_EQ(out.str(),
              "sheet_id,draft_id,serial,sent_at,printer,paper_name,paper_width_mm,paper_height_mm,offset_x_mm,"
              "offset_y_mm,calibration_offset_x_mm,calibration_offset_y_mm,calibration_scale_x,calibration_scale_y,"
              "layout_path,layout_hash,state,outcome_code,outcome_reason\r\n"
              "3,9,BD-9,01/04/2025 09:03:00,\"'=HYPERLINK(\"\"x\"\")\",,175.0,114.5,-1.25,0.0,0.0,0.0,1.0,1.0,"
              "\"/forms/a,b.json\",85944171f73967e8,failed,1281,'+out of paper\r\n");
}

// The sheets as the print job records them, exported from the register:
// one draft's newest first, or every sheet, with what became of each.
using SheetHistoryExportTest = ReportDbTest;

TEST_P(SheetHistoryExportTest, ExportsWhatThePrintJobsRecorded)
{
    // Set before any sheet is logged, because the expected record contains 01/04/2025 09:03:00 as
    // its sent time.
    const auto clock = install_fixed_clock(2025, 4, 1, 9, 3, 0);
    const auto one = add_draft(txt("10/03/2024"), num(100));
    const auto two = add_draft(txt("11/03/2024"), num(200));
    RegisterSheetLog log(DB_PATH);
    SheetRecord sheet;
    sheet.draft_id = one;
    sheet.serial = "BD-1";
    sheet.printer = "=Office";
    sheet.paper_width_mm = 175;
    sheet.paper_height_mm = 114.5;
    const auto first = log.sheet_sent(sheet);
    log.sheet_finished(first, SheetState::failed, 1281, "out of paper");
    // The same record is sent again and gets an id of its own, so one draft has a failed sheet and
    // a printed one.
    const auto second = log.sheet_sent(sheet);
    log.sheet_finished(second, SheetState::printed, 0, "");
    sheet.draft_id = two;
    sheet.serial = "BD-2";
    log.sheet_finished(log.sheet_sent(sheet), SheetState::printed, 0, "");

    const std::string path = dir.file("history.csv");
    EXPECT_EQ(export_sheet_history_csv(DB_PATH, one, path), 2u);
    const std::string text = dir.read("history.csv");
    // The line break before the id and the comma after it tie the match to the start of a record,
    // so id 1 is not found inside 11 or in another column. The header's own line break lets the
    // first record match too.
    const std::size_t newest = text.find("\r\n" + std::to_string(second) + ",");
    const std::size_t oldest = text.find("\r\n" + std::to_string(first) + ",");
    ASSERT_NE(newest, std::string::npos) << text;
    ASSERT_NE(oldest, std::string::npos) << text;
    EXPECT_LT(newest, oldest);
    EXPECT_NE(text.find(",BD-1,01/04/2025 09:03:00,'=Office,,175.0,114.5,"), std::string::npos) << text;
    EXPECT_NE(text.find(",failed,1281,out of paper\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("BD-2"), std::string::npos);

    // Without a draft id both drafts are covered: two sheets of the first and one of the second
    // make 3. The same path is written again, so BD-2, absent a moment ago, must now be found.
    EXPECT_EQ(export_sheet_history_csv(DB_PATH, std::nullopt, path), 3u);
    EXPECT_NE(dir.read("history.csv").find("BD-2"), std::string::npos);
}

VELMORA_REPORTS_ON_BOTH_STORES(SheetHistoryExportTest);

}  // namespace
}  // namespace bank_draft::testing
