#include "imaging/Bitmap32_Class.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using imaging::TBitmap32;
using imaging::TColor32;

constexpr std::int32_t kSide = 4096;
constexpr double kPixels = double{kSide} * kSide;

// Sprite-like: 64 x 64 cells each holding an opaque disc with a soft edge on a transparent
// ground, with a gradient and some noise in the colours, so every blend rule runs in the runs
// real pictures have.
const TBitmap32& Picture() {
  static const TBitmap32 picture = [] {
    TBitmap32 bmp(kSide, kSide);
    std::uint32_t seed = 12345;
    for (std::int32_t y = 0; y < kSide; ++y) {
      for (std::int32_t x = 0; x < kSide; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const std::int32_t dx = (x & 63) - 32;
        const std::int32_t dy = (y & 63) - 32;
        const std::int32_t edge = 28 * 28 - (dx * dx + dy * dy);
        const std::int32_t alpha = edge <= 0 ? 0 : edge >= 255 ? 255 : edge;
        bmp.s_data[static_cast<std::size_t>(y) * kSide + static_cast<std::size_t>(x)] =
            imaging::MakeColor32(static_cast<std::uint8_t>(x + (seed >> 30)),
                                 static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x ^ y),
                                 static_cast<std::uint8_t>(alpha));
      }
    }
    return bmp;
  }();
  return picture;
}

void Rate(benchmark::State& state, double pixelsPerIteration) {
  state.counters["MPixel/s"] =
      benchmark::Counter(pixelsPerIteration * static_cast<double>(state.iterations()) / 1e6,
                         benchmark::Counter::kIsRate);
}

// Over a half-transparent destination, so the general blend rule with its divisions runs too;
// arg 1 makes the destination opaque, the editors' usual case.
void BM_DrawPartBlend(benchmark::State& state) {
  const TBitmap32& src = Picture();
  const TColor32 background = state.range(0) != 0 ? 0xFF336699u : 0x80336699u;
  TBitmap32 dst(kSide, kSide, background);
  for (auto _ : state) {
    // Blending raises the destination's alpha, so each round starts from the same ground.
    state.PauseTiming();
    dst.Fill(background, imaging::kBlendCopy);
    state.ResumeTiming();
    dst.DrawPart(0, 0, src, 0, 0, kSide, kSide, imaging::kBlendNormal);
    benchmark::DoNotOptimize(dst.s_data.data());
    benchmark::ClobberMemory();
  }
  Rate(state, kPixels);
}
BENCHMARK(BM_DrawPartBlend)->ArgName("opaque_dst")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A 2048 x 2048 region zoomed by 2 onto a 4096 x 4096 device bitmap, as the image editor
// shows a picture; arg 1 blends.
void BM_StretchPaintPart(benchmark::State& state) {
  const TBitmap32& src = Picture();
  const bool blend = state.range(0) != 0;
  QImage target(kSide, kSide, QImage::Format_ARGB32);
  target.fill(0xFF808080u);
  for (auto _ : state) {
    src.StretchPaintPart(target, 0, 0, kSide, kSide, 1024, 1024, kSide / 2, kSide / 2, blend);
    benchmark::DoNotOptimize(target.constBits());
    benchmark::ClobberMemory();
  }
  Rate(state, kPixels);
}
BENCHMARK(BM_StretchPaintPart)->ArgName("blend")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 4096 x 4096 halved with quality 1, 2 and 4; the rate counts source pixels.
void BM_Stretch(benchmark::State& state) {
  const TBitmap32& src = Picture();
  const auto quality = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    TBitmap32 bmp = src;
    state.ResumeTiming();
    bmp.Stretch(kSide / 2, kSide / 2, quality);
    benchmark::DoNotOptimize(bmp.s_data.data());
  }
  Rate(state, kPixels);
}
BENCHMARK(BM_Stretch)->ArgName("quality")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
