#include "model/Sprite_Class.h"
#include "model/Support_Stream.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using imaging::TBitmap32;

constexpr std::int32_t kFrames = 256;
constexpr std::int32_t kSide = 512;

// A walking figure: each frame a soft-edged disc that moves a little, on a transparent ground,
// so every frame has its own box and the union grows as a real animation's does.
const model::CSprite& Animation() {
  static const model::CSprite sprite = [] {
    model::CSprite spr;
    spr.i_colkind = model::kMaskPrecise;
    spr.i_coltolerance = 0;
    for (std::int32_t f = 0; f < kFrames; ++f) {
      TBitmap32 frame(kSide, kSide);
      const std::int32_t cx = 128 + f;
      for (std::int32_t y = 0; y < kSide; ++y) {
        for (std::int32_t x = 0; x < kSide; ++x) {
          const std::int32_t dx = x - cx;
          const std::int32_t dy = y - 256;
          const std::int32_t edge = 120 * 120 - (dx * dx + dy * dy);
          const std::int32_t alpha = edge <= 0 ? 0 : edge >= 255 ? 255 : edge;
          frame.s_data[static_cast<std::size_t>(y) * kSide + static_cast<std::size_t>(x)] =
              imaging::MakeColor32(200, 100, static_cast<std::uint8_t>(f),
                                   static_cast<std::uint8_t>(alpha));
        }
      }
      spr.i_bitmap.push_back(std::move(frame));
    }
    spr.UpdateBoundingBox();
    return spr;
  }();
  return sprite;
}

void BM_CombinedPreciseMask(benchmark::State& state) {
  const model::CSprite& spr = Animation();
  for (auto _ : state) {
    benchmark::DoNotOptimize(spr.Masks());
  }
  state.SetItemsProcessed(state.iterations() * kFrames * kSide * kSide);
}
BENCHMARK(BM_CombinedPreciseMask)->Unit(benchmark::kMillisecond);

// The whole executable form: recoloured frames and the mask, as the game writer needs it.
void BM_ExecutableForm(benchmark::State& state) {
  model::CSprite spr = Animation();
  for (auto _ : state) {
    model::CStream str;
    benchmark::DoNotOptimize(spr.SaveToStream(str, true));
  }
  state.SetItemsProcessed(state.iterations() * kFrames * kSide * kSide);
}
BENCHMARK(BM_ExecutableForm)->Unit(benchmark::kMillisecond);

}  // namespace
