#include "model/Font_Class.h"
#include "model/Font_Glyphs.h"
#include "model/Support_Stream.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

model::CFont LargeFont(int size) {
  model::CFont font;
  font.SetName(QStringLiteral("Times New Roman"));
  font.SetSize(size);
  font.SetFirst(0);
  font.SetLast(255);
  font.SetAntiAlias(3);
  return font;
}

// The executable form of a font of all 256 codes at full anti-aliasing: opening the face,
// rasterising every glyph, sizing and filling the atlas, writing it.
void BM_FontExecutableForm(benchmark::State& state) {
  model::CFont font = LargeFont(static_cast<int>(state.range(0)));
  std::int64_t atlasBytes = 0;
  for (auto _ : state) {
    model::CStream stream;
    if (!font.SaveToStream(stream, true)) {
      state.SkipWithError("no face");
      return;
    }
    atlasBytes = static_cast<std::int64_t>(stream.Size());
    benchmark::DoNotOptimize(stream.Data());
  }
  state.counters["bytes"] = static_cast<double>(atlasBytes);
}
BENCHMARK(BM_FontExecutableForm)->Arg(12)->Arg(48)->Arg(72)->Unit(benchmark::kMillisecond);

// The atlas alone, from an engine opened once.
void BM_FontGlyphAtlas(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const auto engine =
      model::OpenFontRasterizer(QStringLiteral("Times New Roman"), size, false, false, 1, 3);
  if (engine == nullptr) {
    state.SkipWithError("no face");
    return;
  }
  std::int32_t width = 0;
  std::int32_t height = 0;
  for (auto _ : state) {
    const model::RGlyphAtlas atlas = model::BuildGlyphAtlas(*engine, 0, 255, 1, 3);
    width = atlas.s_bw;
    height = atlas.s_bh;
    benchmark::DoNotOptimize(atlas.s_bytes.data());
  }
  state.counters["atlas_w"] = width;
  state.counters["atlas_h"] = height;
}
BENCHMARK(BM_FontGlyphAtlas)->Arg(12)->Arg(48)->Arg(72)->Unit(benchmark::kMillisecond);

}  // namespace
