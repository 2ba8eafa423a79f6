// The raster print job to a fake printer at 600 dpi, as print_pdf_at runs it
// for a bill: MuPDF's raster of the composed page and the hand-over to the
// printer (the fake keeps nothing). Composition is done once, outside the
// timing. Targets on a 2-core machine: under 40 ms median,
// under 120 MB peak memory.

#include "printing/print_job.h"
#include "render/bill_composer.h"
#include "render/raster.h"
#include "render/temp_file.h"
#include "settings.h"
#include "store/draft_view.h"
#include "support/fake_print_platform.h"
#include "support/temp_app_dir.h"

#include "process_memory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace bank_draft;

const std::string EXAMPLES = VELMORA_EXAMPLES_DIR;

TempFile composed_bill()
{
    LAYOUT_PATH = EXAMPLES + "/form_layout.json";
    LAYOUT_DIR = EXAMPLES;
    DraftView r;
    r.set("date", std::string("15/01/2024"));
    r.set("due_date", std::string("15/04/2024"));
    r.set("payee_name", std::string("Societe Alpha"));
    r.set("amount", 1234.5);
    r.set("currency", std::string("TND"));
    r.set("bank_name", std::string("Banque du Sud"));
    r.set("account_number", std::string("12345678901234567890"));
    r.set("drawer_name", std::string("Beta SARL"));
    r.set("location", std::string("Sfax"));
    return compose_bill(r, program_bill_layout({LAYOUT_PATH, LAYOUT_DIR}), false);
}

// Resident memory in MB ("VmRSS" or "VmHWM", the peak).
double memory_mb(const std::string& key) { return bench::status_kb(key) / 1024.0; }
using bench::reset_peak;

void BM_PrintPdfAt600(benchmark::State& state)
{
    bank_draft::testing::TempAppDir dir;
    const TempFile pdf = composed_bill();
    bank_draft::testing::FakePrintPlatform fake;
    fake.keep_pixels = false;
    fake.printers_table = {bank_draft::testing::FakePrinter("P")};
    fake.printers_table[0].sheet_by_paper[{1750, 1150}] = bank_draft::testing::printable_mm(168, 104, 600, 600, 3, 5);
    const PaperSpec bill{BILL_FORM_NAME, 175000, 115000};
    const SheetPlacement at = corrected_placement(1.0, 2.0, std::nullopt);
    const double before = memory_mb("VmRSS");
    reset_peak();
    for (auto _ : state) {
        const PrintOutcome out = print_pdf_at(pdf.path(), "P", bill, BILL_JOB_NAME, at);
        if (out.kind != PrintOutcome::Kind::printed)
            state.SkipWithError("not printed");
        fake.jobs.clear();
    }
    state.counters["peak_MB"] = memory_mb("VmHWM");
    state.counters["job_peak_MB"] = memory_mb("VmHWM") - before;
}

// Its parts.
void BM_Rasterise600(benchmark::State& state)
{
    bank_draft::testing::TempAppDir dir;
    const TempFile pdf = composed_bill();
    for (auto _ : state)
        benchmark::DoNotOptimize(render_pdf_page(pdf.path(), 600, 4).pixels.data());
}

double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// First, so that its memory peak is its own.
BENCHMARK(BM_PrintPdfAt600)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ComputeStatistics("min", minimum)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Rasterise600)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
