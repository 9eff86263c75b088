// The image effects whose work grows with a radius, on a 1024 x 1024 picture: a seeded field of
// blobs, so that edges are everywhere. And the flood fill over a whole 4096 x 4096 picture.
#include "imaging/Bitmap32_Effects.h"
#include "imaging/Image_Draw.h"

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

// Arg 0: one uniform region; arg 1: a serpentine of one-pixel corridors, so that every row is
// many spans and the fill turns at each end.
void BM_FloodFill4096(benchmark::State& state) {
  constexpr std::int32_t kSide = 4096;
  imaging::TBitmap32 source(kSide, kSide, 0xFF203040u);
  if (state.range(0) != 0) {
    for (std::int32_t y = 1; y < kSide; y += 2) {
      for (std::int32_t x = 0; x < kSide; ++x) {
        const bool gap = (y / 2) % 2 == 0 ? x == kSide - 1 : x == 0;
        if (!gap) {
          source.SetPixel(x, y, 0xFF000000u);
        }
      }
    }
  }
  imaging::TDrawSettings settings;
  settings.penColor = 0xFFFF0000u;
  settings.blendMode = imaging::kBlendCopy;
  for (auto _ : state) {
    state.PauseTiming();
    imaging::TBitmap32 picture = source;
    state.ResumeTiming();
    benchmark::DoNotOptimize(imaging::FloodFill(picture, 0, 0, 10, false, settings));
  }
}
BENCHMARK(BM_FloodFill4096)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
