/*
 * Prints a list of bills one at a time and keeps the results and the log in step with what the
 * printer reports. For each bill, run() settles the paper, composes the file, logs the sheet as
 * sent, prints it, then logs how it ended unless it is still pending. The paper decision lives in
 * the object, so a later run() on the same PrintRun reuses the fallback already found. judge()
 * comes last, because it needs the sheet ids that run() filled in.
 */
#include "printing/print_run.h"

#include "errors.h"
#include "printing/paper_probe.h"
#include "printing/print_fallback.h"
#include "translations.h"

#include <cstdio>
#include <fstream>
#include <utility>

namespace bank_draft {

namespace {

bool cancelled(const RunHooks& hooks) { return hooks.cancel && hooks.cancel->load(); }

}  // namespace

// The placement is computed from setup_, not from the moved-from argument; this works because
// setup_ is declared before at_ and so is initialised first.
PrintRun::PrintRun(RunSetup setup, SheetLog& log)
    : setup_(std::move(setup)), log_(log),
      at_(corrected_placement(setup_.offset_x_mm, setup_.offset_y_mm, setup_.calibration))
{
    at_.page = setup_.page;
}

// Returns a reason only when no usable paper is known. An unreachable printer gives none and
// leaves settled_ false, so the job still goes out on the paper asked for.
std::optional<std::string> PrintRun::settle_paper()
{
    if (settled_)
        return std::nullopt;
    const SheetFound found = print_platform().sheet_for(setup_.printer, setup_.paper);
    // Out of reach: the job tells why, and the next sheet asks again.
    if (found.failure)
        return std::nullopt;
    settled_ = true;
    // With no paper asked for, whatever sheet the printer reports is accepted; otherwise it must
    // also pass paper_kept.
    if (found.sheet && (!setup_.paper || paper_kept(*found.sheet, *setup_.paper)))
        return std::nullopt;
    // Decided once: every bill of the run comes out alike.
    const auto probe = paper_probe(setup_.printer);
    if (!probe || !probe->min_h) {
        // Undoes the early mark, so that a later run() on this object asks the printer again
        // instead of going ahead without a fallback.
        settled_ = false;
        return t("print_fallback_unsupported");
    }
    fallback_height_ = *probe->min_h;
    // A probed minimum height of 90, for example, gives a sheet 175 mm wide and 90 mm high, which
    // paper() then returns in place of the one in setup_.
    fallback_ = PaperSpec{"Custom", mm(175), mm(*probe->min_h)};
    return std::nullopt;
}

SheetRecord PrintRun::record_of(const RunBill& bill, const ComposedBill& composed) const
{
    SheetRecord r;
    r.draft_id = bill.draft_id;
    r.serial = bill.serial;
    r.printer = setup_.printer;
    // Takes the paper in force now, fallback included. With the printer's default paper there is
    // none, and the record's paper fields keep their initial values.
    if (const std::optional<PaperSpec> p = paper()) {
        r.paper_name = p->form_name;
        r.paper_width_mm = p->width.mm();
        r.paper_height_mm = p->height.mm();
    }
    r.offset_x_mm = setup_.offset_x_mm;
    r.offset_y_mm = setup_.offset_y_mm;
    if (setup_.calibration) {
        r.calibration_offset_x_mm = setup_.calibration->offset_x_mm;
        r.calibration_offset_y_mm = setup_.calibration->offset_y_mm;
        r.calibration_scale_x = setup_.calibration->scale_x;
        r.calibration_scale_y = setup_.calibration->scale_y;
    }
    r.layout_path = composed.layout_path;
    r.layout_hash = composed.layout_hash;
    return r;
}

RunResult PrintRun::run(const std::vector<RunBill>& bills, const RunHooks& hooks)
{
    RunResult result;
    result.sheets.reserve(bills.size());
    // Every bill gets its entry up front as not_printed, so leaving the loop early needs no
    // clean-up, and references into the vector stay valid because it no longer grows.
    for (const RunBill& bill : bills)
        result.sheets.push_back({bill, SheetOutcome::Kind::not_printed, 0, {}, 0, 0, 0});
    const auto print = [&](const std::string& path, const std::optional<PaperSpec>& paper) {
        if (hooks.print)
            return hooks.print(path, paper);
        return print_pdf_at(path, setup_.printer, paper, setup_.job_name, at_);
    };
    const std::size_t total = bills.size();
    for (std::size_t i = 0; i < total; ++i) {
        if (cancelled(hooks)) {
            result.cancelled = true;
            break;
        }
        SheetOutcome& sheet = result.sheets[i];
        if (hooks.on_sheet)
            hooks.on_sheet(i, total, sheet.bill);
        if (const auto cannot = settle_paper()) {
            // No paper this printer takes: no later bill would print either.
            sheet.kind = SheetOutcome::Kind::failed;
            sheet.reason = *cannot;
            break;
        }
        std::optional<ComposedBill> composed;
        try {
            // compose has no default and must be set. Only an Error is caught here; another
            // exception leaves run() altogether.
            composed.emplace(hooks.compose(sheet.bill));
        } catch (const Error& e) {
            sheet.kind = SheetOutcome::Kind::failed;
            sheet.reason = e.what();
            continue;
        }
        bool stop = false;
        for (;;) {
            const std::optional<PaperSpec> on = paper();
            // Each attempt is logged as a new sheet, so a retry replaces sheet_id with the latest
            // one while the earlier record stays in the log.
            sheet.sheet_id = log_.sheet_sent(record_of(sheet.bill, *composed));
            const PrintOutcome out = print(composed->pdf.path(), on);
            // Clears what a failed earlier attempt left, so that a retry that prints carries no
            // old code or reason.
            sheet.code = 0;
            sheet.reason.clear();
            if (out.kind == PrintOutcome::Kind::printed) {
                sheet.kind = SheetOutcome::Kind::printed;
                sheet.width_mm = out.width_mm;
                sheet.height_mm = out.height_mm;
                log_.sheet_finished(sheet.sheet_id, SheetState::printed, 0, {});
                break;
            }
            if (out.kind == PrintOutcome::Kind::pending) {
                // The spooler holds it: it may still come out, so the sheet
                // stays sent.
                sheet.kind = SheetOutcome::Kind::pending;
                sheet.reason = pending_text(setup_.printer, out.state);
            } else {
                sheet.kind = SheetOutcome::Kind::failed;
                sheet.code = out.kind == PrintOutcome::Kind::failed ? out.failure.code : 0;
                // An outcome that is neither printed, pending nor failed has no failure details:
                // it is recorded as failed with code 0 and the marker as its reason.
                sheet.reason = out.kind == PrintOutcome::Kind::failed ? out.failure.words : PrintOutcome::CLAMPED_MARKER;
                log_.sheet_finished(sheet.sheet_id, SheetState::failed, static_cast<int>(sheet.code), sheet.reason);
            }
            const RunChoice choice = hooks.on_error ? hooks.on_error(sheet, i, total) : RunChoice::stop;
            // A retry reuses the composed file and the settled paper. Once the run is cancelled a
            // retry is not honoured, and the sheet keeps its last outcome.
            if (choice == RunChoice::retry && !cancelled(hooks))
                continue;
            stop = choice == RunChoice::stop;
            break;
        }
        if (stop)
            break;
    }
    result.fallback_height_mm = fallback_height_;
    return result;
}

// Sheets that failed, are pending or were never sent are passed over, so the whole result of run()
// can be handed in.
void PrintRun::judge(const std::vector<SheetOutcome>& sheets, SheetState state)
{
    for (const SheetOutcome& s : sheets)
        if (s.kind == SheetOutcome::Kind::printed && s.sheet_id != 0)
            log_.sheet_judged(s.sheet_id, state);
}

}  // namespace bank_draft
