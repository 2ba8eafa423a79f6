/*
 * Prints a bill and turns the outcome into the message box the user sees. A second print is tried
 * only when the first comes back clamped; printed, pending and failed each end the run at once.
 * The temporary file is moved down into report_of_outcomes, which either removes it or hands it on
 * inside the report, while the sheet's id travels back beside the report and is put in at the end.
 */
#include "printing/print_fallback.h"

#include "printing/paper_probe.h"
#include "printing/print_job.h"
#include "translations.h"

#include <cmath>
#include <utility>

namespace bank_draft {

namespace {

// Moving the file into a local ends its life on return, so it is gone before the report reaches
// the caller.
void remove(TempFile& pdf)
{
    TempFile gone(std::move(pdf));
}

PrintReport information(std::string text) { return {PrintReport::Box::information, t("print_choose_title"), std::move(text), {}, 0}; }
PrintReport error(std::string text) { return {PrintReport::Box::error, t("err_title"), std::move(text), {}, 0}; }

PrintReport warning(std::string text) { return {PrintReport::Box::warning, t("print_choose_title"), std::move(text), {}, 0}; }

// A job the spooler holds without printing it: said as such, never as printed.
PrintReport not_printed_yet(const std::string& printer, JobState state) { return warning(pending_text(printer, state)); }

}  // namespace

std::string pending_text(const std::string& printer, JobState state)
{
    // Any state not named here, `printed` included, falls through to the waiting text.
    const char* key = state == JobState::paused    ? "print_pending_paused"
                      : state == JobState::stopped ? "print_pending_stopped"
                      : state == JobState::gone    ? "print_pending_gone"
                                                   : "print_pending_waiting";
    return t(key, {{"printer", printer}});
}

namespace {

PrintReport report_of_outcomes(TempFile pdf, const std::string& printer, const std::optional<PaperSpec>& paper,
                               const PrintFunction& print, std::int64_t& sheet_id)
{
    const PrintOutcome first = print(pdf.path(), printer, paper);
    sheet_id = first.sheet_id;
    if (first.kind == PrintOutcome::Kind::printed) {
        remove(pdf);
        return information(t("print_success_size", {{"printer", printer}, {"w", first.width_mm}, {"h", first.height_mm}}));
    }
    if (first.kind == PrintOutcome::Kind::pending) {
        remove(pdf);
        return not_printed_yet(printer, first.state);
    }
    if (first.kind == PrintOutcome::Kind::failed) {
        PrintReport report = error(t("print_failed", {{"err", first.failure.words}}));
        // The only path that keeps the file: it moves into the report and lives as long as that
        // does.
        report.kept.emplace(std::move(pdf));
        return report;
    }
    // Only a clamped outcome gets this far, so no first sheet was printed and a second try cannot
    // print the bill twice.
    const auto probe = paper_probe(printer);
    const std::optional<int> min_h = probe ? probe->min_h : std::nullopt;
    if (!min_h) {
        remove(pdf);
        return error(t("print_fallback_unsupported"));
    }
    // A smallest height of 120, for example, asks for a sheet of 175 x 120 mm.
    const PaperSpec fallback{"Custom", mm(175), mm(*min_h)};
    const PrintOutcome second = print(pdf.path(), printer, fallback);
    // An id of 0 means no sheet was recorded, and must not wipe out an id from the first try.
    if (second.sheet_id != 0)
        sheet_id = second.sheet_id;
    // Must wait until the second print has read the path; from here the file goes whatever the
    // outcome, a failure included.
    remove(pdf);
    const double h = *min_h;
    if (second.kind == PrintOutcome::Kind::printed)
        return information(t("print_fallback_done", {{"printer", printer}, {"min_h", h}}));
    if (second.kind == PrintOutcome::Kind::pending)
        return not_printed_yet(printer, second.state);
    // A clamped outcome carries no failure words, so the marker stands in for them.
    const std::string err = second.kind == PrintOutcome::Kind::clamped ? PrintOutcome::CLAMPED_MARKER
                                                                        : second.failure.words;
    return error(t("print_fallback_failed", {{"min_h", h}, {"err", err}}));
}

}  // namespace

PrintReport print_pdf_or_fallback(TempFile pdf, const std::string& printer, const std::optional<PaperSpec>& paper,
                                  const PrintFunction& print)
{
    // The report names the sheet last sent, for the user's word on it.
    std::int64_t sheet_id = 0;
    PrintReport report = report_of_outcomes(std::move(pdf), printer, paper, print, sheet_id);
    report.sheet_id = sheet_id;
    return report;
}

PrintReport print_pdf_or_fallback(TempFile pdf, const std::string& printer, const std::optional<PaperSpec>& paper,
                                  const SheetPlacement& at, SheetLog* log, const SheetRecord& sheet)
{
    // `sheet` is captured by reference, which holds because the function is called only before
    // this return completes.
    return print_pdf_or_fallback(
        std::move(pdf), printer, paper,
        [at, log, &sheet](const std::string& path, const std::string& name, const std::optional<PaperSpec>& p) {
            return print_pdf_at(path, name, p, BILL_JOB_NAME, at, log, sheet);
        });
}

}  // namespace bank_draft
