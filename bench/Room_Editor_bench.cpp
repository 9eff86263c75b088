// The room editor's repaint, hit test and drag step on crowded and huge rooms, beside the room's
// own drawing and hit test and a bare QPainter blit of the same pictures.

#include "behaviour/Behaviour_Records.h"
#include "behaviour/Object_Class.h"
#include "editors/Room_Editor.h"
#include "imaging/Bitmap32_Class.h"
#include "model/Background_Class.h"
#include "model/Sprite_Class.h"
#include "platform/Platform_Preferences.h"

#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kDepths = 8;
constexpr QSize kView(1920, 1080);

// A linear congruential step: unsigned arithmetic wraps modulo 2^32, and the low eight bits, whose
// period is shortest, are dropped. For example, seed 17 becomes 1042201148, and the function
// returns 1042201148 >> 8 = 4071098. A fixed seed gives the same room on every run.
std::uint32_t Next(std::uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed >> 8;
}

// A project with eight objects at eight depths, each with a 32 x 32 sprite, a 256 x 256 tile set,
// and one room of `instances` instances and `tiles` tiles spread over `size` x `size`.
struct BenchProject {
  // The members are destroyed in reverse order, so the editor goes first, before the project and
  // the preferences it was built from.
  platform::Preferences prefs;
  std::unique_ptr<model::CProject> project;
  std::unique_ptr<editors::CRoomEditor> editor;

  BenchProject(int instances, int tiles, int size) {
    behaviour::RegisterRecordClasses();
    project = std::make_unique<model::CProject>();
    for (int d = 0; d < kDepths; ++d) {
      const int sprite = project->sprites.Add();
      imaging::TBitmap32 picture(32, 32, imaging::kTransparent32);
      for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
          // Points closer than sqrt(240), about 15.5 pixels, to (16,16) form a filled disc; the
          // corners stay transparent. The red channel 30 * d reaches at most 210 at d = 7, so it
          // fits a byte.
          if ((x - 16) * (x - 16) + (y - 16) * (y - 16) < 240) {
            picture.SetPixel(x, y,
                             imaging::MakeColor32(static_cast<std::uint8_t>(30 * d), 90, 200, 255));
          }
        }
      }
      project->sprites.GetAs<model::CSprite>(sprite)->AddBitmap(picture);
      const int object = project->objects.Add();
      project->objects.GetAs<behaviour::CObject>(object)->o_spriteindex = sprite;
      // Object depths are 0, 10, …, 70.
      project->objects.GetAs<behaviour::CObject>(object)->o_depth = d * 10;
    }
    const int set = project->backgrounds.Add();
    project->backgrounds.GetAs<model::CBackground>(set)->i_bitmap =
        imaging::TBitmap32(256, 256, imaging::MakeColor32(60, 140, 60, 255));
    project->rooms.Add();
    auto& room = *project->rooms.GetAs<model::CRoom>(0);
    room.r_width = size;
    room.r_height = size;
    // One lookup serves every room.Add call below.
    const model::CProjectRoomLookup lookup(*project);
    std::uint32_t seed = 17;
    for (int i = 0; i < instances; ++i) {
      // Coordinates are taken modulo the room's side, so every instance starts inside the room.
      // The third argument is a value from 0 to 7.
      room.Add(static_cast<int>(Next(seed) % static_cast<std::uint32_t>(size)),
               static_cast<int>(Next(seed) % static_cast<std::uint32_t>(size)),
               static_cast<int>(Next(seed) % kDepths), project->lastInstanceId, lookup);
    }
    for (int i = 0; i < tiles; ++i) {
      model::RTile tile;
      tile.x = static_cast<int>(Next(seed) % static_cast<std::uint32_t>(size));
      tile.y = static_cast<int>(Next(seed) % static_cast<std::uint32_t>(size));
      tile.index = set;
      // xo is 0 to 224 in steps of 16, so a 16-wide tile never reads past the 256-wide set.
      tile.xo = static_cast<int>(Next(seed) % 15) * 16;
      tile.w = 16;
      tile.h = 16;
      // Tile depths are 5, 15, …, 75, each lying between two object depths.
      tile.depth = static_cast<int>(Next(seed) % kDepths) * 10 + 5;
      room.AddTile(tile, project->lastTileId);
    }
    // The grid is on, so every editor repaint also draws it.
    prefs.RoomGridOnOffDefault = true;
    editor = std::make_unique<editors::CRoomEditor>(*project, 0, prefs);
    editor->SetViewSize(kView);
  }

  model::CRoom& Room() const { return *project->rooms.GetAs<model::CRoom>(0); }
};

// 10,000 instances and 10,000 tiles over a room three views wide and high.
BenchProject& Crowded() {
  // The side is 3 * 1920 = 5760.
  static BenchProject made(10000, 10000, 3 * kView.width());
  return made;
}

BenchProject& Huge() {
  static BenchProject made(100000, 0, 20000);
  return made;
}

BenchProject& Sparse() {
  // Few instances spread over a vast square, for BM_RoomIndexBuild's "cells" counter.
  static BenchProject made(1000, 0, 999999);
  return made;
}

void ZoomTo(editors::CRoomEditor& editor, int percent) {
  // Any percent other than 50 leaves the zoom at its reset value.
  editor.Run(editors::ERoomCommand::ZoomReset);
  if (percent == 50) {
    // 1 / 1.25^3 = 0.512: the wheel's nearest step to a half.
    for (int i = 0; i < 3; ++i) {
      editor.ZoomAround(QPoint(0, 0), false);
    }
  }
}

void BM_RoomEditorRepaint(benchmark::State& state) {
  BenchProject& bench = Crowded();
  ZoomTo(*bench.editor, static_cast<int>(state.range(0)));
  // The offset keeps the 1920 x 1080 view inside the 5760-wide room, away from its edges.
  bench.editor->SetOffset(QPoint(1000, 600));
  QImage view;
  for (auto _ : state) {
    bench.editor->Draw(view);
    benchmark::DoNotOptimize(view.constBits());
  }
  // The label reports the zoom actually reached, 0.512 rather than 0.5 for argument 50.
  state.SetLabel(QStringLiteral("zoom %1").arg(bench.editor->Zoom()).toStdString());
}
BENCHMARK(BM_RoomEditorRepaint)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond);

// The room's own drawing of the same view: every element, no index.
void BM_RoomDrawSameView(benchmark::State& state) {
  BenchProject& bench = Crowded();
  ZoomTo(*bench.editor, static_cast<int>(state.range(0)));
  bench.editor->SetOffset(QPoint(1000, 600));
  const model::CProjectRoomLookup lookup(*bench.project);
  const model::RRoomDrawContext context{
      lookup, bench.project->sprites, bench.project->backgrounds, true, {}};
  const QImage backdrop = imaging::TransparencyBackdropImage(kView.width(), kView.height())
                              .convertToFormat(QImage::Format_ARGB32);
  for (auto _ : state) {
    // The backdrop is made once outside the loop; the copy inside it gives each draw the same
    // start, and the copy's time is counted.
    QImage view = backdrop.copy();
    bench.Room().Draw(view, bench.editor->Offset().x(), bench.editor->Offset().y(),
                      bench.editor->Zoom(), context);
    benchmark::DoNotOptimize(view.constBits());
  }
}
BENCHMARK(BM_RoomDrawSameView)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond);

// The floor: QPainter blitting the pictures the view shows, premultiplied, at their places.
void BM_BareBlitSameView(benchmark::State& state) {
  BenchProject& bench = Crowded();
  ZoomTo(*bench.editor, static_cast<int>(state.range(0)));
  bench.editor->SetOffset(QPoint(1000, 600));
  const float zoom = bench.editor->Zoom();
  const QPoint offset = bench.editor->Offset();
  const editors::CRoomIndex& index = bench.editor->Index();
  // The screen rectangle is turned into room coordinates by dividing by the zoom; + 1 covers the
  // fraction cut off at the right and bottom. At zoom 0.512 with offset x 1000, the query runs
  // from 1953 to 5704.
  const std::vector<int> shown =
      index.Query(static_cast<int>(offset.x() / zoom), static_cast<int>(offset.y() / zoom),
                  static_cast<int>((offset.x() + kView.width()) / zoom) + 1,
                  static_cast<int>((offset.y() + kView.height()) / zoom) + 1);
  // Every element is drawn with this one sprite picture, whatever it stands for.
  const QImage sprite =
      bench.project->sprites.GetAs<model::CSprite>(0)->i_bitmap[0].CreateBitmap().convertToFormat(
          QImage::Format_ARGB32_Premultiplied);
  QImage view(kView, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    view.fill(Qt::black);
    QPainter painter(&view);
    for (const int at : shown) {
      const editors::CRoomIndex::RElement& e = index.Elements()[static_cast<std::size_t>(at)];
      // Each element's room rectangle is scaled by the zoom and shifted by the offset, the inverse
      // of the query above.
      painter.drawImage(QRectF(e.left * zoom - offset.x(), e.top * zoom - offset.y(),
                               (e.right - e.left) * zoom, (e.bottom - e.top) * zoom),
                        sprite);
    }
    // The painter is ended before the pixels are read.
    painter.end();
    benchmark::DoNotOptimize(view.constBits());
  }
  state.counters["pictures"] = static_cast<double>(shown.size());
}
BENCHMARK(BM_BareBlitSameView)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_RoomIndexBuild(benchmark::State& state) {
  // Argument 0 selects Huge, argument 1 selects Sparse.
  BenchProject& bench = state.range(0) == 0 ? Huge() : Sparse();
  const model::CProjectRoomLookup lookup(*bench.project);
  std::size_t cells = 0;
  for (auto _ : state) {
    // The index is built anew each iteration; "cells" records the last one.
    const editors::CRoomIndex index(bench.Room(), lookup);
    cells = index.CellCount();
    benchmark::DoNotOptimize(cells);
  }
  state.counters["cells"] = static_cast<double>(cells);
  state.SetLabel(state.range(0) == 0 ? "100,000 instances in 20000 x 20000"
                                     : "1,000 instances in 999999 x 999999");
}
BENCHMARK(BM_RoomIndexBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TopInstanceByIndex(benchmark::State& state) {
  BenchProject& bench = Huge();
  const editors::CRoomIndex& index = bench.editor->Index();
  std::uint32_t seed = 3;
  for (auto _ : state) {
    // Seed 3 matches BM_TopInstanceByRoom, so both benchmarks probe the same sequence of points.
    benchmark::DoNotOptimize(index.TopInstanceAt(Next(seed) % 20000, Next(seed) % 20000));
  }
}
BENCHMARK(BM_TopInstanceByIndex);

void BM_TopInstanceByRoom(benchmark::State& state) {
  BenchProject& bench = Huge();
  // The lookup is built outside the timed loop.
  const model::CProjectRoomLookup lookup(*bench.project);
  std::uint32_t seed = 3;
  for (auto _ : state) {
    benchmark::DoNotOptimize(bench.Room().TopInstanceAt(
        static_cast<int>(Next(seed) % 20000), static_cast<int>(Next(seed) % 20000), lookup));
  }
}
BENCHMARK(BM_TopInstanceByRoom);

// One step of a Ctrl-drag in the 100,000-instance room: the move, the index's upkeep and the
// repaint of a 1920 x 1080 view.
void BM_DragStep(benchmark::State& state) {
  BenchProject& bench = Huge();
  editors::CRoomEditor& editor = *bench.editor;
  // With zoom reset and offset (5000, 5000), the view lies well inside the 20000-wide room.
  editor.Run(editors::ERoomCommand::ZoomReset);
  editor.SetOffset(QPoint(5000, 5000));
  // The call is made for its effect before the timed steps; its result is dropped.
  editor.Index();
  // Grab whatever lies under some point of the view.
  QPoint grab(0, 0);
  // The scan runs every 8 pixels and takes the first point whose status does not start with
  // "Press". If none qualifies, grab stays (0,0).
  for (int y = 0; y < kView.height() && grab.isNull(); y += 8) {
    for (int x = 0; x < kView.width(); x += 8) {
      if (!editor.Status(QPoint(x, y), true).element.startsWith(QStringLiteral("Press"))) {
        grab = QPoint(x, y);
        break;
      }
    }
  }
  editors::RRoomPointer pointer{grab, editors::RRoomPointer::Button::Left, false, false, true};
  editor.Press(pointer);
  QImage view;
  int step = 0;
  for (auto _ : state) {
    // x runs 0 to 199, then y steps; for example, step 450 gives (50, 2). The pattern repeats
    // after 40,000 steps, so the pointer stays within 200 x 200 of grab.
    pointer.at = grab + QPoint(step % 200, (step / 200) % 200);
    ++step;
    editor.Move(pointer);
    editor.Draw(view);
    benchmark::DoNotOptimize(view.constBits());
  }
  // Releasing and then undoing puts the moved instances back, since the static Huge() room is
  // shared with the other benchmarks.
  editor.Release(pointer);
  editor.Run(editors::ERoomCommand::Undo);
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond);

}  // namespace
