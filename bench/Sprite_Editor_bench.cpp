// The sprite editor on a sprite of 512 x 512 frames (256 frames hold 256 MB of pixels): a blur of
// every frame through the editor's command, undo state included; and a change of one frame,
// whose undo state should cost one frame's copy however many frames the sprite has. Counters:
// the bytes the undo state holds beyond the working copy, and that in frames.
#include "imaging/Image_Change.h"
#include "model/Sprite_Class.h"
#include "model/Sprite_Editor.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>

namespace {

constexpr std::int32_t kSide = 512;
constexpr std::int64_t kFrameBytes = std::int64_t{kSide} * kSide * 4;

// Frames with a soft diagonal pattern and transparent corners, so blur and alpha both work.
void Open(model::CSpriteEditor& editor, std::int32_t frames) {
  model::CSprite sprite;
  sprite.i_bitmap.reserve(static_cast<std::size_t>(frames));
  for (std::int32_t f = 0; f < frames; ++f) {
    imaging::TBitmap32 frame(kSide, kSide);
    for (std::int32_t y = 0; y < kSide; ++y) {
      for (std::int32_t x = 0; x < kSide; ++x) {
        const bool corner = (x < 32 || x >= kSide - 32) && (y < 32 || y >= kSide - 32);
        frame.s_data[static_cast<std::size_t>(y) * kSide + static_cast<std::size_t>(x)] =
            corner ? 0u
                   : imaging::MakeColor32(static_cast<std::uint8_t>(x + f),
                                          static_cast<std::uint8_t>(y),
                                          static_cast<std::uint8_t>(x ^ y), 255);
      }
    }
    sprite.i_bitmap.push_back(std::move(frame));
  }
  editor.Begin(sprite, QStringLiteral("bench"));
  // No progress window in a benchmark.
  editor.ProgressPixels = std::numeric_limits<std::int64_t>::max();
}

void BM_BlurAllFrames(benchmark::State& state) {
  model::CSpriteEditor editor;
  Open(editor, static_cast<std::int32_t>(state.range(0)));
  imaging::ChangeSettings().blurAmount = 1;
  for (auto _ : state) {
    editor.ApplyEffect(imaging::TChangeKind::Blur, true);
    state.PauseTiming();
    // Back to the opening picture, so every round blurs the same frames and the ring holds
    // no more than two states.
    editor.Undo();
    state.ResumeTiming();
  }
  state.counters["frames"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_BlurAllFrames)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EditOneFrame(benchmark::State& state) {
  model::CSpriteEditor editor;
  const auto frames = static_cast<std::int32_t>(state.range(0));
  Open(editor, frames);
  std::int64_t extra = 0;
  std::int32_t k = 0;
  for (auto _ : state) {
    editor.Select(k);
    k = (k + 7) % frames;
    editor.ApplyEffect(imaging::TChangeKind::Invert, false);
    state.PauseTiming();
    const model::TEditSprite& undo = editor.UndoRing().Newest();
    extra = model::TEditSprite::DistinctBytes({undo, editor.TheSprite}) -
            model::TEditSprite::DistinctBytes({editor.TheSprite});
    state.ResumeTiming();
  }
  state.counters["undo_state_bytes"] = static_cast<double>(extra);
  state.counters["undo_state_frames"] = static_cast<double>(extra) / kFrameBytes;
}
BENCHMARK(BM_EditOneFrame)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace
