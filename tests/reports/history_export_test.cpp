#include "reports/history_export.h"

#include <gtest/gtest.h>

#include <sstream>

namespace bank_draft {
namespace {

// Texts that came from a printer, a driver or the user are guarded: a
// spreadsheet shows them as text, never runs them; numbers stay numbers.
TEST(SheetHistoryCsv, GuardsTextsAndKeepsNumbers)
{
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

}  // namespace
}  // namespace bank_draft
