#include "editors/Path_Editor.h"

#include "model/Project.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace {

constexpr int kPoints = 10000;

// A project holding one smooth closed path of 10,000 points on a wobbly circle 2,000 pixels
// across: its curve is far longer than the drawn steps allow, so the redraw works at the cap.
struct PathProject {
  model::CProject project;
  int index = project.paths.Add();

  PathProject() {
    auto& path = *project.paths.GetAs<model::CPath>(index);
    path.SetPrecision(4);
    for (int i = 0; i < kPoints; ++i) {
      const double a = i * 2 * std::numbers::pi / kPoints;
      const double r = 1000 + (i % 2) * 40;
      path.AddPoint(1000 + r * std::cos(a), 1000 + r * std::sin(a), 100);
    }
    path.SetKind(model::CPath::kSmooth);
  }
};

// One redraw of the view: white, the grid, the curve and every visible control point, with the
// view centred on the path.
void BM_PathRedraw1080p(benchmark::State& state) {
  PathProject fixture;
  editors::CPathEditor editor(fixture.project, fixture.index, QSize(1920, 1080));
  editor.CenterView();
  editor.Select(0);
  QImage picture;
  for (auto _ : state) {
    editor.Draw(picture);
    benchmark::DoNotOptimize(picture.constBits());
  }
  state.counters["polyline"] = static_cast<double>(
      fixture.project.paths.GetAs<model::CPath>(fixture.index)->IntPoints().size());
  state.counters["steps"] =
      static_cast<double>(editors::CPathEditor::CurvePositions(
                              *fixture.project.paths.GetAs<model::CPath>(fixture.index))
                              .size());
}
BENCHMARK(BM_PathRedraw1080p)->Unit(benchmark::kMillisecond);

}  // namespace
