// The layout editor while a field is dragged: one move of the pointer, then
// the redraw of the form at the editor's default window size, zoomed to fit
// (and zoomed in), over the example scan with every field of the example
// layout.
// Target: under 8 ms median, so that a drag follows a 120 Hz screen.
//
// Then one edit of a layout of 20,000 fields (a file a program wrote, most
// of its keys placing nothing): an arrow-key nudge, or a new size typed in
// the side panel, until the window has drawn it.
// Target: under 50 ms an edit.

#include "render/layout_document.h"
#include "render/widgets/layout_canvas.h"
#include "render/widgets/layout_editor.h"
#include "settings.h"
#include "store/draft_view.h"
#include "widgets/qt_text.h"
#include "gui_bench_main.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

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
    apply_language("en");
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

constexpr int MANY_FIELDS = 20000;

// The known keys first, then keys of the program that wrote the file, spread
// over the page in rows.
std::string many_fields_layout()
{
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("velmora_bench_layout_" + std::to_string(getpid()) + ".json"))
                                 .string();
    std::ofstream out(path, std::ios::trunc);
    out << "{\"fields\": {";
    const auto& known = layout_field_keys();
    for (int i = 0; i < MANY_FIELDS; ++i) {
        const std::string key = i < static_cast<int>(known.size()) ? known[i] : "extra_" + std::to_string(i);
        out << (i ? ",\n" : "\n") << '"' << key << "\": {\"x_mm\": " << (i % 16) * 10.5
            << ", \"y_mm\": " << 5 + (i / 16) % 110 << ", \"size\": 7, \"bold\": " << (i % 2 ? "true" : "false")
            << "}";
    }
    out << "}}\n";
    return path;
}

void BM_EditOfManyFields(benchmark::State& state)
{
    apply_language("en");
    const std::string path = many_fields_layout();
    LayoutEditor editor(LayoutDocument::from_file(path), qs(path), layout_sample_record());
    std::filesystem::remove(path);
    editor.show();
    QApplication::processEvents();
    LayoutCanvas* canvas = editor.canvas();
    auto* size = editor.findChild<QDoubleSpinBox*>(QStringLiteral("layout_size"));
    editor.select(5);
    canvas->setFocus();
    QApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        if (state.range(0) == 0) {
            QKeyEvent press(QEvent::KeyPress, step % 2 ? Qt::Key_Left : Qt::Key_Down, Qt::NoModifier);
            QApplication::sendEvent(canvas, &press);
        } else {
            size->setValue(step % 2 ? 7.0 : 8.5);
        }
        QApplication::processEvents();  // the window draws what changed
        ++step;
    }
    state.counters["fields"] = static_cast<double>(editor.document().fields().size());
}

// 0: an arrow-key nudge; 1: a size typed in the side panel.
BENCHMARK(BM_EditOfManyFields)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return bench::run_gui_benchmarks(argc, argv); }
