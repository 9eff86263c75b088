/*
 * Compares the imaging PNG codec with libpng's simplified API on one generated sprite sheet.
 * SpriteSheet builds the 4096 x 4096 bitmap once, and both benchmarks use it. Manual timing
 * reports only our codec as iteration time, while libpng's time on the same data feeds the ratio
 * counters.
 */
#include "imaging/Bitmap32_Files.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// What the editors save: a 4096 x 4096 sprite sheet of shaded, slightly noisy shapes on a
// transparent background.
const imaging::TBitmap32& SpriteSheet() {
  // The lambda runs once on first use, and later calls return the same bitmap.
  static const imaging::TBitmap32 sheet = [] {
    constexpr std::int32_t kSide = 4096;
    imaging::TBitmap32 bitmap;
    bitmap.s_w = kSide;
    bitmap.s_h = kSide;
    bitmap.s_data.resize(std::size_t{kSide} * kSide);
    std::uint32_t seed = 12345;
    for (std::int32_t y = 0; y < kSide; ++y) {
      for (std::int32_t x = 0; x < kSide; ++x) {
        // A fixed seed and linear congruential step make the noise, and so the picture, the same
        // on every run.
        seed = seed * 1664525u + 1013904223u;
        const int cx = x % 64 - 32;
        const int cy = y % 64 - 32;
        // Each 64 x 64 cell is centred on 32, so this is a disc of radius 30 (30 * 30 = 900).
        const bool inside = cx * cx + cy * cy <= 900;
        // seed >> 30 adds 0 to 3 of noise, so red peaks at 63 * 4 + 3 = 255; blue gets 0 to 7 from
        // seed >> 29.
        const std::uint32_t r = static_cast<std::uint32_t>(x % 64) * 4 + (seed >> 30);
        const std::uint32_t g = static_cast<std::uint32_t>(y % 64) * 3;
        const std::uint32_t b = 200 + (seed >> 29);
        bitmap.s_data[std::size_t(y) * kSide + std::size_t(x)] =
            inside ? 0xFF000000u | r << 16 | g << 8 | b : 0;
      }
    }
    return bitmap;
  }();
  return sheet;
}

// Ours against libpng's own simplified reader of the same file, into the same pixel layout;
// the counter "vs_libpng" is our time over libpng's.
void BM_DecodePng(benchmark::State& state) {
  const std::vector<std::uint8_t> file = imaging::EncodePng(SpriteSheet());
  double ours = 0;
  double libpng = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    imaging::TBitmap32 bitmap;
    imaging::DecodePicture(imaging::PictureFormat::Png, file.data(), file.size(), bitmap);
    const auto middle = Clock::now();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, file.data(), file.size());
    image.format = PNG_FORMAT_BGRA;
    // PNG_IMAGE_SIZE depends on image.format, so the format has to be set first.
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    const auto end = Clock::now();
    benchmark::DoNotOptimize(bitmap.s_data.data());
    benchmark::DoNotOptimize(pixels.data());
    ours += Seconds(middle - start);
    libpng += Seconds(end - middle);
    // Only our decode counts as iteration time; libpng's time only feeds the counter.
    state.SetIterationTime(Seconds(middle - start));
  }
  // Above 1 means our decoder took longer in total.
  state.counters["vs_libpng"] = ours / libpng;
}
BENCHMARK(BM_DecodePng)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Ours against libpng's simplified writer, which also chooses a filter per row; "vs_libpng" is
// our time over libpng's and "size_vs_libpng" our file size over libpng's.
void BM_EncodePng(benchmark::State& state) {
  const imaging::TBitmap32& sheet = SpriteSheet();
  double ours = 0;
  double libpng = 0;
  std::size_t ourSize = 0;
  png_alloc_size_t theirSize = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const std::vector<std::uint8_t> file = imaging::EncodePng(sheet);
    const auto middle = Clock::now();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(sheet.s_w);
    image.height = static_cast<png_uint_32>(sheet.s_h);
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    // The first call, with a null buffer, only fills in the size; the second writes into a buffer
    // of that size.
    png_image_write_to_memory(&image, nullptr, &size, 0, sheet.s_data.data(), 0, nullptr);
    std::vector<std::uint8_t> theirs(size);
    png_image_write_to_memory(&image, theirs.data(), &size, 0, sheet.s_data.data(), 0, nullptr);
    const auto end = Clock::now();
    benchmark::DoNotOptimize(file.data());
    benchmark::DoNotOptimize(theirs.data());
    ours += Seconds(middle - start);
    libpng += Seconds(end - middle);
    ourSize = file.size();
    theirSize = size;
    state.SetIterationTime(Seconds(middle - start));
  }
  state.counters["vs_libpng"] = ours / libpng;
  // Sizes come from the last iteration, since every iteration encodes the same sheet.
  state.counters["size_vs_libpng"] = double(ourSize) / double(theirSize);
}
BENCHMARK(BM_EncodePng)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
