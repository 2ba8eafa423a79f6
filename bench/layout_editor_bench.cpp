// The layout editor while a field is dragged: one move of the pointer, then
// the redraw of the form at the editor's default window size, zoomed to fit
// (and zoomed in), over the example scan with every field of the example
// layout.
// Target: under 8 ms median, so that a drag follows a 120 Hz screen.

#include "render/layout_document.h"
#include "render/widgets/layout_canvas.h"
#include "render/widgets/layout_editor.h"
#include "settings.h"
#include "store/draft_view.h"
#include "widgets/qt_text.h"
#include "gui_bench_main.h"

#include <QApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace bank_draft;

// Absolute from the build: __FILE__ is relative under Ninja.
const std::string EXAMPLES = VELMORA_EXAMPLES_DIR;

void send(QWidget* w, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void BM_RedrawWhileDragging(benchmark::State& state)
{
    LANG = "en";
    const std::string path = EXAMPLES + "/form_layout.json";
    LayoutEditor editor(LayoutDocument::from_file(path), qs(path), layout_sample_record());
    editor.show();
    QApplication::processEvents();
    LayoutCanvas* canvas = editor.canvas();
    if (state.range(0) > 0)
        canvas->set_zoom(static_cast<double>(state.range(0)));  // pixels per millimetre
    canvas->repaint();  // the scan scaled to the zoom once, as on the first paint
    const QPointF grip = canvas->text_box(0).center();
    send(canvas, QEvent::MouseButtonPress, grip, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        send(canvas, QEvent::MouseMove, grip + QPointF(step % 40, step % 25), Qt::LeftButton);
        canvas->repaint();
        ++step;
    }
    send(canvas, QEvent::MouseButtonRelease, grip, Qt::NoButton);
    state.counters["canvas_px"] = canvas->width() * canvas->height();
}

// 0: fitted to the window; 8 px/mm: a 1400 x 920 form, zoomed in.
BENCHMARK(BM_RedrawWhileDragging)->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return bench::run_gui_benchmarks(argc, argv); }
