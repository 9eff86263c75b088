/*
 * Measures the stream's packing on 64 MB of generated data shared by every benchmark. The C write
 * and read are each timed against zlib's compress2 and uncompress on the same bytes in the same
 * round; only the stream's own time is reported, and zlib's feeds the ratio counter. The E write
 * and read, and DecryptWad, are timed on their own.
 */
#include "model/Support_Stream.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

// What project files mostly hold: sprite pixels (smooth gradients with some noise, runs of
// transparent background) and script text.
const model::CStream& RealisticData() {
  static const model::CStream data = [] {
    // 64 << 20 is 67,108,864 bytes.
    constexpr std::size_t kSize = 64u << 20;
    model::CStream stream;
    const char* code =
        "/// step event of obj_player\r\nif keyboard_check(vk_left) { x -= 4; sprite_index = "
        "spr_player_left; }\r\nelse if place_free(x, y + 1) { vspeed += 0.5; }\r\n";
    std::uint32_t seed = 12345;
    // Each pass writes 64 * 64 * 4 = 16,384 pixel bytes plus the script text, so the last pass can
    // overshoot; SetSize cuts the stream back to exactly kSize.
    while (stream.Size() < kSize) {
      for (int row = 0; row < 64; ++row) {
        for (int x = 0; x < 64; ++x) {
          seed = seed * 1664525u + 1013904223u;
          // Outside a circle of radius 30 (900 = 30 * 30) centred at (32, 32), the pixel is fully
          // transparent black.
          const bool background = (x - 32) * (x - 32) + (row - 32) * (row - 32) > 900;
          const std::uint8_t pixel[4] = {
              static_cast<std::uint8_t>(background ? 0 : x * 4 + (seed >> 30)),
              static_cast<std::uint8_t>(background ? 0 : row * 3),
              static_cast<std::uint8_t>(background ? 0 : 200 + (seed >> 29)),
              static_cast<std::uint8_t>(background ? 0 : 255)};
          stream.WriteBytes(pixel, 4);
        }
      }
      stream.WriteBytes(code, std::strlen(code));
    }
    stream.SetSize(kSize);
    return stream;
  }();
  return data;
}

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Times ours against zlib's one-call API on the same buffer in each iteration; the counter
// "vs_zlib" is ours divided by raw zlib.
void BM_WriteStreamC(benchmark::State& state) {
  const model::CStream& data = RealisticData();
  // compressBound is zlib's worst-case output size for compress2 on this input length.
  const uLong bound = compressBound(static_cast<uLong>(data.Size()));
  double ours = 0;
  double zlib = 0;
  std::size_t compressedSize = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    model::CStream out;
    out.WriteStreamC(data);
    const auto middle = Clock::now();
    // The output buffer is allocated inside zlib's timed span, just as the stream allocates its
    // output inside its own.
    const std::unique_ptr<Bytef[]> raw(new Bytef[bound]);
    uLongf rawSize = bound;
    compress2(raw.get(), &rawSize, data.Data(), static_cast<uLong>(data.Size()),
              Z_DEFAULT_COMPRESSION);
    const auto end = Clock::now();
    benchmark::DoNotOptimize(out.Data());
    benchmark::DoNotOptimize(raw.get());
    ours += Seconds(middle - start);
    zlib += Seconds(end - middle);
    compressedSize = out.Size();
    // With UseManualTime, only the stream's own span is reported as the iteration time.
    state.SetIterationTime(Seconds(middle - start));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.Size()));
  state.counters["vs_zlib"] = ours / zlib;
  // The ratio comes from the last round's output size.
  state.counters["ratio"] = static_cast<double>(data.Size()) / static_cast<double>(compressedSize);
}
BENCHMARK(BM_WriteStreamC)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadStreamC(benchmark::State& state) {
  const model::CStream& data = RealisticData();
  model::CStream packed;
  // Packed once, outside the loop; every round reads the same packed bytes.
  packed.WriteStreamC(data);
  double ours = 0;
  double zlib = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    // Rewound each round so the read starts at the packed data again.
    packed.SetPosition(0);
    const model::CStream back = packed.ReadStreamC();
    const auto middle = Clock::now();
    // zlib's caller must allocate the output too; left uninitialised, as it is overwritten.
    const std::unique_ptr<Bytef[]> raw(new Bytef[data.Size()]);
    uLongf rawSize = static_cast<uLongf>(data.Size());
    // uncompress is given the packed bytes after the first four, so this treats WriteStreamC's
    // output as four bytes ahead of a zlib stream.
    uncompress(raw.get(), &rawSize, packed.Data() + 4, static_cast<uLong>(packed.Size() - 4));
    const auto end = Clock::now();
    benchmark::DoNotOptimize(back.Data());
    benchmark::DoNotOptimize(raw.get());
    ours += Seconds(middle - start);
    zlib += Seconds(end - middle);
    state.SetIterationTime(Seconds(middle - start));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.Size()));
  state.counters["vs_zlib"] = ours / zlib;
}
BENCHMARK(BM_ReadStreamC)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_WriteStreamE(benchmark::State& state) {
  const model::CStream& data = RealisticData();
  for (auto _ : state) {
    state.PauseTiming();
    // The copy is made outside timing, so only WriteStreamE is measured and every round starts
    // from the same bytes.
    model::CStream source = data;
    model::CStream out;
    state.ResumeTiming();
    out.WriteStreamE(source);
    benchmark::DoNotOptimize(out.Data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.Size()));
}
BENCHMARK(BM_WriteStreamE)->Unit(benchmark::kMillisecond);

void BM_ReadStreamE(benchmark::State& state) {
  model::CStream source = RealisticData();
  model::CStream packed;
  packed.WriteStreamE(source);
  for (auto _ : state) {
    packed.SetPosition(0);
    const model::CStream back = packed.ReadStreamE();
    benchmark::DoNotOptimize(back.Data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.Size()));
}
BENCHMARK(BM_ReadStreamE)->Unit(benchmark::kMillisecond);

void BM_DecryptWad(benchmark::State& state) {
  // Copied once, outside the loop, from the shared const data.
  model::CStream data = RealisticData();
  for (auto _ : state) {
    data.DecryptWad(0);
    benchmark::DoNotOptimize(data.Data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.Size()));
}
BENCHMARK(BM_DecryptWad)->Unit(benchmark::kMillisecond);

}  // namespace
