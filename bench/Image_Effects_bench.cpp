// The image effects whose work grows with a radius, on a 1024 x 1024 picture: a seeded field of
// blobs, so that edges are everywhere. And the flood fill over a whole 4096 x 4096 picture.
//
// BM_Peers/<operation>: five whole-picture operations on one seeded 4096 x 4096 picture set
// against libvips and ImageMagick (MagickCore). One benchmark per operation, so that each row
// carries its own comparison: every iteration times ours, then libvips, then ImageMagick, each
// on the same picture already in its own in-memory form, and the reported time is ours alone.
// "vs_vips" and "vs_magick" are our total time over theirs (below 1: we are faster); "vips_ms"
// and "magick_ms" are their mean times; the blur adds "vs_vips_straight", against libvips's
// cheaper box that ignores alpha. Each peer runs on one thread, and libvips without its
// operation cache, so that no iteration reuses a result; all times are the process's processor
// time, which the other work on these shared cores does not inflate. "magick_cache" is where
// ImageMagick's pictures lived (1 memory, 2 a mapped file, 3 disk; the worst of the run): 1
// shows that its effect was timed, not the disk.

// The peers' headers come before ours: GLib's use a name that Qt's headers define as a macro.
#include <magick/MagickCore.h>
#include <vips/vips.h>

#include "imaging/Bitmap32_Effects.h"
#include "imaging/Bitmap32_Files.h"
#include "imaging/Image_Draw.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include <time.h>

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

// What the peers measure: a 4096 x 4096 picture of seeded blobs of varied alpha on a
// transparent ground, so that alpha weighting, hue and compression all see real edges.
imaging::TBitmap32 PeerPicture() {
  constexpr std::int32_t kSide = 4096;
  imaging::TBitmap32 picture(kSide, kSide);
  std::mt19937 random(2027);
  for (int blob = 0; blob < 6400; ++blob) {
    const std::int32_t cx = static_cast<std::int32_t>(random() % kSide);
    const std::int32_t cy = static_cast<std::int32_t>(random() % kSide);
    const std::int32_t r = 4 + static_cast<std::int32_t>(random() % 60);
    const auto alpha = static_cast<imaging::TColor32>(16 + random() % 240);
    const imaging::TColor32 colour = alpha << 24 | (random() & 0x00FFFFFFu);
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

enum class PeerOp { Blur, Nearest, Hue, Rotate, Png };

constexpr int kBoxRadius = 3;
constexpr int kBoxSide = 2 * kBoxRadius + 1;

// The picture once in each library's own form. Made on first use and kept for the process:
// neither library is worth shutting down before exit.
struct PeerInputs {
  imaging::TBitmap32 ours;
  // R, G, B, A bytes, the order both peers take; libvips reads it in place.
  std::vector<std::uint8_t> rgba;
  VipsImage* vips = nullptr;
  VipsImage* vipsBox = nullptr;
  VipsImage* vipsHueLut = nullptr;
  Image* magick = nullptr;
  ImageInfo* magickPng = nullptr;
  KernelInfo* magickRow = nullptr;
  KernelInfo* magickColumn = nullptr;
};

[[noreturn]] void PeerFailed(const char* what) {
  throw std::runtime_error(std::string("peer set-up failed: ") + what);
}

// ImageMagick's box kernels, normalised as its convolve option would.
KernelInfo* MagickBox(const char* geometry) {
  KernelInfo* kernel = AcquireKernelInfo(geometry);
  if (kernel == nullptr) {
    PeerFailed("ImageMagick kernel");
  }
  ScaleKernelInfo(kernel, 1.0, NormalizeValue);
  return kernel;
}

// Debian's ImageMagick policy caps pixel memory at 256 MiB, which sends pictures of this size to
// a file-backed cache and would time the disk rather than the effect. A policy file of the
// benchmark's own, found before the system's, lifts the caps for this process alone; a
// configuration path someone chose is left as it is.
void LiftMagickLimits() {
  if (std::getenv("MAGICK_CONFIGURE_PATH") != nullptr) {
    return;
  }
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vorzel_bench_magick";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "policy.xml")
      << "<policymap>\n"
         "  <policy domain=\"resource\" name=\"memory\" value=\"16GiB\"/>\n"
         "  <policy domain=\"resource\" name=\"map\" value=\"16GiB\"/>\n"
         "  <policy domain=\"resource\" name=\"area\" value=\"4GP\"/>\n"
         "  <policy domain=\"resource\" name=\"disk\" value=\"16GiB\"/>\n"
         "</policymap>\n";
  setenv("MAGICK_CONFIGURE_PATH", dir.c_str(), 1);
}

Image* MagickImage(const std::vector<std::uint8_t>& rgba, std::int32_t side) {
  ExceptionInfo* exception = AcquireExceptionInfo();
  Image* image = ConstituteImage(static_cast<std::size_t>(side), static_cast<std::size_t>(side),
                                 "RGBA", CharPixel, rgba.data(), exception);
  DestroyExceptionInfo(exception);
  if (image == nullptr) {
    PeerFailed("ImageMagick picture");
  }
  return image;
}

const PeerInputs& Peers() {
  static const PeerInputs inputs = [] {
    PeerInputs in;
    in.ours = PeerPicture();
    const std::int32_t side = in.ours.s_w;
    in.rgba.resize(in.ours.s_data.size() * 4);
    for (std::size_t i = 0; i < in.ours.s_data.size(); ++i) {
      const imaging::TColor32 p = in.ours.s_data[i];
      in.rgba[4 * i] = static_cast<std::uint8_t>(p >> 16);
      in.rgba[4 * i + 1] = static_cast<std::uint8_t>(p >> 8);
      in.rgba[4 * i + 2] = static_cast<std::uint8_t>(p);
      in.rgba[4 * i + 3] = static_cast<std::uint8_t>(p >> 24);
    }

    if (VIPS_INIT("vorzel_bench") != 0) {
      PeerFailed("libvips start");
    }
    vips_concurrency_set(1);
    vips_cache_set_max(0);
    VipsImage* wrapped = vips_image_new_from_memory(in.rgba.data(), in.rgba.size(), side, side, 4,
                                                    VIPS_FORMAT_UCHAR);
    if (wrapped == nullptr ||
        vips_copy(wrapped, &in.vips, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr) != 0) {
      PeerFailed("libvips picture");
    }
    g_object_unref(wrapped);
    // convsep turns the row mask into the column pass itself.
    std::array<double, kBoxSide> ones{};
    ones.fill(1.0);
    in.vipsBox = vips_image_new_matrix_from_array(kBoxSide, 1, ones.data(), kBoxSide);
    if (in.vipsBox != nullptr) {
      vips_image_set_double(in.vipsBox, "scale", kBoxSide);
    }
    std::array<std::uint8_t, 256 * 4> lut{};
    for (std::size_t i = 0; i < 256; ++i) {
      // A quarter turn is 64 of the 256 hue steps libvips keeps in a byte, as ours does.
      lut[4 * i] = static_cast<std::uint8_t>(i + 64);
      lut[4 * i + 1] = static_cast<std::uint8_t>(i);
      lut[4 * i + 2] = static_cast<std::uint8_t>(i);
      lut[4 * i + 3] = static_cast<std::uint8_t>(i);
    }
    in.vipsHueLut =
        vips_image_new_from_memory_copy(lut.data(), lut.size(), 256, 1, 4, VIPS_FORMAT_UCHAR);
    if (in.vipsBox == nullptr || in.vipsHueLut == nullptr) {
      PeerFailed("libvips masks");
    }

    LiftMagickLimits();
    MagickCoreGenesis(nullptr, MagickFalse);
    SetMagickResourceLimit(ThreadResource, 1);
    in.magick = MagickImage(in.rgba, side);
    // Quality: zlib level in the tens, row filter in the ones. This build filters adaptively
    // for a ones digit of 0 (its log says "none"); 1 is what writes every row unfiltered, as the
    // rows of its output show.
    in.magick->quality = 61;
    in.magickRow = MagickBox("7x1:1,1,1,1,1,1,1");
    in.magickColumn = MagickBox("1x7:1,1,1,1,1,1,1");
    in.magickPng = AcquireImageInfo();
    CopyMagickString(in.magickPng->magick, "PNG", MaxTextExtent);
    CopyMagickString(in.magickPng->filename, "png:", MaxTextExtent);
    in.magickPng->quality = 61;
    // Colour type 6 at 8 bits is what ours writes.
    SetImageOption(in.magickPng, "png:color-type", "6");
    SetImageOption(in.magickPng, "png:bit-depth", "8");
    return in;
  }();
  return inputs;
}

void Ours(PeerOp op, imaging::TBitmap32& picture, std::vector<std::uint8_t>& png) {
  switch (op) {
    case PeerOp::Blur: {
      const std::vector<std::int32_t> ones(kBoxSide, 1);
      imaging::Convolve(picture, kBoxSide, 1, ones, true, true);
      imaging::Convolve(picture, 1, kBoxSide, ones, true, true);
      break;
    }
    case PeerOp::Nearest:
      picture.Stretch(2 * picture.s_w, 2 * picture.s_h, 1);
      break;
    case PeerOp::Hue:
      imaging::ShiftHue(picture, 64);
      break;
    case PeerOp::Rotate:
      imaging::Rotate(picture, 90, false, 3, true);
      break;
    case PeerOp::Png:
      png = imaging::EncodePng(picture);
      break;
  }
}

// Builds libvips's pipeline for `op` and runs it into memory (libvips computes only on demand);
// the returned buffer is freed by the caller outside the timed part.
void* Vips(PeerOp op, const PeerInputs& in, bool straightBlur, std::size_t& size) {
  VipsImage* base = vips_image_new();
  VipsImage** t = reinterpret_cast<VipsImage**>(vips_object_local_array(VIPS_OBJECT(base), 6));
  VipsImage* result = nullptr;
  void* buffer = nullptr;
  bool built = false;
  switch (op) {
    case PeerOp::Blur:
      if (straightBlur) {
        // libvips's fastest box: integer arithmetic on straight alpha, so colours of nearly
        // transparent pixels bleed into their neighbours.
        built = vips_convsep(in.vips, &t[0], in.vipsBox, "precision", VIPS_PRECISION_INTEGER,
                             nullptr) == 0;
        result = t[0];
      } else {
        // Weighted by alpha, as ours is: premultiplied, blurred, divided back.
        built = vips_premultiply(in.vips, &t[0], nullptr) == 0 &&
                vips_convsep(t[0], &t[1], in.vipsBox, "precision", VIPS_PRECISION_FLOAT, nullptr) ==
                    0 &&
                vips_unpremultiply(t[1], &t[2], nullptr) == 0 &&
                vips_cast_uchar(t[2], &t[3], nullptr) == 0;
        result = t[3];
      }
      break;
    case PeerOp::Nearest:
      built = vips_zoom(in.vips, &t[0], 2, 2, nullptr) == 0;
      result = t[0];
      break;
    case PeerOp::Hue:
      built = vips_colourspace(in.vips, &t[0], VIPS_INTERPRETATION_HSV, nullptr) == 0 &&
              vips_maplut(t[0], &t[1], in.vipsHueLut, nullptr) == 0 &&
              vips_copy(t[1], &t[2], "interpretation", VIPS_INTERPRETATION_HSV, nullptr) == 0 &&
              vips_colourspace(t[2], &t[3], VIPS_INTERPRETATION_sRGB, nullptr) == 0;
      result = t[3];
      break;
    case PeerOp::Rotate:
      // A quarter turn counter-clockwise, as ours.
      built = vips_rot(in.vips, &t[0], VIPS_ANGLE_D270, nullptr) == 0;
      result = t[0];
      break;
    case PeerOp::Png:
      built = vips_pngsave_buffer(in.vips, &buffer, &size, "compression", 6, "filter",
                                  VIPS_FOREIGN_PNG_FILTER_NONE, "strip", TRUE, nullptr) == 0;
      break;
  }
  if (built && result != nullptr) {
    buffer = vips_image_write_to_memory(result, &size);
  }
  g_object_unref(base);
  if (buffer == nullptr) {
    PeerFailed(vips_error_buffer());
  }
  return buffer;
}

// ImageMagick's result: a new picture, or for the PNG its blob in `png`. `hue` is a fresh copy
// of the picture, since ModulateImage works in place.
Image* Magick(PeerOp op, const PeerInputs& in, Image* hue, void*& png, std::size_t& size) {
  ExceptionInfo* exception = AcquireExceptionInfo();
  Image* result = nullptr;
  switch (op) {
    case PeerOp::Blur: {
      Image* rows = MorphologyImage(in.magick, ConvolveMorphology, 1, in.magickRow, exception);
      if (rows != nullptr) {
        result = MorphologyImage(rows, ConvolveMorphology, 1, in.magickColumn, exception);
        DestroyImage(rows);
      }
      break;
    }
    case PeerOp::Nearest:
      result = SampleImage(in.magick, 2 * in.magick->columns, 2 * in.magick->rows, exception);
      break;
    case PeerOp::Hue:
      // 100 keeps the hue and 200 is half a turn, so 150 is a quarter turn.
      if (ModulateImage(hue, "100,100,150") == MagickFalse) {
        PeerFailed("ImageMagick modulate");
      }
      break;
    case PeerOp::Rotate:
      // ImageMagick turns clockwise: 270 is ours counter-clockwise, by whole quarter turns.
      result = RotateImage(in.magick, 270, exception);
      break;
    case PeerOp::Png:
      png = ImageToBlob(in.magickPng, in.magick, &size, exception);
      if (png == nullptr) {
        PeerFailed("ImageMagick PNG");
      }
      break;
  }
  DestroyExceptionInfo(exception);
  if (result == nullptr && op != PeerOp::Hue && op != PeerOp::Png) {
    PeerFailed("ImageMagick operation");
  }
  return result;
}

// Processor time of the whole process: it counts libvips's worker thread, and another build on
// the same cores does not inflate it as it does the clock on the wall.
double ProcessSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

void BM_Peers(benchmark::State& state, PeerOp op) {
  const PeerInputs& in = Peers();
  double ours = 0;
  double vips = 0;
  double vipsStraight = 0;
  double magick = 0;
  CacheType magickCache = UndefinedCache;
  for (auto _ : state) {
    imaging::TBitmap32 picture = in.ours;
    std::vector<std::uint8_t> ourPng;
    Image* hue = op == PeerOp::Hue ? MagickImage(in.rgba, in.ours.s_w) : nullptr;

    const double start = ProcessSeconds();
    Ours(op, picture, ourPng);
    const double oursEnd = ProcessSeconds();
    std::size_t vipsSize = 0;
    void* vipsOut = Vips(op, in, false, vipsSize);
    const double vipsEnd = ProcessSeconds();
    void* magickPng = nullptr;
    std::size_t magickSize = 0;
    Image* magickOut = Magick(op, in, hue, magickPng, magickSize);
    const double magickEnd = ProcessSeconds();

    benchmark::DoNotOptimize(picture.s_data.data());
    benchmark::DoNotOptimize(ourPng.data());
    ours += oursEnd - start;
    vips += vipsEnd - oursEnd;
    magick += magickEnd - vipsEnd;
    state.SetIterationTime(oursEnd - start);
    Image* magickPicture = magickOut != nullptr ? magickOut : hue != nullptr ? hue : in.magick;
    magickCache = std::max(magickCache, GetImagePixelCacheType(magickPicture));
    g_free(vipsOut);
    if (magickOut != nullptr) {
      DestroyImage(magickOut);
    }
    if (hue != nullptr) {
      DestroyImage(hue);
    }
    if (magickPng != nullptr) {
      RelinquishMagickMemory(magickPng);
    }

    if (op == PeerOp::Blur) {
      const double straightStart = ProcessSeconds();
      void* straight = Vips(op, in, true, vipsSize);
      vipsStraight += ProcessSeconds() - straightStart;
      g_free(straight);
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["vs_vips"] = ours / vips;
  state.counters["vs_magick"] = ours / magick;
  state.counters["vips_ms"] = 1000 * vips / n;
  state.counters["magick_ms"] = 1000 * magick / n;
  state.counters["magick_cache"] = static_cast<double>(magickCache);
  if (op == PeerOp::Blur) {
    // Against libvips's box in integers on straight alpha, its quickest but unweighted one.
    state.counters["vs_vips_straight"] = ours / vipsStraight;
  }
}
BENCHMARK_CAPTURE(BM_Peers, blur, PeerOp::Blur)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_Peers, nearest2x, PeerOp::Nearest)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_Peers, hue90, PeerOp::Hue)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_Peers, rotate90, PeerOp::Rotate)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_Peers, png, PeerOp::Png)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
