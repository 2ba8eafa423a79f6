// The previews' whole render: the bill with its background rasterised and
// scaled with Lanczos resampling, as the pane (150 dpi to 992 x 651) and the
// draft dialog's window (200 dpi to 1736 x 1140) do.
// Targets on a 2-core machine: pane under 30 ms median, window under 60 ms.

#include "render/bill_composer.h"
#include "render/lanczos_scaler.h"
#include "render/raster.h"
#include "render/preview_geometry.h"
#include "render/temp_file.h"
#include "settings.h"
#include "store/draft_view.h"
#include "support/temp_app_dir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

using namespace bank_draft;

const std::string EXAMPLES = VELMORA_EXAMPLES_DIR;

DraftView record()
{
    DraftView r;
    r.set("date", std::string("15/01/2024"));
    r.set("due_date", std::string("15/04/2024"));
    r.set("payee_name", std::string("Societe Alpha"));
    r.set("amount", 1234.5);
    r.set("currency", std::string("TND"));
    r.set("bank_name", std::string("Banque du Sud"));
    r.set("bank_address", std::string("Avenue Bourguiba"));
    r.set("account_number", std::string("12345678901234567890"));
    r.set("drawer_name", std::string("Beta SARL"));
    r.set("drawer_address", std::string("Zone industrielle"));
    r.set("location", std::string("Sfax"));
    return r;
}

void render(benchmark::State& state, double scale, double dpi)
{
    bank_draft::testing::TempAppDir dir;
    apply_language("fr");
    LAYOUT_PATH = EXAMPLES + "/form_layout.json";
    LAYOUT_DIR = EXAMPLES;
    const DraftView r = record();
    const PixelSize size = preview_size(scale);
    for (auto _ : state) {
        RgbImage image =
            scale_lanczos(render_bill(r, program_bill_layout({LAYOUT_PATH, LAYOUT_DIR}), dpi), size.width, size.height);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}

// The parts of the pane's render, to see where the time goes.
void BM_ComposeWithBackground(benchmark::State& state)
{
    bank_draft::testing::TempAppDir dir;
    LAYOUT_PATH = EXAMPLES + "/form_layout.json";
    LAYOUT_DIR = EXAMPLES;
    const DraftView r = record();
    for (auto _ : state)
        TempFile pdf = compose_bill(r, program_bill_layout({LAYOUT_PATH, LAYOUT_DIR}), true);
}

void BM_RasterisePane(benchmark::State& state)
{
    bank_draft::testing::TempAppDir dir;
    LAYOUT_PATH = EXAMPLES + "/form_layout.json";
    LAYOUT_DIR = EXAMPLES;
    TempFile pdf = compose_bill(record(), program_bill_layout({LAYOUT_PATH, LAYOUT_DIR}), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(render_pdf_page(pdf.path(), PANE_DPI).pixels.data());
}

void BM_ScalePane(benchmark::State& state)
{
    RgbImage src;
    src.width = 1034;
    src.height = 680;
    src.stride = 3 * src.width;
    src.pixels.assign(static_cast<std::size_t>(src.stride) * src.height, 200);
    for (auto _ : state)
        benchmark::DoNotOptimize(scale_lanczos(src, 992, 651).pixels.data());
}

// Composition without background: every text in windows-1252 (arg 0), or
// names in other scripts shaped and embedded (arg 1). Counts the file's bytes.
void BM_ComposeScripts(benchmark::State& state)
{
    bank_draft::testing::TempAppDir dir;
    LAYOUT_PATH = EXAMPLES + "/form_layout.json";
    LAYOUT_DIR = EXAMPLES;
    DraftView r = record();
    if (state.range(0) == 1) {
        r.set("payee_name", std::string("\u0645\u0624\u0633\u0633\u0629 \u0623\u062D\u0645\u062F"));
        r.set("drawer_name", std::string("\u738B\u5C0F\u660E Nguy\u1EC5n"));
        r.set("bank_name", std::string("\u0E2A\u0E21\u0E0A\u0E32\u0E22 \u0930\u093E\u092E \U0001F44D\U0001F3FD"));
        r.set("location", std::string("\u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD"));
    }
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        TempFile pdf = compose_bill(r, program_bill_layout({LAYOUT_PATH, LAYOUT_DIR}), false);
        bytes = std::filesystem::file_size(pdf.path());
    }
    state.counters["pdf_bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_ComposeWithBackground)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeScripts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RasterisePane)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScalePane)->Unit(benchmark::kMillisecond);

void BM_PaneRender(benchmark::State& state) { render(state, PANE_SCALE, PANE_DPI); }
void BM_WindowRender(benchmark::State& state) { render(state, WINDOW_SCALE, WINDOW_DPI); }

// The minimum shows what a quiet machine gives when other work shares the cores.
double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

BENCHMARK(BM_PaneRender)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ComputeStatistics("min", minimum)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_WindowRender)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ComputeStatistics("min", minimum)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
