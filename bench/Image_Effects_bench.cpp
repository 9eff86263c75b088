// The image effects whose work grows with a radius, on a 1024 x 1024 picture: a seeded field of
// blobs, so that edges are everywhere.
#include "imaging/Bitmap32_Effects.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

imaging::TBitmap32 Blobs() {
  constexpr std::int32_t kSide = 1024;
  imaging::TBitmap32 picture(kSide, kSide);
  std::mt19937 random(2026);
  for (int blob = 0; blob < 400; ++blob) {
    const std::int32_t cx = static_cast<std::int32_t>(random() % kSide);
    const std::int32_t cy = static_cast<std::int32_t>(random() % kSide);
    const std::int32_t r = 4 + static_cast<std::int32_t>(random() % 28);
    const imaging::TColor32 colour = 0xFF000000u | (random() & 0x00FFFFFFu);
    for (std::int32_t y = std::max(cy - r, 0); y <= std::min(cy + r, kSide - 1); ++y) {
      for (std::int32_t x = std::max(cx - r, 0); x <= std::min(cx + r, kSide - 1); ++x) {
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) {
          picture.SetPixel(x, y, colour);
        }
      }
    }
  }
  return picture;
}

void BM_Glow32(benchmark::State& state) {
  const imaging::TBitmap32 source = Blobs();
  for (auto _ : state) {
    state.PauseTiming();
    imaging::TBitmap32 picture = source;
    state.ResumeTiming();
    imaging::Glow(picture, 0x80FFFF00u, 32, state.range(0) != 0);
    benchmark::DoNotOptimize(picture.s_data.data());
  }
}
BENCHMARK(BM_Glow32)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Outline12(benchmark::State& state) {
  const imaging::TBitmap32 source = Blobs();
  for (auto _ : state) {
    state.PauseTiming();
    imaging::TBitmap32 picture = source;
    state.ResumeTiming();
    imaging::Outline(picture, 0xFF000000u, state.range(0) != 0, false, false, 12);
    benchmark::DoNotOptimize(picture.s_data.data());
  }
}
BENCHMARK(BM_Outline12)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
