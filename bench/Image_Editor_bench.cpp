// What a user feels while painting on a large picture: a 1,000-point stroke of the largest paint
// brush over a 4096 x 4096 picture, each move from the editor's input through the redraw of the
// picture from the stroke's snapshot and overlay. Counters: the time of a move at the median and
// at the 99th percentile, the time of the press (which keeps the undo state), and the pixels one
// move asks the view to repaint.
#include "imaging/Image_Editor.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

QGuiApplication& Application() {
  static int argc = 1;
  static char name[] = "vorzel_bench";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QGuiApplication> application = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
  }();
  return *application;
}

constexpr std::int32_t kSide = 4096;
constexpr int kMoves = 1000;

void BM_PaintStroke4096(benchmark::State& state) {
  Application();
  imaging::CImageEditor editor;
  editor.Begin(imaging::TBitmap32(kSide, kSide, 0xFF808890u), QStringLiteral("bench"), true, false,
               false, true);
  editor.SetViewSize(kSide, kSide);
  editor.SelectTool(imaging::kToolPaint);
  editor.DrawSize = 5;
  editor.SetAlpha(160);
  std::vector<double> moves;
  double press = 0;
  double repainted = 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    moves.clear();
    repainted = 0;
    const auto pressStart = Clock::now();
    editor.MouseDown(0, 0, 100, 2000);
    press = std::chrono::duration<double, std::micro>(Clock::now() - pressStart).count();
    editor.TakeChanges();
    for (int i = 1; i <= kMoves; ++i) {
      // A wavy stroke across the picture, a few pixels per move as a hand draws.
      const auto x = static_cast<std::int32_t>(100 + i * 3.8);
      const auto y = static_cast<std::int32_t>(2000 + 600 * std::sin(i / 60.0));
      const auto start = Clock::now();
      editor.MouseMove(1, 0, x, y);
      moves.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
      const imaging::TRect32 r = editor.TakeChanges().picture;
      if (r.Right >= r.Left) {
        repainted += static_cast<double>(r.Right - r.Left + 1) * (r.Bottom - r.Top + 1);
      }
    }
    editor.MouseUp(0, 0, 100 + kMoves * 4, 2000);
    state.PauseTiming();
    editor.Undo();
    editor.TakeChanges();
    state.ResumeTiming();
  }
  std::sort(moves.begin(), moves.end());
  state.counters["move_p50_us"] = moves[moves.size() / 2];
  state.counters["move_p99_us"] = moves[moves.size() * 99 / 100];
  state.counters["press_us"] = press;
  state.counters["pixels_per_move"] = repainted / kMoves;
}
BENCHMARK(BM_PaintStroke4096)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
