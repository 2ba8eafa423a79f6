#pragma once

#include "printing/calibration.h"
#include "printing/print_platform.h"
#include "render/temp_file.h"
#include "store/sheet_log.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace bank_draft {

struct PrintOutcome;

// What the print command tells the user once the job has run.
struct PrintReport {
    enum class Box { information, warning, error };
    Box box = Box::error;
    std::string title;
    std::string text;
    // A failed job's file, removed only after its message has been shown.
    std::optional<TempFile> kept;
    // The log's id of the sheet the job sent; 0: none, or no log kept.
    std::int64_t sheet_id = 0;
};

// Why a job the spooler took has not printed, in the user's words.
std::string pending_text(const std::string& printer, JobState state);

using PrintFunction = std::function<PrintOutcome(const std::string& pdf_path, const std::string& printer,
                                                 const std::optional<PaperSpec>& paper)>;

// Prints the bill PDF on `paper`; when the driver did not keep that paper,
// prints it once more on 175 mm by the smallest height the printer honours,
// content at the top. Takes the file and removes it before returning, except
// after a failed first job (see PrintReport::kept).
PrintReport print_pdf_or_fallback(TempFile pdf, const std::string& printer, const std::optional<PaperSpec>& paper,
                                  const PrintFunction& print);

// The same through print_pdf_at and paper_probe, the bill placed at `at`
// on both sheets; each sheet that goes out is recorded in `log`, if given.
PrintReport print_pdf_or_fallback(TempFile pdf, const std::string& printer, const std::optional<PaperSpec>& paper,
                                  const SheetPlacement& at, SheetLog* log = nullptr, const SheetRecord& sheet = {});

}  // namespace bank_draft
