/*
 * Benchmarks a room model and a path. One crowded room is built once and shared by every room
 * benchmark. Hit tests read it directly. Each sort and the draw ordering first copies it outside
 * timing, so every round starts from the same unsorted contents. BenchLookup answers each object,
 * sprite and depth query with fixed rules, so the results depend only on the generated positions.
 */
#include "model/Path_Class.h"
#include "model/Room_Class.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Count of instances and also of tiles: each loop round adds one of each.
constexpr int kElements = 100000;
constexpr int kObjects = 50;
// Side of the square room; every coordinate is taken modulo this, so it falls in 0..3999.
constexpr int kRoomSize = 4000;

// Fifty objects at ten depths; every fifth has no sprite, the others 32 x 32 with origin 16, 16.
class BenchLookup final : public model::CRoomLookup {
 public:
  bool ObjectExists(int obj) const override { return obj >= 0 && obj < kObjects; }
  int ObjectSprite(int obj) const override { return obj % 5 == 0 ? -1 : obj; }
  int ObjectDepth(int obj) const override { return (obj % 10) * 100; }
  bool ObjectVisible(int /*obj*/) const override { return true; }
  bool SpriteBox(int /*spr*/, model::RSpriteBox& box) const override {
    box = {32, 32, 16, 16};
    return true;
  }
};

// One linear congruential step on the caller's seed; the shift keeps the upper 24 bits, so results
// stay below 2^24 before any modulo.
std::uint32_t Next(std::uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed >> 8;
}

const model::CRoom& CrowdedRoom() {
  // A function-local static, built on first call and then shared. It is const, so benchmarks that
  // reorder must copy it.
  static const model::CRoom room = [] {
    model::CRoom made;
    made.r_width = kRoomSize;
    made.r_height = kRoomSize;
    std::uint32_t seed = 7;
    std::int32_t lastInstanceId = 100000;
    std::int32_t lastTileId = 10000000;
    const BenchLookup lookup;
    for (int i = 0; i < kElements; ++i) {
      // C++ leaves the order of argument evaluation unspecified, so which Next call becomes x, y
      // or the object can differ between compilers, and the room's contents with it.
      made.Add(static_cast<int>(Next(seed) % kRoomSize), static_cast<int>(Next(seed) % kRoomSize),
               static_cast<int>(Next(seed) % kObjects), lastInstanceId, lookup);
      model::RTile tile;
      tile.x = static_cast<int>(Next(seed) % kRoomSize);
      tile.y = static_cast<int>(Next(seed) % kRoomSize);
      tile.w = 16;
      tile.h = 16;
      tile.index = 0;
      // Eight tile depths, 0 to 7000 in steps of 1000.
      tile.depth = static_cast<int>(Next(seed) % 8) * 1000;
      made.AddTile(tile, lastTileId);
    }
    return made;
  }();
  return room;
}

// A point no instance covers: the whole list is searched.
void BM_TopInstanceAtMiss(benchmark::State& state) {
  const model::CRoom& room = CrowdedRoom();
  const BenchLookup lookup;
  for (auto _ : state) {
    // Instance x and y are at least 0, and a 32 x 32 box with origin 16 reaches back only to -16,
    // so (-100, -100) lies outside every box.
    benchmark::DoNotOptimize(room.TopInstanceAt(-100, -100, lookup));
  }
}
BENCHMARK(BM_TopInstanceAtMiss)->Unit(benchmark::kMicrosecond);

void BM_BottomInstanceAtRandomPoint(benchmark::State& state) {
  const model::CRoom& room = CrowdedRoom();
  const BenchLookup lookup;
  // A seed of its own, so the probe points do not follow the room's sequence.
  std::uint32_t seed = 3;
  for (auto _ : state) {
    benchmark::DoNotOptimize(room.BottomInstanceAt(static_cast<int>(Next(seed) % kRoomSize),
                                                   static_cast<int>(Next(seed) % kRoomSize),
                                                   lookup));
  }
}
BENCHMARK(BM_BottomInstanceAtRandomPoint)->Unit(benchmark::kMicrosecond);

void BM_SortInstancesByDepth(benchmark::State& state) {
  const BenchLookup lookup;
  for (auto _ : state) {
    // Copying 100,000 instances and tiles stays out of the measurement.
    state.PauseTiming();
    model::CRoom room = CrowdedRoom();
    state.ResumeTiming();
    room.SortInstances(0, lookup);
    benchmark::DoNotOptimize(room.r_instance.data());
  }
}
BENCHMARK(BM_SortInstancesByDepth)->Unit(benchmark::kMillisecond);

void BM_SortInstancesByX(benchmark::State& state) {
  const BenchLookup lookup;
  for (auto _ : state) {
    state.PauseTiming();
    model::CRoom room = CrowdedRoom();
    state.ResumeTiming();
    room.SortInstances(1, lookup);
    benchmark::DoNotOptimize(room.r_instance.data());
  }
}
BENCHMARK(BM_SortInstancesByX)->Unit(benchmark::kMillisecond);

void BM_SortTilesByDepth(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    model::CRoom room = CrowdedRoom();
    state.ResumeTiming();
    room.SortTiles(0, 0);
    benchmark::DoNotOptimize(room.r_tile.data());
  }
}
BENCHMARK(BM_SortTilesByDepth)->Unit(benchmark::kMillisecond);

void BM_SortTilesOfOneDepthByY(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    model::CRoom room = CrowdedRoom();
    state.ResumeTiming();
    // 3000 is one of the eight generated depths, so about an eighth of the tiles, roughly 12,500,
    // share it.
    room.SortTiles(2, 3000);
    benchmark::DoNotOptimize(room.r_tile.data());
  }
}
BENCHMARK(BM_SortTilesOfOneDepthByY)->Unit(benchmark::kMillisecond);

void BM_DrawOrder(benchmark::State& state) {
  const BenchLookup lookup;
  for (auto _ : state) {
    state.PauseTiming();
    model::CRoom room = CrowdedRoom();
    state.ResumeTiming();
    benchmark::DoNotOptimize(room.DrawOrder(lookup));
  }
}
BENCHMARK(BM_DrawOrder)->Unit(benchmark::kMillisecond);

// 10,000 points on a wobbly circle, far enough apart to be split to the full depth.
void BM_SmoothPath(benchmark::State& state) {
  model::CPath path;
  path.SetKind(model::CPath::kStraight);
  path.SetPrecision(static_cast<std::int32_t>(state.range(0)));
  for (int i = 0; i < 10000; ++i) {
    // Angle step 2π / 10000, so the points go once round the circle.
    const double a = i * 2 * 3.141592653589793 / 10000;
    // The radius alternates between 100000 and 105000, which gives the wobble. Neighbours are
    // about 63 units apart along the circle and 5000 apart across it.
    const double r = 100000 + (i % 2) * 5000;
    path.AddPoint(r * std::cos(a), r * std::sin(a), 100);
  }
  for (auto _ : state) {
    // The switch back to straight happens outside timing, so each round times setting smooth
    // together with the length.
    path.SetKind(model::CPath::kSmooth);
    benchmark::DoNotOptimize(path.PathLength());
    state.PauseTiming();
    path.SetKind(model::CPath::kStraight);
    state.ResumeTiming();
  }
  // Set smooth again after the loop so the counter reports the smoothed polyline's point count.
  path.SetKind(model::CPath::kSmooth);
  state.counters["polyline"] = static_cast<double>(path.IntPoints().size());
}
BENCHMARK(BM_SmoothPath)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
