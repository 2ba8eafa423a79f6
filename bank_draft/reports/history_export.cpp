/*
 * Writes the print history as CSV, through the field helpers the drafts export also uses. The
 * export function loads the sheets from the register and hands them to the stream writer inside an
 * atomic file write. Each record is built in one string and written at once.
 */
#include "history_export.h"

#include "atomic_file.h"
#include "csv_export.h"

#include <ostream>

namespace bank_draft {

std::size_t write_sheet_history_csv(const std::vector<SheetEntry>& sheets, std::ostream& out)
{
    // The 19 names stand in the order in which the loop below appends its values; a column added
    // or moved here must change there as well.
    static const char* const HEADER[] = {"sheet_id",
                                         "draft_id",
                                         "serial",
                                         "sent_at",
                                         "printer",
                                         "paper_name",
                                         "paper_width_mm",
                                         "paper_height_mm",
                                         "offset_x_mm",
                                         "offset_y_mm",
                                         "calibration_offset_x_mm",
                                         "calibration_offset_y_mm",
                                         "calibration_scale_x",
                                         "calibration_scale_y",
                                         "layout_path",
                                         "layout_hash",
                                         "state",
                                         "outcome_code",
                                         "outcome_reason"};
    std::vector<Value> header;
    for (const char* name : HEADER)
        header.emplace_back(std::string(name));
    write_csv_record(out, header);
    std::string line;
    for (const SheetEntry& e : sheets) {
        const SheetRecord& s = e.sheet;
        // Texts from the printer or the user are guarded: a spreadsheet must
        // not run a printer's name as a formula.
        line = csv_field(std::to_string(e.id)) + ',' + csv_field(std::to_string(s.draft_id)) + ',' +
               csv_text_field(s.serial) + ',' + csv_text_field(e.sent_at) + ',' + csv_text_field(s.printer) + ',' +
               csv_text_field(s.paper_name);
        // Measurements use csv_field, so an offset of -1.5 stays a number; csv_text_field would
        // put an apostrophe before its minus sign.
        for (const double v :
             {s.paper_width_mm, s.paper_height_mm, s.offset_x_mm, s.offset_y_mm, s.calibration_offset_x_mm,
              s.calibration_offset_y_mm, s.calibration_scale_x, s.calibration_scale_y})
            line += ',' + csv_field(value_text(Value{v}));
        // The state's name and the outcome code are written unguarded, while the reason is free
        // text and is guarded.
        line += ',' + csv_text_field(s.layout_path) + ',' + csv_text_field(s.layout_hash) + ',' +
                csv_field(sheet_state_code(e.state)) + ',' + csv_field(std::to_string(e.code)) + ',' +
                csv_text_field(e.reason) + "\r\n";
        out.write(line.data(), static_cast<std::streamsize>(line.size()));
    }
    return sheets.size();
}

std::size_t export_sheet_history_csv(const std::string& db_path, std::optional<std::int64_t> draft_id,
                                     const std::string& path)
{
    // The sheets are read before the file is begun, so a read that throws leaves `path` untouched.
    // The test is for presence, so an id of 0 still selects one draft.
    const std::vector<SheetEntry> sheets = draft_id ? draft_sheets(db_path, *draft_id) : all_sheets(db_path);
    std::size_t n = 0;
    // The count is set by the callback while the file is being written.
    write_file_atomically(path, [&](std::ostream& out) { n = write_sheet_history_csv(sheets, out); });
    return n;
}

}  // namespace bank_draft
