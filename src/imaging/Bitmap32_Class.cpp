/*
 * Holds 32-bit ARGB pictures as a row-major vector of TColor32 (s_w by s_h) and does the pixel
 * work on them: blending in several modes, clipped copies, masks, resizing and resampling,
 * painting onto QImage targets and streaming to and from model::CStream. Each drawing call clips
 * its region in 64-bit arithmetic first; then WithMode turns the runtime blend mode into a
 * compile-time one, so BlendOne is inlined into the loop with no switch per pixel. QImage targets
 * must be Format_ARGB32, and rows are copied as raw bytes, which the little-endian assert makes
 * match TColor32. HSV conversion, colour interpolation and generators for checkers, palettes and
 * the transparency backdrop use the same bitmap type.
 */
#include "imaging/Bitmap32_Class.h"

#include "model/Support_Stream.h"
#include "platform/Support_Round.h"

#include <QPainter>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <type_traits>

namespace imaging {

// The stored form and the device bitmaps are the pixel array's bytes as they lie in memory.
static_assert(std::endian::native == std::endian::little);

namespace {

// The stored form's leading marker; LoadFromStream rejects a stream that starts with any other
// value.
constexpr std::int32_t kStoredVersion = 800;
// 1.0 in 16.16 fixed point, used for the source steps of the stretched painters.
constexpr std::int64_t kOne16 = 65536;

// Throws before any allocation is made, so that an oversized request fails as an exception rather
// than as a huge vector.
void RequireSize(std::int64_t w, std::int64_t h) {
  if (!SizeAllowed(w, h)) {
    throw std::length_error("picture too large");
  }
}

// Row-major offset with no bounds check; each caller has already clipped x and y into the bitmap.
std::size_t Index(std::int64_t x, std::int64_t y, std::int64_t w) {
  return static_cast<std::size_t>(x + y * w);
}

TColor32 WithAlpha(TColor32 col, std::uint32_t alpha) {
  return (col & 0x00FFFFFFu) | (alpha << 24);
}

// Applies `channel` to red, green and blue in turn and keeps the alpha byte as it was.
TColor32 MapColourChannels(TColor32 col, auto channel) {
  return (col & 0xFF000000u) | (channel((col >> 16) & 0xFF) << 16) |
         (channel((col >> 8) & 0xFF) << 8) | channel(col & 0xFF);
}

// One pixel of `src` laid on `dst`; every mode other than copy takes its strength from the source
// alpha c, and c == 0 leaves the target unchanged.
template <std::int32_t Mode>
TColor32 BlendOne(TColor32 dst, TColor32 src) {
  if constexpr (Mode == kBlendCopy) {
    return src;
  } else {
    const std::uint32_t c = src >> 24;
    if (c == 0) {
      return dst;
    }
    // The step for darken, lighten and saturate, 1 to 16: c = 255 gives 15 + 1 = 16, c = 1 gives
    // 1.
    const std::uint32_t d = (c >> 4) + 1;
    const std::uint32_t da = dst >> 24;
    if constexpr (Mode == kBlendNormal) {
      if (c == 255) {
        return src;
      }
      const auto mix = [&](std::uint32_t shift, auto combine) {
        return combine((src >> shift) & 0xFF, (dst >> shift) & 0xFF) << shift;
      };
      // Opaque target: a plain weighted mix that stays opaque, e.g. c = 128, source 200, target
      // 100 gives (25600 + 12800) >> 8 = 150.
      if (da == 255) {
        const auto ch = [c](std::uint32_t s, std::uint32_t t) {
          return (c * s + (256 - c) * t) >> 8;
        };
        return 0xFF000000u | mix(16, ch) | mix(8, ch) | mix(0, ch);
      }
      // Translucent target: w is the target's share left after the source covers it, and the
      // output alpha is c + w. E.g. da = 128, c = 128 gives w = 16256 / 255 = 63, o = 191, each
      // channel (128 s + 63 t) / 191.
      const std::uint32_t w = da * (255 - c) / 255;
      const std::uint32_t o = c + w;
      const auto ch = [c, w, o](std::uint32_t s, std::uint32_t t) { return (c * s + w * t) / o; };
      return (o << 24) | mix(16, ch) | mix(8, ch) | mix(0, ch);
    } else if constexpr (Mode == kBlendErase) {
      // Erase lowers the target's alpha by c, not below 0; unerase below raises it by c, not above
      // 255; colours are kept.
      return WithAlpha(dst, da > c ? da - c : 0);
    } else if constexpr (Mode == kBlendUnerase) {
      return WithAlpha(dst, std::min<std::uint32_t>(da + c, 255));
    } else if constexpr (Mode == kBlendColorize) {
      // Takes the hue from the source and keeps the target's saturation, value and alpha.
      const THSV32 target = RGBToHSV(dst);
      return HSVToRGB(RGBToHSV(src).h, target.s, target.v, target.a);
    } else if constexpr (Mode == kBlendDarken) {
      return MapColourChannels(dst, [d](std::uint32_t ch) { return ch > d ? ch - d : 0; });
    } else if constexpr (Mode == kBlendLighten) {
      return MapColourChannels(
          dst, [d](std::uint32_t ch) { return std::min<std::uint32_t>(ch + d, 255); });
    } else {
      static_assert(Mode == kBlendSaturate);
      const THSV32 target = RGBToHSV(dst);
      // A grey target has no hue to strengthen, so it is returned as it was.
      if (target.s == 0) {
        return dst;
      }
      return HSVToRGB(target.h,
                      static_cast<std::uint8_t>(std::min<std::uint32_t>(target.s + d, 255)),
                      target.v, target.a);
    }
  }
}

// Calls `body` with the blend mode as a compile-time constant, so each pixel loop is compiled
// once per mode with no switch inside it.
template <typename Body>
void WithMode(std::int32_t blendmode, Body&& body) {
  // An unknown mode calls nothing, so FillRect and DrawPart leave the target unchanged and
  // BlendPixel returns the target pixel.
  switch (blendmode) {
    case kBlendCopy:
      return body(std::integral_constant<std::int32_t, kBlendCopy>{});
    case kBlendNormal:
      return body(std::integral_constant<std::int32_t, kBlendNormal>{});
    case kBlendErase:
      return body(std::integral_constant<std::int32_t, kBlendErase>{});
    case kBlendUnerase:
      return body(std::integral_constant<std::int32_t, kBlendUnerase>{});
    case kBlendColorize:
      return body(std::integral_constant<std::int32_t, kBlendColorize>{});
    case kBlendDarken:
      return body(std::integral_constant<std::int32_t, kBlendDarken>{});
    case kBlendLighten:
      return body(std::integral_constant<std::int32_t, kBlendLighten>{});
    case kBlendSaturate:
      return body(std::integral_constant<std::int32_t, kBlendSaturate>{});
    default:
      return;
  }
}

// A region of a source placed into a target, in 64 bits so that no sum of hostile coordinates
// can overflow.
struct Region {
  // x, y are the start in the target, xo, yo the start in the source, w, h the size.
  std::int64_t x, y, xo, yo, w, h;
};

// The source's own negative start first, then its size, then the target's negative start and
// its size; false when nothing is left.
bool ClipRegion(Region& r, std::int64_t srcW, std::int64_t srcH, std::int64_t dstW,
                std::int64_t dstH) {
  // E.g. target x = -3, w = 10 over a 10-wide source and an 8-wide target: the x < 0 step below
  // gives xo = 3, w = 7, x = 0, and the target limit keeps w = 7, so source columns 3..9 land in
  // target columns 0..6.
  if (r.xo < 0) {
    r.x -= r.xo;
    r.w += r.xo;
    r.xo = 0;
  }
  if (r.yo < 0) {
    r.y -= r.yo;
    r.h += r.yo;
    r.yo = 0;
  }
  r.w = std::min(r.w, srcW - r.xo);
  r.h = std::min(r.h, srcH - r.yo);
  if (r.x < 0) {
    r.xo -= r.x;
    r.w += r.x;
    r.x = 0;
  }
  if (r.y < 0) {
    r.yo -= r.y;
    r.h += r.y;
    r.y = 0;
  }
  r.w = std::min(r.w, dstW - r.x);
  r.h = std::min(r.h, dstH - r.y);
  // A region clipped to nothing on either axis reports false, so callers skip their loops.
  return r.w > 0 && r.h > 0;
}

// Rows are written as TColor32 through scanLine, which is only right for the 32-bit ARGB format.
bool PaintableTarget(const QImage& bm) {
  return !bm.isNull() && bm.format() == QImage::Format_ARGB32;
}

TColor32* TargetRow(QImage& bm, std::int64_t y) {
  return reinterpret_cast<TColor32*>(bm.scanLine(static_cast<int>(y)));
}

// The display painters' blend: the target ends up opaque. The 1:1 painter weighs the target
// by 256 - a and the stretched ones by 255 - a; both kept, as pictures were always shown so.
template <std::uint32_t TargetWeight>
TColor32 PaintPixel(TColor32 dst, TColor32 src) {
  // E.g. a = 128, source 200, target 100: weight 256 gives (25600 + 12800) >> 8 = 150, weight 255
  // gives (25600 + 12700) >> 8 = 149.
  const std::uint32_t a = src >> 24;
  if (a == 0) {
    return dst;
  }
  if (a == 255) {
    return src;
  }
  const auto ch = [&](std::uint32_t shift) {
    return ((((src >> shift) & 0xFF) * a + ((dst >> shift) & 0xFF) * (TargetWeight - a)) >> 8)
           << shift;
  };
  return 0xFF000000u | ch(16) | ch(8) | ch(0);
}

// Source indices for target positions first .. first + count - 1 stepping in 16.16 from
// `start` at target position `origin`; -1 where the sample falls outside 0 .. limit - 1.
std::vector<std::int32_t> SampleIndices(std::int64_t first, std::int64_t count, std::int64_t origin,
                                        std::int64_t start, std::int64_t step, std::int64_t limit) {
  // E.g. first = origin = 0, start = 0, step = 32768 (one half) gives source indices 0, 0, 1, 1,
  // ..., each source pixel shown twice.
  std::vector<std::int32_t> indices(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    // Indices are counted from `origin`, not from `first`, so a target clipped on the left starts
    // part way into the source.
    const std::int64_t s = (start + step * (first + i - origin)) >> 16;
    indices[static_cast<std::size_t>(i)] = s >= 0 && s < limit ? static_cast<std::int32_t>(s) : -1;
  }
  return indices;
}

// C++ division truncates, so -5 gives -2: a shrinking resize keeps the odd pixel on the far side.
std::int32_t HalfTowardZero(std::int32_t v) {
  return v / 2;
}

}  // namespace

// A zero side is allowed (an empty picture); negatives are not, and neither a side nor the area
// may exceed kMaxPixels.
bool SizeAllowed(std::int64_t w, std::int64_t h) {
  return w >= 0 && h >= 0 && w <= kMaxPixels && h <= kMaxPixels && w * h <= kMaxPixels;
}

// All three components come back scaled to 0..255 and truncated, with 360 degrees of hue mapped
// onto 255: pure red gives {0, 255, 255}, pure green hue 120 * 255 / 360 = 85.
THSV32 RGBToHSV(TColor32 col) {
  const double r = Red32(col) / 255.0;
  const double g = Green32(col) / 255.0;
  const double b = Blue32(col) / 255.0;
  const double mx = std::max({r, g, b});
  const double mn = std::min({r, g, b});
  const double delta = mx - mn;
  // Black has no saturation, and with no saturation the hue stays 0 rather than dividing by a zero
  // delta.
  const double s = mx == 0 ? 0.0 : delta / mx;
  double hue = 0;
  if (s != 0) {
    if (r == mx) {
      hue = 60 * (g - b) / delta;
    } else if (g == mx) {
      hue = 60 * (b - r) / delta + 120;
    } else {
      hue = 60 * (r - g) / delta + 240;
    }
    if (hue < 0) {
      hue += 360;
    }
  }
  return THSV32{static_cast<std::uint8_t>(std::trunc(hue * 255 / 360)),
                static_cast<std::uint8_t>(std::trunc(s * 255)),
                static_cast<std::uint8_t>(std::trunc(mx * 255)), Alpha32(col)};
}

// The inverse of RGBToHSV on the same 0..255 scales; the round trip is lossy, as both directions
// truncate.
TColor32 HSVToRGB(std::uint8_t h, std::uint8_t s, std::uint8_t v, std::uint8_t a) {
  double hue = h * 360.0 / 255;
  // Only h = 255 maps to 360 degrees, which is folded onto red so that the sector below stays
  // within 0..5.
  if (hue == 360) {
    hue = 0;
  }
  const double sat = s / 255.0;
  const double val = v / 255.0;
  double r = val;
  double g = val;
  double b = val;
  if (sat != 0) {
    const double sector = std::trunc(hue / 60);
    const double f = hue / 60 - sector;
    const double p = val * (1 - sat);
    const double q = val * (1 - sat * f);
    const double t = val * (1 - sat * (1 - f));
    // Each of the six sectors covers 60 degrees; the default takes sector 5, magenta back to red.
    switch (static_cast<int>(sector)) {
      case 0:
        r = val, g = t, b = p;
        break;
      case 1:
        r = q, g = val, b = p;
        break;
      case 2:
        r = p, g = val, b = t;
        break;
      case 3:
        r = p, g = q, b = val;
        break;
      case 4:
        r = t, g = p, b = val;
        break;
      default:
        r = val, g = p, b = q;
        break;
    }
  }
  const auto byte = [](double x) { return static_cast<std::uint8_t>(std::trunc(x * 255)); };
  return MakeColor32(byte(r), byte(g), byte(b), a);
}

TColor32 BlendPixel(TColor32 dst, TColor32 src, std::int32_t blendmode) {
  TColor32 result = dst;
  // `result` keeps `dst` when WithMode matches no mode.
  WithMode(blendmode, [&](auto mode) { result = BlendOne<decltype(mode)::value>(dst, src); });
  return result;
}

// Interpolates all four bytes, alpha included, with t held to 0..1 and each channel rounded: t =
// 0.5 between 0 and 255 gives Round(127.5).
TColor32 LerpColor32(TColor32 a, TColor32 b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  const auto ch = [&](int shift) {
    const double x = (1 - t) * ((a >> shift) & 0xFF) + t * ((b >> shift) & 0xFF);
    return static_cast<TColor32>(platform::Round(x)) << shift;
  };
  return ch(24) | ch(16) | ch(8) | ch(0);
}

platform::TColor LerpColor(platform::TColor a, platform::TColor b, double t) {
  // Both colours enter with alpha 0, so only the colour channels carry a blend.
  return ColorFromColor32(LerpColor32(Color32FromColor(a, 0), Color32FromColor(b, 0), t));
}

// A picture whose every alpha byte is 0 is taken as one with no alpha at all and made opaque; a
// picture with any nonzero alpha is left alone, and an empty one is unchanged.
void ApplyAlphaFixup(TBitmap32& bmp) {
  if (std::none_of(bmp.s_data.begin(), bmp.s_data.end(),
                   [](TColor32 col) { return (col >> 24) != 0; })) {
    for (TColor32& col : bmp.s_data) {
      col |= 0xFF000000u;
    }
  }
}

TBitmap32::TBitmap32(std::int32_t w, std::int32_t h, TColor32 col) {
  Resize(w, h, col);
}

TBitmap32::TBitmap32(const QImage& bbb) {
  AssignDevice(bbb);
}

// Self-assignment returns early; an empty source clears this bitmap, storage included.
void TBitmap32::Assign(const TBitmap32& bb32) {
  if (&bb32 == this) {
    return;
  }
  if (bb32.s_w <= 0 || bb32.s_h <= 0) {
    Clear();
    return;
  }
  s_w = bb32.s_w;
  s_h = bb32.s_h;
  s_data = bb32.s_data;
}

// A null or empty image clears the bitmap rather than failing; a valid one is converted to ARGB32
// when needed.
void TBitmap32::AssignDevice(const QImage& bbb) {
  if (bbb.isNull() || bbb.width() <= 0 || bbb.height() <= 0) {
    Clear();
    return;
  }
  RequireSize(bbb.width(), bbb.height());
  const QImage image =
      bbb.format() == QImage::Format_ARGB32 ? bbb : bbb.convertToFormat(QImage::Format_ARGB32);
  std::vector<TColor32> data(static_cast<std::size_t>(image.width()) *
                             static_cast<std::size_t>(image.height()));
  // Copied through scanLine row by row, so the image's line stride never enters the layout of
  // s_data.
  for (int y = 0; y < image.height(); ++y) {
    std::memcpy(&data[Index(0, y, image.width())], image.constScanLine(y),
                static_cast<std::size_t>(image.width()) * sizeof(TColor32));
  }
  s_w = image.width();
  s_h = image.height();
  s_data = std::move(data);
  // Applied after the copy so that images stored without alpha, which arrive with every alpha byte
  // 0, come out opaque.
  ApplyAlphaFixup(*this);
}

// Draws the picture over white, so its transparent parts become white before the copy; it then
// goes through AssignDevice.
void TBitmap32::AssignPicture(const QImage& graph) {
  if (graph.isNull() || graph.width() <= 0 || graph.height() <= 0) {
    Clear();
    return;
  }
  RequireSize(graph.width(), graph.height());
  QImage canvas(graph.size(), QImage::Format_ARGB32);
  canvas.fill(Qt::white);
  {
    QPainter painter(&canvas);
    painter.drawImage(0, 0, graph);
  }
  AssignDevice(canvas);
}

void TBitmap32::Clear() {
  s_w = 0;
  s_h = 0;
  // Swapping with an empty vector gives back the capacity, which clear() would keep.
  std::vector<TColor32>().swap(s_data);
}

// Non-positive sizes leave the bitmap as it was; otherwise every pixel is replaced by `col`, with
// none of the old picture kept.
void TBitmap32::Resize(std::int32_t neww, std::int32_t newh, TColor32 col) {
  if (neww <= 0 || newh <= 0) {
    return;
  }
  RequireSize(neww, newh);
  s_data.assign(static_cast<std::size_t>(neww) * static_cast<std::size_t>(newh), col);
  s_w = neww;
  s_h = newh;
}

// Unlike the other Resize, this keeps the old picture, placed in the new frame by `corner`; pixels
// outside it take `col`, and an unchanged size does nothing.
void TBitmap32::Resize(std::int32_t neww, std::int32_t newh, std::int32_t corner, TColor32 col) {
  if (neww < 1 || newh < 1 || (neww == s_w && newh == s_h)) {
    return;
  }
  RequireSize(neww, newh);
  TBitmap32 fresh(neww, newh, col);
  const std::int32_t dx = neww - s_w;
  const std::int32_t dy = newh - s_h;
  std::int32_t x = 0;
  std::int32_t y = 0;
  // The cases place the old picture: 8 top centre, 9 top right, 4 middle left, 5 centre, 6 middle
  // right, 1 bottom left, 2 bottom centre, 3 bottom right; any other value keeps it at the top
  // left. E.g. widening 10 to 15 with 5 puts it at x = 2.
  switch (corner) {
    case 8:
      x = HalfTowardZero(dx);
      break;
    case 9:
      x = dx;
      break;
    case 4:
      y = HalfTowardZero(dy);
      break;
    case 5:
      x = HalfTowardZero(dx);
      y = HalfTowardZero(dy);
      break;
    case 6:
      x = dx;
      y = HalfTowardZero(dy);
      break;
    case 1:
      y = dy;
      break;
    case 2:
      x = HalfTowardZero(dx);
      y = dy;
      break;
    case 3:
      x = dx;
      y = dy;
      break;
    default:
      break;
  }
  // A negative offset from a shrink is clipped by DrawPart, which crops the old picture on that
  // side.
  fresh.DrawPart(x, y, *this, 0, 0, s_w, s_h, kBlendCopy);
  *this = std::move(fresh);
}

// The box starts inverted (Left at the right edge, Right at 0), so when no alpha exceeds
// `tolerance` it comes back with Left > Right and Top > Bottom.
TRect32 TBitmap32::BoundingBox(std::int32_t tolerance) const {
  TRect32 box{s_w - 1, s_h - 1, 0, 0};
  if (Empty()) {
    return box;
  }
  for (std::int32_t y = 0; y < s_h; ++y) {
    const TColor32* row = &s_data[Index(0, y, s_w)];
    for (std::int32_t x = 0; x < s_w; ++x) {
      if (static_cast<std::int32_t>(row[x] >> 24) > tolerance) {
        box.Left = std::min(box.Left, x);
        box.Right = std::max(box.Right, x);
        box.Top = std::min(box.Top, y);
        box.Bottom = std::max(box.Bottom, y);
      }
    }
  }
  return box;
}

void TBitmap32::Crop(std::int32_t bound) {
  if (Empty()) {
    return;
  }
  const TRect32 box = BoundingBox(0);
  // The box's size plus `bound` on each side, in 64 bits so that a large margin cannot overflow.
  const std::int64_t neww = std::int64_t{box.Right} - box.Left + 1 + 2 * std::int64_t{bound};
  const std::int64_t newh = std::int64_t{box.Bottom} - box.Top + 1 + 2 * std::int64_t{bound};
  if (neww <= 0 || newh <= 0) {
    return;
  }
  RequireSize(neww, newh);
  TBitmap32 fresh(static_cast<std::int32_t>(neww), static_cast<std::int32_t>(newh));
  fresh.DrawPart(bound, bound, *this, box.Left, box.Top, box.Right - box.Left + 1,
                 box.Bottom - box.Top + 1, kBlendCopy);
  *this = std::move(fresh);
}

// `quality` is the number of sub-samples per axis in each target pixel, at least 1; 1 is
// nearest-neighbour sampling, larger values average a q by q grid.
void TBitmap32::Stretch(std::int32_t neww, std::int32_t newh, std::int32_t quality) {
  if (neww <= 0 || newh <= 0 || (neww == s_w && newh == s_h) || Empty()) {
    return;
  }
  RequireSize(neww, newh);
  const std::int64_t q = std::max(quality, 1);
  const std::int32_t oldw = s_w;
  const std::int32_t oldh = s_h;
  // `old` refers to s_data itself; it stays valid until commit moves the new pixels in, which is
  // why commit runs only after the loops.
  const std::vector<TColor32>& old = s_data;
  std::vector<TColor32> fresh(static_cast<std::size_t>(neww) * static_cast<std::size_t>(newh));
  const auto commit = [&] {
    s_data = std::move(fresh);
    s_w = neww;
    s_h = newh;
  };

  // Every sub-sample's source column and row, computed once: the per-pixel work is then sums.
  const auto sources = [q](std::int32_t count, std::int32_t oldSize) {
    // Sub-sample u of target j reads source floor((j + u / q) / scale), held inside the source.
    // E.g. 4 to 2 wide with q = 2: scale 0.5, target 0 reads columns 0 and 1, target 1 reads 2 and
    // 3.
    const double scale = static_cast<double>(count) / static_cast<double>(oldSize);
    std::vector<std::int32_t> at(static_cast<std::size_t>(count * q));
    for (std::int64_t j = 0; j < count; ++j) {
      for (std::int64_t u = 0; u < q; ++u) {
        const double s = std::floor(
            (static_cast<double>(u) / static_cast<double>(q) + static_cast<double>(j)) / scale);
        at[static_cast<std::size_t>(j * q + u)] =
            static_cast<std::int32_t>(std::clamp(s, 0.0, static_cast<double>(oldSize - 1)));
      }
    }
    return at;
  };
  const std::vector<std::int32_t> xs = sources(neww, oldw);
  const std::vector<std::int32_t> ys = sources(newh, oldh);

  if (q == 1) {
    for (std::int32_t i = 0; i < newh; ++i) {
      const TColor32* src = &old[Index(0, ys[static_cast<std::size_t>(i)], oldw)];
      TColor32* dst = &fresh[Index(0, i, neww)];
      for (std::int32_t j = 0; j < neww; ++j) {
        const TColor32 col = src[xs[static_cast<std::size_t>(j)]];
        // Any pixel with zero alpha becomes 0 in all four channels, so hidden colour in
        // transparent pixels never carries into the result.
        dst[j] = (col >> 24) != 0 ? col : 0;
      }
    }
    commit();
    return;
  }
  // Each channel's sum is divided by q * q and rounded; transparent samples count as 0 in the
  // colour channels as well as in alpha.
  const double divisor = static_cast<double>(q * q);
  for (std::int64_t i = 0; i < newh; ++i) {
    TColor32* dst = &fresh[Index(0, i, neww)];
    for (std::int64_t j = 0; j < neww; ++j) {
      std::uint64_t sum[4] = {0, 0, 0, 0};
      for (std::int64_t v = 0; v < q; ++v) {
        const TColor32* src = &old[Index(0, ys[static_cast<std::size_t>(i * q + v)], oldw)];
        for (std::int64_t u = 0; u < q; ++u) {
          // Masked rather than branched on: edges of shapes mix the two at random.
          const TColor32 sample = src[xs[static_cast<std::size_t>(j * q + u)]];
          const TColor32 col = (sample >> 24) != 0 ? sample : 0;
          sum[0] += col >> 24;
          sum[1] += (col >> 16) & 0xFF;
          sum[2] += (col >> 8) & 0xFF;
          sum[3] += col & 0xFF;
        }
      }
      TColor32 out = 0;
      for (const std::uint64_t s : sum) {
        // The sums run alpha, red, green, blue, so shifting each in from the right rebuilds the
        // ARGB order.
        out = (out << 8) | static_cast<TColor32>(platform::Round(static_cast<double>(s) / divisor));
      }
      dst[j] = out;
    }
  }
  commit();
}

TColor32 TBitmap32::GetPixel(std::int32_t x, std::int32_t y) const {
  // Reads outside the bitmap return kTransparent32 instead of failing; SetPixel below ignores such
  // writes.
  if (x < 0 || y < 0 || x >= s_w || y >= s_h || Empty()) {
    return kTransparent32;
  }
  return s_data[Index(x, y, s_w)];
}

void TBitmap32::SetPixel(std::int32_t x, std::int32_t y, TColor32 col) {
  if (x < 0 || y < 0 || x >= s_w || y >= s_h || Empty()) {
    return;
  }
  s_data[Index(x, y, s_w)] = col;
}

void TBitmap32::DrawPixel(std::int32_t x, std::int32_t y, TColor32 col, std::int32_t blendmode) {
  FillRect(x, y, 1, 1, col, blendmode);
}

void TBitmap32::FillRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                         TColor32 col, std::int32_t blendmode) {
  if (Empty()) {
    return;
  }
  // The edges are worked in 64 bits so that x + w cannot overflow, then clipped to the bitmap.
  const std::int64_t x0 = std::max<std::int64_t>(x, 0);
  const std::int64_t y0 = std::max<std::int64_t>(y, 0);
  const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{x} + w, s_w);
  const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{y} + h, s_h);
  if (x0 >= x1 || y0 >= y1) {
    return;
  }
  WithMode(blendmode, [&](auto mode) {
    for (std::int64_t row = y0; row < y1; ++row) {
      TColor32* dst = &s_data[Index(0, row, s_w)];
      for (std::int64_t i = x0; i < x1; ++i) {
        dst[i] = BlendOne<decltype(mode)::value>(dst[i], col);
      }
    }
  });
}

void TBitmap32::Fill(TColor32 col, std::int32_t blendmode) {
  // Copy mode writes every pixel directly; the other modes go through FillRect over the whole
  // bitmap.
  if (blendmode == kBlendCopy) {
    std::fill(s_data.begin(), s_data.end(), col);
  } else {
    FillRect(0, 0, s_w, s_h, col, blendmode);
  }
}

void TBitmap32::DrawPart(std::int32_t x, std::int32_t y, const TBitmap32& bm, std::int32_t xo,
                         std::int32_t yo, std::int32_t wo, std::int32_t ho,
                         std::int32_t blendmode) {
  // Drawing a bitmap onto itself reads from a copy, since source and target rows may overlap.
  if (&bm == this) {
    const TBitmap32 copy = bm;
    DrawPart(x, y, copy, xo, yo, wo, ho, blendmode);
    return;
  }
  Region r{x, y, xo, yo, wo, ho};
  if (Empty() || bm.Empty() || !ClipRegion(r, bm.s_w, bm.s_h, s_w, s_h)) {
    return;
  }
  WithMode(blendmode, [&](auto mode) {
    for (std::int64_t row = 0; row < r.h; ++row) {
      TColor32* dst = &s_data[Index(r.x, r.y + row, s_w)];
      const TColor32* src = &bm.s_data[Index(r.xo, r.yo + row, bm.s_w)];
      for (std::int64_t i = 0; i < r.w; ++i) {
        dst[i] = BlendOne<decltype(mode)::value>(dst[i], src[i]);
      }
    }
  });
}

void TBitmap32::Draw(std::int32_t x, std::int32_t y, const TBitmap32& bm, std::int32_t blendmode) {
  DrawPart(x, y, bm, 0, 0, bm.s_w, bm.s_h, blendmode);
}

// Lays `col` onto the target through the mask's alpha: 0 skips the pixel, 255 writes `col` as it
// is, and between them every channel, alpha included, is mixed by m.
void TBitmap32::ColorMaskedPart(std::int32_t x, std::int32_t y, const TBitmap32& bm,
                                std::int32_t xo, std::int32_t yo, std::int32_t wo, std::int32_t ho,
                                TColor32 col) {
  Region r{x, y, xo, yo, wo, ho};
  if (Empty() || bm.Empty() || !ClipRegion(r, bm.s_w, bm.s_h, s_w, s_h)) {
    return;
  }
  // The mask is read before the row it lands in is written, so `bm` may be this bitmap only
  // when the rows do not overlap; a copy settles every case.
  const TBitmap32 copy = &bm == this ? bm : TBitmap32();
  const TBitmap32& mask = &bm == this ? copy : bm;
  for (std::int64_t row = 0; row < r.h; ++row) {
    TColor32* dst = &s_data[Index(r.x, r.y + row, s_w)];
    const TColor32* src = &mask.s_data[Index(r.xo, r.yo + row, mask.s_w)];
    for (std::int64_t i = 0; i < r.w; ++i) {
      const std::uint32_t m = src[i] >> 24;
      if (m == 0) {
        continue;
      }
      if (m == 255) {
        dst[i] = col;
        continue;
      }
      TColor32 out = 0;
      for (int shift = 24; shift >= 0; shift -= 8) {
        const std::uint32_t c = (col >> shift) & 0xFF;
        const std::uint32_t t = (dst[i] >> shift) & 0xFF;
        // E.g. m = 64, colour byte 255, target byte 0 gives (16320 + 0) >> 8 = 63.
        out |= ((c * m + t * (256 - m)) >> 8) << shift;
      }
      dst[i] = out;
    }
  }
}

void TBitmap32::ColorMasked(std::int32_t x, std::int32_t y, const TBitmap32& bm, TColor32 col) {
  ColorMaskedPart(x, y, bm, 0, 0, bm.s_w, bm.s_h, col);
}

// The source region is clipped against both this bitmap and the image; without `blend` rows are
// copied as they are, alpha included, and with it the target becomes opaque wherever a source
// pixel is seen.
void TBitmap32::PaintPart(QImage& bm, std::int32_t x, std::int32_t y, std::int32_t xo,
                          std::int32_t yo, std::int32_t wo, std::int32_t ho, bool blend) const {
  if (!PaintableTarget(bm) || Empty()) {
    return;
  }
  Region r{x, y, xo, yo, wo, ho};
  if (!ClipRegion(r, s_w, s_h, bm.width(), bm.height())) {
    return;
  }
  for (std::int64_t row = 0; row < r.h; ++row) {
    TColor32* dst = TargetRow(bm, r.y + row) + r.x;
    const TColor32* src = &s_data[Index(r.xo, r.yo + row, s_w)];
    if (!blend) {
      std::memcpy(dst, src, static_cast<std::size_t>(r.w) * sizeof(TColor32));
      continue;
    }
    for (std::int64_t i = 0; i < r.w; ++i) {
      dst[i] = PaintPixel<256>(dst[i], src[i]);
    }
  }
}

void TBitmap32::Paint(QImage& bm, std::int32_t x, std::int32_t y, bool blend) const {
  PaintPart(bm, x, y, 0, 0, s_w, s_h, blend);
}

void TBitmap32::StretchPaintPart(QImage& bm, std::int32_t x, std::int32_t y, std::int32_t w,
                                 std::int32_t h, std::int32_t xo, std::int32_t yo, std::int32_t wo,
                                 std::int32_t ho, bool blend) const {
  if (!PaintableTarget(bm) || Empty() || wo <= 0 || ho <= 0 || w <= 0 || h <= 0 ||
      x >= bm.width() || y >= bm.height()) {
    return;
  }
  // An unscaled request goes to PaintPart, and so blends with the 256 weight rather than 255.
  if (w == wo && h == ho) {
    PaintPart(bm, x, y, xo, yo, wo, ho, blend);
    return;
  }
  // The source advance per target pixel in 16.16: 10 source columns over 20 target columns gives
  // 32768, each source column shown twice.
  const std::int64_t stepx = std::int64_t{wo} * kOne16 / w;
  const std::int64_t stepy = std::int64_t{ho} * kOne16 / h;
  const std::int64_t col0 = std::max<std::int64_t>(x, 0);
  // Only the target columns and rows inside the image are visited; the sample tables are still
  // measured from x and y.
  const std::int64_t col1 = std::min<std::int64_t>(std::int64_t{x} + w - 1, bm.width() - 1);
  const std::int64_t row0 = std::max<std::int64_t>(y, 0);
  const std::int64_t row1 = std::min<std::int64_t>(std::int64_t{y} + h - 1, bm.height() - 1);
  if (col0 > col1 || row0 > row1) {
    return;
  }
  const std::vector<std::int32_t> cols =
      SampleIndices(col0, col1 - col0 + 1, x, std::int64_t{xo} * kOne16, stepx, s_w);
  const std::vector<std::int32_t> rows =
      SampleIndices(row0, row1 - row0 + 1, y, std::int64_t{yo} * kOne16, stepy, s_h);
  for (std::int64_t row = row0; row <= row1; ++row) {
    const std::int32_t sy = rows[static_cast<std::size_t>(row - row0)];
    if (sy < 0) {
      continue;
    }
    TColor32* dst = TargetRow(bm, row) + col0;
    const TColor32* src = &s_data[Index(0, sy, s_w)];
    for (std::size_t i = 0; i < cols.size(); ++i) {
      const std::int32_t sx = cols[i];
      if (sx < 0) {
        continue;
      }
      dst[i] = blend ? PaintPixel<255>(dst[i], src[sx]) : src[sx];
    }
  }
}

void TBitmap32::StretchPaint(QImage& bm, std::int32_t x, std::int32_t y, std::int32_t w,
                             std::int32_t h, bool blend) const {
  StretchPaintPart(bm, x, y, w, h, 0, 0, s_w, s_h, blend);
}

// Unlike StretchPaintPart, the target size is fractional, and the walk runs to actualw and actualh
// (held to the image) rather than to x + w: with tiling the source repeats until then, and without
// it the walk stops once the source column or row reaches wo or ho.
void TBitmap32::StretchPaintTile(QImage& bm, std::int32_t x, std::int32_t y, float w, float h,
                                 std::int32_t xo, std::int32_t yo, std::int32_t wo, std::int32_t ho,
                                 bool blend, bool htiled, bool vtiled, std::int32_t actualw,
                                 std::int32_t actualh) const {
  if (!PaintableTarget(bm) || Empty() || wo <= 0 || ho <= 0 || !(w > 0) || !(h > 0) ||
      x >= bm.width() || y >= bm.height()) {
    return;
  }
  // Steps are floored to whole 16.16 units; the checks below also turn away NaN, since every
  // comparison with it is false.
  const double stepxReal = std::floor(static_cast<double>(wo) / w * kOne16);
  const double stepyReal = std::floor(static_cast<double>(ho) / h * kOne16);
  // A picture scaled down past 1 / 65536 of a pixel per source pixel has nothing to show.
  if (!(stepxReal < 0x1p40) || !(stepyReal < 0x1p40)) {
    return;
  }
  const auto stepx = static_cast<std::int64_t>(stepxReal);
  const auto stepy = static_cast<std::int64_t>(stepyReal);
  const double right = std::floor(static_cast<double>(w) + x);
  const double bottom = std::floor(static_cast<double>(h) + y);
  // Without tiling, a picture that ends at or above row 0 (or left of column 0) leaves nothing to
  // show.
  if ((!vtiled && bottom <= 0) || (!htiled && right <= 0)) {
    return;
  }
  const std::int64_t spanx = std::int64_t{wo} * kOne16;
  const std::int64_t spany = std::int64_t{ho} * kOne16;
  std::int64_t sy = std::int64_t{yo} * kOne16;
  std::int64_t top = y;
  if (top < 0) {
    // For a target starting above row 0, the source position is advanced by the skipped rows and
    // wrapped into the source span, as if those rows had been drawn; the columns do the same
    // below.
    sy = (sy + -top * stepy) % spany;
    top = 0;
  }
  std::int64_t sx0 = std::int64_t{xo} * kOne16;
  std::int64_t left = x;
  if (left < 0) {
    sx0 = (sx0 + -left * stepx) % spanx;
    left = 0;
  }
  const std::int64_t endx = std::min<std::int64_t>(actualw, bm.width());
  const std::int64_t endy = std::min<std::int64_t>(actualh, bm.height());
  for (std::int64_t row = top; row < endy; ++row) {
    const std::int64_t srow = sy >> 16;
    if (srow >= 0 && srow < s_h) {
      TColor32* dst = TargetRow(bm, row);
      const TColor32* src = &s_data[Index(0, srow, s_w)];
      std::int64_t sx = sx0;
      for (std::int64_t col = left; col < endx; ++col) {
        const std::int64_t scol = sx >> 16;
        if (scol >= 0 && scol < s_w) {
          dst[col] = blend ? PaintPixel<255>(dst[col], src[scol]) : src[scol];
        }
        sx += stepx;
        if ((sx >> 16) >= wo) {
          if (!htiled) {
            break;
          }
          // Tiling wraps the position by the span, so the fraction carried past the edge is kept.
          sx %= spanx;
        }
      }
    }
    sy += stepy;
    if ((sy >> 16) >= ho) {
      if (!vtiled) {
        break;
      }
      sy %= spany;
    }
  }
}

// An empty bitmap gives a null image; otherwise the rows are copied into a fresh ARGB32 image of
// the same size.
QImage TBitmap32::CreateBitmap() const {
  if (Empty()) {
    return QImage();
  }
  QImage image(s_w, s_h, QImage::Format_ARGB32);
  for (std::int32_t y = 0; y < s_h; ++y) {
    std::memcpy(image.scanLine(y), &s_data[Index(0, y, s_w)],
                static_cast<std::size_t>(s_w) * sizeof(TColor32));
  }
  return image;
}

// Writes the marker, the width and height and, for a non-empty picture, the byte count and then
// the raw pixels; any std::exception from the stream reports false.
bool TBitmap32::SaveToStream(model::CStream& str) const {
  try {
    str.WriteInteger(kStoredVersion);
    str.WriteInteger(s_w);
    str.WriteInteger(s_h);
    if (!Empty()) {
      const std::size_t bytes = s_data.size() * sizeof(TColor32);
      str.WriteInteger(static_cast<std::int32_t>(bytes));
      str.WriteBytes(s_data.data(), bytes);
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The marker, the size, the byte count and the bytes left in the stream are all checked before the
// pixel vector is allocated, and the bitmap only changes once every read has succeeded.
bool TBitmap32::LoadFromStream(model::CStream& str) {
  try {
    if (str.ReadInteger() != kStoredVersion) {
      return false;
    }
    const std::int32_t w = str.ReadInteger();
    const std::int32_t h = str.ReadInteger();
    if (!SizeAllowed(w, h)) {
      return false;
    }
    std::vector<TColor32> data;
    const std::int64_t pixels = std::int64_t{w} * h;
    // A zero-area picture has no byte count or pixels in the stream, matching SaveToStream.
    if (pixels > 0) {
      const std::int64_t bytes = pixels * std::int64_t{sizeof(TColor32)};
      if (str.ReadInteger() != bytes || str.Remaining() < static_cast<std::size_t>(bytes)) {
        return false;
      }
      data.resize(static_cast<std::size_t>(pixels));
      str.ReadBytes(data.data(), static_cast<std::size_t>(bytes));
    }
    s_w = w;
    s_h = h;
    s_data = std::move(data);
    return true;
  } catch (const model::StreamError&) {
    return false;
  }
}

TBitmap32 CheckerBitmap(std::int32_t w, std::int32_t h, std::int32_t size, TColor32 col1,
                        TColor32 col2) {
  TBitmap32 bmp(w, h);
  // `size` is held to at least 1 to keep the divisions defined.
  const std::int32_t side = std::max(size, 1);
  for (std::int32_t y = 0; y < bmp.s_h; ++y) {
    TColor32* row = &bmp.s_data[Index(0, y, bmp.s_w)];
    for (std::int32_t x = 0; x < bmp.s_w; ++x) {
      // Cells where the sum of cell column and cell row is odd take col1: with side 8, pixel (8,
      // 0) is col1 and (0, 0) is col2.
      row[x] = ((x / side + y / side) & 1) != 0 ? col1 : col2;
    }
  }
  return bmp;
}

TBitmap32 HueSaturationField(std::int32_t w, std::int32_t h) {
  TBitmap32 bmp(w, h);
  for (std::int32_t i = 0; i < bmp.s_h; ++i) {
    // The hue rises down the rows over the full byte range: with h = 256, row 128 has hue 128; the
    // rounding is masked to a byte.
    const auto hue = static_cast<std::uint8_t>(platform::Round(256.0 * i / h) & 0xFF);
    TColor32* row = &bmp.s_data[Index(0, i, bmp.s_w)];
    for (std::int32_t j = 0; j < bmp.s_w; ++j) {
      // x runs 0..512 across the width: the left half is fully saturated with the value rising
      // with x, and the right half has full value with saturation taken from 255 - x.
      const double x = 512.0 * j / w;
      // Round(x) reaches 256 just left of the middle; the value stays at its top there
      // instead of wrapping to black.
      row[j] =
          j < w / 2.0
              ? HSVToRGB(hue, 255, static_cast<std::uint8_t>(std::min(platform::Round(x), 255)),
                         255)
              : HSVToRGB(hue, static_cast<std::uint8_t>(platform::Round(255 - x) & 0xFF), 255, 255);
    }
  }
  return bmp;
}

TBitmap32 PaletteBitmap(std::int32_t w, std::int32_t h) {
  TBitmap32 bmp(w, h);
  if (bmp.Empty()) {
    return bmp;
  }
  // A grid of 6 columns by 9 rows; each cell is Round(w / 6) by Round(h / 9), placed at rounded
  // fractions of the size so that rounding does not drift along the grid.
  const std::int32_t cellw = platform::Round(w / 6.0);
  const std::int32_t cellh = platform::Round(h / 9.0);
  const auto cell = [&](std::int32_t col, std::int32_t row, std::uint8_t r, std::uint8_t g,
                        std::uint8_t b) {
    bmp.FillRect(platform::Round(col * w / 6.0), platform::Round(row * h / 9.0), cellw, cellh,
                 MakeColor32(r, g, b, 255), kBlendCopy);
  };
  // Each pair is a strong and a weak byte; the six columns spread them as red, yellow, green,
  // cyan, blue and magenta, and the seven rows set how deep and how light the colours are.
  const std::uint8_t pairs[7][2] = {{255, 0},  {64, 0},    {128, 0},  {192, 0},
                                    {255, 64}, {255, 128}, {255, 192}};
  for (std::int32_t row = 0; row < 7; ++row) {
    const std::uint8_t b = pairs[row][0];
    const std::uint8_t c = pairs[row][1];
    cell(0, row, b, c, c);
    cell(1, row, b, b, c);
    cell(2, row, c, b, c);
    cell(3, row, c, b, b);
    cell(4, row, c, c, b);
    cell(5, row, b, c, b);
  }
  // Row 7 holds six fixed greys from black to white.
  const std::uint8_t greys[6] = {0, 32, 64, 128, 192, 255};
  for (std::int32_t col = 0; col < 6; ++col) {
    cell(col, 7, greys[col], greys[col], greys[col]);
  }
  const std::int32_t rampy = platform::Round(8 * h / 9.0);
  for (std::int32_t i = 0; i <= 255; ++i) {
    const auto grey = static_cast<std::uint8_t>(i);
    // Row 8 is a grey ramp of 256 strips, each a pixel wider than w / 255 so that no gap shows
    // between them: with w = 510, strip i starts at 2i and is 3 wide.
    bmp.FillRect(static_cast<std::int32_t>(std::int64_t{i} * w / 255), rampy, w / 255 + 1, cellh,
                 MakeColor32(grey, grey, grey, 255), kBlendCopy);
  }
  return bmp;
}

// A single process-wide instance, created on first use; every backdrop reads it when it is built.
TTransparencySettings& TransparencySettings() {
  static TTransparencySettings settings;
  return settings;
}

// An opaque backdrop to show under transparent pixels: a checker of the two block colours when
// blockPattern is set, otherwise the single colour.
TBitmap32 TransparencyBackdrop(std::int32_t w, std::int32_t h) {
  const TTransparencySettings& settings = TransparencySettings();
  if (settings.blockPattern) {
    return CheckerBitmap(w, h, settings.blockSize, Color32FromColor(settings.blockColor1, 255),
                         Color32FromColor(settings.blockColor2, 255));
  }
  return TBitmap32(w, h, Color32FromColor(settings.singleColor, 255));
}

QImage TransparencyBackdropImage(std::int32_t w, std::int32_t h) {
  return TransparencyBackdrop(w, h).CreateBitmap();
}

}  // namespace imaging
