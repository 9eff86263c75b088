/*
 * Checks the 32-bit bitmap type and its colour helpers against worked values. It covers colour
 * packing and HSV conversion, per-pixel blend modes, size limits and resizing, clipped drawing,
 * and painting onto QImage targets. It also covers conversion to and from device images, the
 * stream format and the generated pictures. Pixels are TColor32 words with alpha in the top byte.
 * Numbered gives every pixel a distinct red and green. Device builds a Format_ARGB32 QImage, and
 * DevicePixel reads it back as the same words, so painted results compare directly with bitmap
 * data.
 */
#include "imaging/Bitmap32_Class.h"

#include "model/Support_Stream.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace imaging {
namespace {

// Every pixel different, so a misplaced copy shows.
TBitmap32 Numbered(std::int32_t w, std::int32_t h, std::uint8_t alpha = 255) {
  TBitmap32 bmp(w, h);
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      // Red is x + 1 and green is y + 1, so no pixel equals an untouched zero pixel. The uint8_t
      // casts wrap beyond 255 columns or rows.
      bmp.SetPixel(x, y,
                   MakeColor32(static_cast<std::uint8_t>(x + 1), static_cast<std::uint8_t>(y + 1),
                               0x5A, alpha));
    }
  }
  return bmp;
}

QImage Device(std::int32_t w, std::int32_t h, TColor32 col) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(col);
  return image;
}

TColor32 DevicePixel(const QImage& image, int x, int y) {
  // Reads a 32-bit word straight from the scan line. This only holds for 32-bit formats such as
  // the ARGB32 images that Device makes.
  return reinterpret_cast<const TColor32*>(image.constScanLine(y))[x];
}

std::vector<TColor32> DevicePixels(const QImage& image) {
  std::vector<TColor32> pixels;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      pixels.push_back(DevicePixel(image, x, y));
    }
  }
  return pixels;
}

TEST(Color32, ConversionsSwapRedAndBlue) {
  // MakeColor32 takes r, g, b, a and puts a in the top byte and r next, so 01, 02, 03, 04 gives
  // 0x04010203. TColor keeps red in the low byte and blue higher, so the conversions swap those
  // two bytes.
  EXPECT_EQ(MakeColor32(0x01, 0x02, 0x03, 0x04), 0x04010203u);
  EXPECT_EQ(Color32FromColor(platform::TColor(0x40, 0x80, 0xFF), 0x7F), 0x7F4080FFu);
  EXPECT_EQ(ColorFromColor32(0x7F4080FFu).Value(), 0x00FF8040u);
  // A system-colour reference keeps its top byte in TColor; only the channels cross over.
  EXPECT_EQ(Color32FromColor(platform::TColor(0x80000005u), 0xFF), 0xFF050000u);
}

TEST(Color32, HsvOfPrimariesAndGreysRoundTripsExactly) {
  // Primaries and greys land on exact hue bytes 0, 85 and 170 and convert back without loss. Alpha
  // passes through unchanged both ways.
  const struct {
    TColor32 col;
    THSV32 hsv;
  } cases[] = {
      {0xFFFF0000u, {0, 255, 255, 255}}, {0x8000FF00u, {85, 255, 255, 128}},
      {0x000000FFu, {170, 255, 255, 0}}, {0xFFFFFFFFu, {0, 0, 255, 255}},
      {0xFF000000u, {0, 0, 0, 255}},     {0xFF808080u, {0, 0, 128, 255}},
      {0x80FF8080u, {0, 127, 255, 128}},
  };
  for (const auto& c : cases) {
    // SCOPED_TRACE adds the colour, in hex, to any failure inside the loop.
    SCOPED_TRACE(testing::Message() << std::hex << c.col);
    EXPECT_EQ(RGBToHSV(c.col), c.hsv);
    EXPECT_EQ(HSVToRGB(c.hsv.h, c.hsv.s, c.hsv.v, c.hsv.a), c.col);
  }
}

TEST(Color32, HsvQuantisesHueToAByteAndTruncates) {
  // Hue 60, 180 and 300 fall between steps of the 256-step circle and come back lower.
  const struct {
    TColor32 col;
    THSV32 hsv;
    TColor32 back;
  } cases[] = {
      {0xFFFFFF00u, {42, 255, 255, 255}, 0xFFFFFC00u},
      {0xFF00FFFFu, {127, 255, 255, 255}, 0xFF00FFFBu},
      {0xFFFF00FFu, {212, 255, 255, 255}, 0xFFFC00FFu},
      {0xFF336699u, {148, 170, 153, 255}, 0xFF336799u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.col);
    // The hue is checked first, then HSVToRGB of that hue gives the slightly lower colour. Yellow,
    // for example, becomes hue 42 and comes back with green 0xFC.
    EXPECT_EQ(RGBToHSV(c.col), c.hsv);
    EXPECT_EQ(HSVToRGB(c.hsv.h, c.hsv.s, c.hsv.v, c.hsv.a), c.back);
  }
  // Hue byte 255 is a full circle, back at red.
  EXPECT_EQ(HSVToRGB(255, 255, 255, 7), 0x07FF0000u);
}

TEST(Color32, LerpRoundsHalvesToEven) {
  // Channels 0.5, 1.5, 2.5 and 3.5 at t = 0.5.
  EXPECT_EQ(LerpColor32(0x00000000u, 0x01030507u, 0.5), 0x00020204u);
  // t = 0 and t = 1 return the ends exactly. t = 7 still gives 0xFF in every channel, so no
  // channel wraps past a byte.
  EXPECT_EQ(LerpColor32(0x10203040u, 0xF0E0D0C0u, 0.0), 0x10203040u);
  EXPECT_EQ(LerpColor32(0x10203040u, 0xF0E0D0C0u, 1.0), 0xF0E0D0C0u);
  EXPECT_EQ(LerpColor32(0x00000000u, 0xFFFFFFFFu, 7.0), 0xFFFFFFFFu);
  // The TColor variant rounds the same way: red 1.5 goes to 2 and blue 127.5 goes to 128.
  EXPECT_EQ(LerpColor(platform::TColor(0, 10, 255), platform::TColor(3, 20, 0), 0.5).Value(),
            platform::TColor(2, 15, 128).Value());
}

// Each case is checked three ways: BlendPixel, FillRect on the right pixel of a two-pixel bitmap,
// and Draw of a one-pixel source. The left pixel of the filled bitmap must stay dst. For example,
// half-alpha red over opaque black gives red 0x7F with alpha kept at 0xFF.
TEST(BlendModes, WorkedValuesOfEveryMode) {
  const struct {
    std::int32_t mode;
    TColor32 dst;
    TColor32 src;
    TColor32 expected;
  } cases[] = {
      {kBlendCopy, 0xFF102030u, 0x00ABCDEFu, 0x00ABCDEFu},
      {kBlendNormal, 0xFF000000u, 0x80FF0000u, 0xFF7F0000u},
      {kBlendNormal, 0x00000000u, 0x80FF0000u, 0x80FF0000u},
      {kBlendNormal, 0x80000000u, 0x80FF0000u, 0xBFAA0000u},
      {kBlendNormal, 0x80000000u, 0xFF123456u, 0xFF123456u},
      {kBlendNormal, 0xFF808080u, 0x40204060u, 0xFF687078u},
      {kBlendNormal, 0xFF000000u, 0x01FFFFFFu, 0xFF000000u},
      {kBlendNormal, 0x01FF0000u, 0xFE0000FFu, 0xFE0000FFu},
      {kBlendErase, 0x80112233u, 0x40FFFFFFu, 0x40112233u},
      {kBlendErase, 0x20112233u, 0x40FFFFFFu, 0x00112233u},
      {kBlendUnerase, 0xE0112233u, 0x40000000u, 0xFF112233u},
      {kBlendUnerase, 0x10112233u, 0x40000000u, 0x50112233u},
      {kBlendColorize, 0x80FF0000u, 0x010000FFu, 0x800000FFu},
      {kBlendColorize, 0xC0FF8080u, 0xFF336699u, 0xC080C1FFu},
      {kBlendColorize, 0xFF808080u, 0xFF0000FFu, 0xFF808080u},
      {kBlendDarken, 0xFF102005u, 0xFF000000u, 0xFF001000u},
      {kBlendDarken, 0x80645A0Au, 0x80000000u, 0x805B5101u},
      {kBlendLighten, 0x00FFFE00u, 0x0F000000u, 0x00FFFF01u},
      {kBlendLighten, 0x80F0F0F0u, 0xFF000000u, 0x80FFFFFFu},
      {kBlendSaturate, 0xC0FF8080u, 0xFF000000u, 0xC0FF7070u},
      {kBlendSaturate, 0xC0FF8080u, 0x10000000u, 0xC0FF7E7Eu},
      {kBlendSaturate, 0xFF808080u, 0xFF000000u, 0xFF808080u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "mode " << c.mode << std::hex << " dst " << c.dst << " src " << c.src);
    EXPECT_EQ(BlendPixel(c.dst, c.src, c.mode), c.expected);
    TBitmap32 filled(2, 1, c.dst);
    filled.FillRect(1, 0, 1, 1, c.src, c.mode);
    EXPECT_EQ(filled.GetPixel(0, 0), c.dst);
    EXPECT_EQ(filled.GetPixel(1, 0), c.expected);
    TBitmap32 drawn(1, 1, c.dst);
    drawn.Draw(0, 0, TBitmap32(1, 1, c.src), c.mode);
    EXPECT_EQ(drawn.GetPixel(0, 0), c.expected);
  }
}

// Sweeps eight alphas for both dst and src, including 0, 1, 254, 255 and the 15/16 step of darken,
// over four dst colours. The rules are stated as formulas rather than as a table.
TEST(BlendModes, AlphaGridRules) {
  const std::uint32_t alphas[] = {0, 1, 15, 16, 127, 128, 254, 255};
  const TColor32 colours[] = {0x00000000u, 0x00F0A050u, 0x0010FF08u, 0x00808080u};
  for (const std::uint32_t da : alphas) {
    for (const std::uint32_t c : alphas) {
      for (const TColor32 dc : colours) {
        const TColor32 dst = dc | (da << 24);
        const TColor32 src = 0x00C04020u | (c << 24);
        SCOPED_TRACE(testing::Message() << std::hex << "dst " << dst << " src " << src);
        EXPECT_EQ(BlendPixel(dst, src, kBlendCopy), src);
        // Copy returns src at every alpha, even 0. A src alpha of 0 leaves dst unchanged in modes
        // 1 to 7.
        if (c == 0) {
          for (std::int32_t mode = 1; mode <= 7; ++mode) {
            EXPECT_EQ(BlendPixel(dst, src, mode), dst) << "mode " << mode;
          }
          continue;
        }
        const TColor32 blended = BlendPixel(dst, src, kBlendNormal);
        if (c == 255) {
          EXPECT_EQ(blended, src);
        } else if (da == 255) {
          EXPECT_EQ(blended >> 24, 255u);
        } else {
          // Alpha is src alpha plus dst alpha scaled by what src leaves, truncated: 128 over 128
          // gives 128 + 128 * 127 / 255 = 191, the 0xBF of the worked table.
          EXPECT_EQ(blended >> 24, c + da * (255 - c) / 255);
        }
        // Erase subtracts src alpha from dst alpha, stopping at 0. Unerase adds it, stopping at
        // 255. Both keep the dst colour bits.
        EXPECT_EQ(BlendPixel(dst, src, kBlendErase),
                  (dst & 0xFFFFFFu) | ((da > c ? da - c : 0) << 24));
        EXPECT_EQ(BlendPixel(dst, src, kBlendUnerase),
                  (dst & 0xFFFFFFu) | (std::min(da + c, 255u) << 24));
        // Darken and lighten move every colour channel by (c >> 4) + 1 and keep alpha.
        const std::uint32_t d = (c >> 4) + 1;
        const TColor32 darker = BlendPixel(dst, src, kBlendDarken);
        const TColor32 lighter = BlendPixel(dst, src, kBlendLighten);
        EXPECT_EQ(darker >> 24, da);
        EXPECT_EQ(lighter >> 24, da);
        for (const int shift : {0, 8, 16}) {
          const std::uint32_t ch = (dst >> shift) & 0xFF;
          EXPECT_EQ((darker >> shift) & 0xFF, ch > d ? ch - d : 0);
          EXPECT_EQ((lighter >> shift) & 0xFF, std::min(ch + d, 255u));
        }
      }
    }
  }
}

TEST(BlendModes, UnknownModeChangesNothing) {
  // Modes above the known range or negative return dst, and Fill with mode 9 writes nothing.
  EXPECT_EQ(BlendPixel(0x12345678u, 0xFFFFFFFFu, 8), 0x12345678u);
  EXPECT_EQ(BlendPixel(0x12345678u, 0xFFFFFFFFu, -1), 0x12345678u);
  TBitmap32 bmp(2, 2, 0x12345678u);
  bmp.Fill(0xFFFFFFFFu, 9);
  EXPECT_EQ(bmp.s_data, std::vector<TColor32>(4, 0x12345678u));
}

TEST(Bitmap32Size, ConstructionResizeAndAssign) {
  // A construction colour fills every pixel, and without one every pixel is 0. A non-positive size
  // gives an empty bitmap with width 0.
  TBitmap32 bmp(3, 2, 0x11223344u);
  EXPECT_EQ(bmp.s_w, 3);
  EXPECT_EQ(bmp.s_h, 2);
  EXPECT_EQ(bmp.s_data, std::vector<TColor32>(6, 0x11223344u));
  EXPECT_EQ(TBitmap32(2, 2).s_data, std::vector<TColor32>(4, 0u));
  EXPECT_TRUE(TBitmap32(0, 5).Empty());
  EXPECT_EQ(TBitmap32(-1, 5).s_w, 0);

  bmp.Resize(3, 2);  // the same size still clears
  EXPECT_EQ(bmp.s_data, std::vector<TColor32>(6, 0u));
  bmp.Resize(4, 1, 0xFFu);
  EXPECT_EQ(bmp.s_data, std::vector<TColor32>(4, 0xFFu));
  // A zero or negative dimension makes Resize do nothing, so the 4 x 1 pixels from the call before
  // stay.
  bmp.Resize(0, 7, 0x1u);
  bmp.Resize(7, -1, 0x1u);
  EXPECT_EQ(bmp.s_w, 4);
  EXPECT_EQ(bmp.s_data, std::vector<TColor32>(4, 0xFFu));

  const TBitmap32 source = Numbered(2, 2);
  bmp.Assign(source);
  EXPECT_EQ(bmp.s_w, 2);
  EXPECT_EQ(bmp.s_data, source.s_data);
  // Assigning a bitmap to itself keeps its pixels.
  bmp.Assign(bmp);
  EXPECT_EQ(bmp.s_data, source.s_data);
  // A source with a height but no width makes Assign produce 0 x 0 with no data.
  TBitmap32 noWidth;
  noWidth.s_h = 5;
  bmp.Assign(noWidth);
  EXPECT_EQ(bmp.s_w, 0);
  EXPECT_EQ(bmp.s_h, 0);
  EXPECT_TRUE(bmp.s_data.empty());

  bmp = source;
  bmp.Clear();
  EXPECT_EQ(bmp.s_w, 0);
  EXPECT_EQ(bmp.s_h, 0);
  EXPECT_TRUE(bmp.Empty());
}

TEST(Bitmap32Size, PicturesPastTheCapAreRefused) {
  // The sizes are 64-bit, so overflowing products are caught. 8192 x 16384 = 2^27 pixels passes
  // and 16384 x 16384 = 2^28 fails, so the cap lies at or above 2^27 and below 2^28.
  EXPECT_TRUE(SizeAllowed(1 << 13, 1 << 14));
  EXPECT_FALSE(SizeAllowed(1 << 14, 1 << 14));
  EXPECT_FALSE(SizeAllowed(std::int64_t{1} << 31, 1));
  EXPECT_FALSE(SizeAllowed(-1, -1));
  // The constructor, Resize and Stretch throw length_error past the cap, and a refused Resize or
  // Stretch leaves the bitmap as it was.
  EXPECT_THROW(TBitmap32(1 << 14, 1 << 14), std::length_error);
  TBitmap32 bmp(2, 2);
  EXPECT_THROW(bmp.Resize(65536, 65536), std::length_error);
  EXPECT_THROW(bmp.Stretch(1 << 30, 2, 1), std::length_error);
  EXPECT_EQ(bmp.s_w, 2);
  EXPECT_EQ(bmp.s_data.size(), 4u);
}

TEST(Bitmap32Pixels, OutsideReadsTransparentAndWritesNothing) {
  TBitmap32 bmp = Numbered(3, 2);
  const std::vector<TColor32> before = bmp.s_data;
  const struct {
    std::int32_t x, y;
  } outside[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {INT32_MIN, 0}, {0, INT32_MAX}};
  // Every point outside, the int32 extremes included, reads 0 and ignores both SetPixel and
  // DrawPixel.
  for (const auto& p : outside) {
    EXPECT_EQ(bmp.GetPixel(p.x, p.y), 0u);
    bmp.SetPixel(p.x, p.y, 0xFFFFFFFFu);
    bmp.DrawPixel(p.x, p.y, 0xFFFFFFFFu, kBlendNormal);
  }
  EXPECT_EQ(bmp.s_data, before);
  bmp.SetPixel(2, 1, 0x00000001u);  // stored unchanged, alpha 0 included
  EXPECT_EQ(bmp.GetPixel(2, 1), 0x00000001u);
  // Storage is row-major: pixel (x, y) is at index x + y * width.
  EXPECT_EQ(bmp.s_data[2 + 1 * 3], 0x00000001u);

  // A width set with no pixel data must not index the empty vector on get, set or fill.
  TBitmap32 noPixels;
  noPixels.s_w = 4;
  EXPECT_EQ(noPixels.GetPixel(0, 0), 0u);
  noPixels.SetPixel(0, 0, 1);
  noPixels.FillRect(0, 0, 4, 4, 1, kBlendCopy);
  EXPECT_TRUE(noPixels.s_data.empty());
}

TEST(Bitmap32Pixels, FillRectAndFillClip) {
  const struct {
    std::int32_t x, y, w, h;
  } rects[] = {{-2, -2, 4, 3}, {3, 2, 5, 5}, {1, 1, 0, 2},         {1, 1, 2, -1},
               {-9, 1, 99, 1}, {4, 0, 1, 1}, {INT32_MAX, 0, 5, 5}, {INT32_MIN, 0, INT32_MAX, 3}};
  // The rectangles cross each edge, have zero or negative sizes, or have an x + w that overflows
  // int32. Each is checked per pixel against 64-bit arithmetic, so FillRect must clip without
  // wrapping.
  for (const auto& r : rects) {
    SCOPED_TRACE(testing::Message() << r.x << "," << r.y << " " << r.w << "x" << r.h);
    TBitmap32 bmp(4, 3, 0x01000000u);
    bmp.FillRect(r.x, r.y, r.w, r.h, 0xFF00FF00u, kBlendCopy);
    for (std::int32_t y = 0; y < 3; ++y) {
      for (std::int32_t x = 0; x < 4; ++x) {
        const bool inside = std::int64_t{x} >= r.x && std::int64_t{x} < std::int64_t{r.x} + r.w &&
                            std::int64_t{y} >= r.y && std::int64_t{y} < std::int64_t{r.y} + r.h;
        EXPECT_EQ(bmp.GetPixel(x, y), inside ? 0xFF00FF00u : 0x01000000u) << x << "," << y;
      }
    }
  }
  TBitmap32 bmp(2, 2, 0xFF000000u);
  // A copy fill writes the colour even with alpha 0. A normal fill over transparent pixels then
  // gives the source colour unchanged.
  bmp.Fill(0x00000000u, kBlendCopy);
  EXPECT_EQ(bmp.s_data, std::vector<TColor32>(4, 0u));
  bmp.Fill(0x80FF0000u, kBlendNormal);
  EXPECT_EQ(bmp.s_data, std::vector<TColor32>(4, 0x80FF0000u));
}

// Clipping never changes where a source pixel lands: target = source + (x - xo), wherever
// the source pixel lies inside both the region and `bm`, and the target inside this bitmap.
struct Placement {
  // x and y place the region in the target. xo, yo, wo and ho select the region of the source.
  std::int32_t x, y, xo, yo, wo, ho;
};

// Pairs seven offsets with five sizes, taking y and yo from x and xo so both axes see different
// values: x = -3, xo = 4, wo = 2 gives y = -1, yo = 3, ho = 3. Three placements at the int32
// limits add cases where x - xo or xo + wo overflow 32 bits.
std::vector<Placement> EdgePlacements() {
  std::vector<Placement> placements;
  const std::int32_t offsets[] = {-4, -3, -1, 0, 1, 3, 4};
  const std::int32_t sizes[] = {0, 1, 2, 3, 5};
  for (const std::int32_t x : offsets) {
    for (const std::int32_t xo : offsets) {
      for (const std::int32_t wo : sizes) {
        placements.push_back({x, -x / 2, xo, xo / 2 + 1, wo, 5 - wo});
      }
    }
  }
  placements.push_back({INT32_MAX, 0, 0, 0, 3, 3});
  placements.push_back({0, 0, INT32_MIN, 0, INT32_MAX, 3});
  placements.push_back({INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX});
  return placements;
}

// Maps a target pixel back to source sx = tx - (x - xo) in 64 bits, so x = 1, xo = 0 maps target 2
// to source 1. The pixel counts only if it lies both in the region and in the source bitmap.
bool Covered(const Placement& p, std::int64_t tx, std::int64_t ty, std::int64_t srcW,
             std::int64_t srcH) {
  const std::int64_t sx = tx - (std::int64_t{p.x} - p.xo);
  const std::int64_t sy = ty - (std::int64_t{p.y} - p.yo);
  return sx >= p.xo && sx < std::int64_t{p.xo} + p.wo && sy >= p.yo &&
         sy < std::int64_t{p.yo} + p.ho && sx >= 0 && sx < srcW && sy >= 0 && sy < srcH;
}

TEST(Bitmap32Clipping, DrawPartAndColorMaskedPartAtEveryEdge) {
  const TBitmap32 source = Numbered(3, 3);
  for (const Placement& p : EdgePlacements()) {
    SCOPED_TRACE(testing::Message() << "at " << p.x << "," << p.y << " from " << p.xo << "," << p.yo
                                    << " " << p.wo << "x" << p.ho);
    TBitmap32 drawn(4, 4, 0x01010101u);
    // At every target pixel, DrawPart must copy the mapped source pixel where covered.
    // ColorMaskedPart, masked by an opaque source, must write the full colour there. Every
    // uncovered pixel keeps its fill.
    drawn.DrawPart(p.x, p.y, source, p.xo, p.yo, p.wo, p.ho, kBlendCopy);
    TBitmap32 masked(4, 4, 0x01010101u);
    masked.ColorMaskedPart(p.x, p.y, source, p.xo, p.yo, p.wo, p.ho, 0xFFABCDEFu);
    for (std::int32_t ty = 0; ty < 4; ++ty) {
      for (std::int32_t tx = 0; tx < 4; ++tx) {
        const bool covered = Covered(p, tx, ty, 3, 3);
        const TColor32 expected =
            covered ? source.GetPixel(static_cast<std::int32_t>(tx - (std::int64_t{p.x} - p.xo)),
                                      static_cast<std::int32_t>(ty - (std::int64_t{p.y} - p.yo)))
                    : 0x01010101u;
        ASSERT_EQ(drawn.GetPixel(tx, ty), expected) << tx << "," << ty;
        ASSERT_EQ(masked.GetPixel(tx, ty), covered ? 0xFFABCDEFu : 0x01010101u) << tx << "," << ty;
      }
    }
  }
}

TEST(Bitmap32Clipping, PaintPartAtEveryEdge) {
  const TBitmap32 source = Numbered(3, 3);
  for (const Placement& p : EdgePlacements()) {
    SCOPED_TRACE(testing::Message() << "at " << p.x << "," << p.y << " from " << p.xo << "," << p.yo
                                    << " " << p.wo << "x" << p.ho);
    QImage target = Device(4, 4, 0x01010101u);
    // PaintPart onto a QImage keeps the same placement rule, and with blending off it writes the
    // source word unchanged.
    source.PaintPart(target, p.x, p.y, p.xo, p.yo, p.wo, p.ho, false);
    for (int ty = 0; ty < 4; ++ty) {
      for (int tx = 0; tx < 4; ++tx) {
        const TColor32 expected =
            Covered(p, tx, ty, 3, 3)
                ? source.GetPixel(static_cast<std::int32_t>(tx - (std::int64_t{p.x} - p.xo)),
                                  static_cast<std::int32_t>(ty - (std::int64_t{p.y} - p.yo)))
                : 0x01010101u;
        ASSERT_EQ(DevicePixel(target, tx, ty), expected) << tx << "," << ty;
      }
    }
  }
}

TEST(Bitmap32Drawing, ColorMaskWeighsEveryChannelByTheMask) {
  // The mask's alpha alone scales every channel of the colour, alpha included. Alpha 0 writes
  // nothing, 0x80 turns 0xFFFF8040 into 0x7F7F4020, and 0xFF writes the colour itself. The mask's
  // colour bits play no part.
  TBitmap32 mask(3, 1);
  mask.SetPixel(0, 0, 0x00FFFFFFu);
  mask.SetPixel(1, 0, 0x80000000u);
  mask.SetPixel(2, 0, 0xFF000000u);
  TBitmap32 bmp(3, 1, 0x00000000u);
  bmp.ColorMasked(0, 0, mask, 0xFFFF8040u);
  EXPECT_EQ(bmp.GetPixel(0, 0), 0x00000000u);
  EXPECT_EQ(bmp.GetPixel(1, 0), 0x7F7F4020u);
  EXPECT_EQ(bmp.GetPixel(2, 0), 0xFFFF8040u);
}

TEST(Bitmap32Drawing, DrawingABitmapOntoItselfReadsTheOldPixels) {
  TBitmap32 bmp = Numbered(4, 1);
  const TBitmap32 old = bmp;
  // Drawing a bitmap onto itself one pixel to the right must read the old pixels, so pixel x gets
  // old pixel x - 1 and pixel 0 keeps its own.
  bmp.DrawPart(1, 0, bmp, 0, 0, 4, 1, kBlendCopy);
  EXPECT_EQ(bmp.GetPixel(0, 0), old.GetPixel(0, 0));
  for (std::int32_t x = 1; x < 4; ++x) {
    EXPECT_EQ(bmp.GetPixel(x, 0), old.GetPixel(x - 1, 0));
  }
  // The colour has alpha 0, so a mask read after it was painted would skip the last pixel.
  TBitmap32 masked(4, 1, 0xFF000000u);
  masked.SetPixel(0, 0, 0x00FFFFFFu);
  // Pixel 1 is masked by old pixel 0, whose alpha is 0, and stays black. Pixels 2 and 3 are masked
  // by opaque old pixels and get the colour.
  masked.ColorMaskedPart(1, 0, masked, 0, 0, 4, 1, 0x000000FFu);
  EXPECT_EQ(masked.s_data,
            (std::vector<TColor32>{0x00FFFFFFu, 0xFF000000u, 0x000000FFu, 0x000000FFu}));
}

// The corner code places the 2 x 2 picture in the 5 x 5 result. Codes 1 to 3 use the bottom row, 4
// to 6 the middle and 7 to 9 the top, each left, centre, right. The centre is (5 - 2) / 2 = 1.
// Codes 0 and 7 and unknown codes such as 42 put the picture top left.
TEST(Bitmap32Geometry, ResizeKeepsThePictureAtTheCorner) {
  const struct {
    std::int32_t corner;
    std::int32_t x, y;
  } cases[] = {{7, 0, 0}, {0, 0, 0}, {42, 0, 0}, {8, 1, 0}, {9, 3, 0}, {4, 0, 1},
               {5, 1, 1}, {6, 3, 1}, {1, 0, 3},  {2, 1, 3}, {3, 3, 3}};
  const TBitmap32 old = Numbered(2, 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "corner " << c.corner);
    TBitmap32 bmp = old;
    bmp.Resize(5, 5, c.corner, 0x11111111u);
    ASSERT_EQ(bmp.s_w, 5);
    ASSERT_EQ(bmp.s_h, 5);
    for (std::int32_t y = 0; y < 5; ++y) {
      for (std::int32_t x = 0; x < 5; ++x) {
        const bool fromOld = x >= c.x && x < c.x + 2 && y >= c.y && y < c.y + 2;
        EXPECT_EQ(bmp.GetPixel(x, y), fromOld ? old.GetPixel(x - c.x, y - c.y) : 0x11111111u)
            << x << "," << y;
      }
    }
  }
}

TEST(Bitmap32Geometry, ShrinkingHalvesTowardZero) {
  const TBitmap32 old = Numbered(5, 5);
  TBitmap32 bmp = old;
  bmp.Resize(2, 2, 5, 0u);  // half of -3 is -1, so old (1, 1) lands at (0, 0)
  EXPECT_EQ(bmp.s_data, (std::vector<TColor32>{old.GetPixel(1, 1), old.GetPixel(2, 1),
                                               old.GetPixel(1, 2), old.GetPixel(2, 2)}));
  bmp = old;
  bmp.Resize(5, 5, 3, 0u);  // unchanged size: nothing, not even the fill
  EXPECT_EQ(bmp.s_data, old.s_data);
  // A zero dimension is ignored here too.
  bmp.Resize(0, 5, 3, 0u);
  EXPECT_EQ(bmp.s_data, old.s_data);
}

TEST(Bitmap32Geometry, BoundingBoxCountsAlphaAboveTheTolerance) {
  // The box is inclusive left, top, right, bottom over pixels whose alpha exceeds the tolerance.
  // With no such pixel it is the inverted (w - 1, h - 1, 0, 0), and tolerance -1 counts every
  // pixel.
  TBitmap32 bmp(6, 5);
  EXPECT_EQ(bmp.BoundingBox(0), (TRect32{5, 4, 0, 0}));
  bmp.SetPixel(1, 3, 0x10000000u);
  bmp.SetPixel(4, 1, 0x11000000u);
  EXPECT_EQ(bmp.BoundingBox(0), (TRect32{1, 1, 4, 3}));
  EXPECT_EQ(bmp.BoundingBox(0x10), (TRect32{4, 1, 4, 1}));
  EXPECT_EQ(bmp.BoundingBox(0x11), (TRect32{5, 4, 0, 0}));
  EXPECT_EQ(bmp.BoundingBox(-1), (TRect32{0, 0, 5, 4}));
}

TEST(Bitmap32Geometry, CropKeepsTheVisiblePartAndAMargin) {
  TBitmap32 bmp(7, 8, 0x00FFFFFFu);
  bmp.SetPixel(3, 4, 0x80123456u);
  TBitmap32 tight = bmp;
  // Crop(0) trims to the single visible pixel. Crop(2) keeps two pixels each side, 1 + 2 * 2 = 5,
  // and those margins come back as 0, not the old 0x00FFFFFF.
  tight.Crop(0);
  EXPECT_EQ(tight.s_w, 1);
  EXPECT_EQ(tight.s_h, 1);
  EXPECT_EQ(tight.GetPixel(0, 0), 0x80123456u);

  TBitmap32 margin = bmp;
  margin.Crop(2);
  EXPECT_EQ(margin.s_w, 5);
  EXPECT_EQ(margin.s_h, 5);
  EXPECT_EQ(margin.GetPixel(2, 2), 0x80123456u);
  margin.SetPixel(2, 2, 0);
  EXPECT_EQ(margin.s_data, std::vector<TColor32>(25, 0u));

  TBitmap32 empty;
  // Cropping an empty bitmap leaves it empty.
  empty.Crop(3);
  EXPECT_TRUE(empty.Empty());
  EXPECT_EQ(empty.s_w, 0);
  TBitmap32 negative = bmp;
  negative.Crop(-1);  // 1 - 2 leaves nothing
  EXPECT_EQ(negative.s_data, bmp.s_data);
}

TEST(Bitmap32Stretch, QualityOneSamplesTheNearestPixel) {
  const TBitmap32 old = Numbered(2, 2);
  TBitmap32 bmp = old;
  // With quality 1, target column x takes source column x * from / to, rounded down. So 2 to 4
  // doubles each pixel, 5 to 2 picks columns 0 and 2, and 1 to 3 repeats column 0.
  bmp.Stretch(4, 4, 1);
  for (std::int32_t y = 0; y < 4; ++y) {
    for (std::int32_t x = 0; x < 4; ++x) {
      EXPECT_EQ(bmp.GetPixel(x, y), old.GetPixel(x / 2, y / 2)) << x << "," << y;
    }
  }
  const struct {
    std::int32_t from, to;
    std::vector<std::int32_t> columns;
  } ratios[] = {{3, 2, {0, 1}}, {2, 3, {0, 0, 1}}, {5, 2, {0, 2}}, {1, 3, {0, 0, 0}}};
  for (const auto& r : ratios) {
    SCOPED_TRACE(testing::Message() << r.from << " to " << r.to);
    TBitmap32 row = Numbered(r.from, 1);
    const TBitmap32 before = row;
    row.Stretch(r.to, 1, 0);  // quality below 1 counts as 1
    ASSERT_EQ(row.s_w, r.to);
    for (std::int32_t x = 0; x < r.to; ++x) {
      EXPECT_EQ(row.GetPixel(x, 0), before.GetPixel(r.columns[static_cast<std::size_t>(x)], 0));
    }
  }
  // A transparent sample contributes nothing, not even its colour.
  TBitmap32 hidden(1, 1, 0x00FFFFFFu);
  hidden.Stretch(2, 1, 1);
  EXPECT_EQ(hidden.s_data, std::vector<TColor32>(2, 0u));
}

TEST(Bitmap32Stretch, HigherQualityAveragesAndRoundsHalvesToEven) {
  // Opaque and transparent alternate; halving puts two of each under every pixel.
  TBitmap32 checker = CheckerBitmap(4, 4, 1, 0x00000000u, 0xFFC8C8C9u);
  checker.Stretch(2, 2, 2);
  // Alpha 510 / 4 = 127.5 goes to 128; blue 402 / 4 = 100.5 goes to 100.
  EXPECT_EQ(checker.s_data, std::vector<TColor32>(4, 0x80646464u));

  TBitmap32 three(3, 1);
  three.SetPixel(0, 0, 0xFF000003u);
  three.SetPixel(1, 0, 0xFF000006u);
  three.SetPixel(2, 0, 0xFF000008u);
  three.Stretch(1, 1, 3);  // every column sampled three times: 51 / 9 rounds to 6
  EXPECT_EQ(three.s_data, std::vector<TColor32>{0xFF000006u});

  TBitmap32 up = Numbered(2, 1);
  up.Stretch(3, 1, 2);  // pixel 1 straddles: sub-samples at columns 0 and 1
  EXPECT_EQ(up.GetPixel(0, 0), 0xFF01015Au);
  EXPECT_EQ(up.GetPixel(1, 0), 0xFF02015Au);  // red (1 + 1 + 2 + 2) / 4 = 1.5 goes to 2
  EXPECT_EQ(up.GetPixel(2, 0), 0xFF02015Au);
}

TEST(Bitmap32Stretch, NothingOnEmptyOrUnchangedInput) {
  // Stretch does nothing to an empty bitmap, to one with a height but no width, to an unchanged
  // size, or to a zero or negative target. Going from 3 x 2 to 1 x 1 at quality 1 keeps pixel (0,
  // 0).
  TBitmap32 empty;
  empty.Stretch(4, 4, 2);
  EXPECT_TRUE(empty.Empty());
  TBitmap32 noWidth;
  noWidth.s_h = 3;
  noWidth.Stretch(2, 2, 1);
  EXPECT_TRUE(noWidth.Empty());
  const TBitmap32 old = Numbered(3, 2);
  TBitmap32 bmp = old;
  bmp.Stretch(3, 2, 4);
  bmp.Stretch(0, 5, 1);
  bmp.Stretch(5, -1, 1);
  EXPECT_EQ(bmp.s_data, old.s_data);
  bmp.Stretch(1, 1, 1);
  EXPECT_EQ(bmp.s_data, std::vector<TColor32>{old.GetPixel(0, 0)});
}

TEST(Bitmap32Display, PaintersBlendOntoAnOpaqueTarget) {
  const TBitmap32 src(2, 2, 0x80FF0000u);
  QImage target = Device(4, 4, 0xFF0000FFu);
  src.Paint(target, 0, 0, true);  // 1:1 weighs the target by 256 - a
  EXPECT_EQ(DevicePixel(target, 0, 0), 0xFF7F007Fu);
  target = Device(4, 4, 0xFF0000FFu);
  src.StretchPaint(target, 0, 0, 4, 4, true);  // stretched by 255 - a
  EXPECT_EQ(DevicePixels(target), std::vector<TColor32>(16, 0xFF7F007Eu));

  // With blending off, both painters copy every word, alpha 0 included. With it on, a transparent
  // pixel leaves the target alone. An opaque pixel is copied, and 0x40 white over transparent
  // black gives 0x3F per channel with opaque alpha.
  TBitmap32 mixed(3, 1);
  mixed.SetPixel(0, 0, 0x00FFFFFFu);
  mixed.SetPixel(1, 0, 0xFF112233u);
  mixed.SetPixel(2, 0, 0x40FFFFFFu);
  for (const bool stretched : {false, true}) {
    QImage t = Device(3, 1, 0x00000000u);
    if (stretched) {
      mixed.StretchPaintPart(t, 0, 0, 3, 1, 0, 0, 3, 1, false);
    } else {
      mixed.Paint(t, 0, 0, false);
    }
    EXPECT_EQ(DevicePixels(t), mixed.s_data);
  }
  QImage t = Device(3, 1, 0x00000000u);
  mixed.Paint(t, 0, 0, true);
  EXPECT_EQ(DevicePixels(t), (std::vector<TColor32>{0x00000000u, 0xFF112233u, 0xFF3F3F3Fu}));
}

TEST(Bitmap32Display, OtherTargetsAreIgnored) {
  // Only Format_ARGB32 targets are painted. RGB32, premultiplied and null images must come out of
  // all three painters exactly as they went in.
  const TBitmap32 src(2, 2, 0xFFFFFFFFu);
  QImage rgb(4, 4, QImage::Format_RGB32);
  rgb.fill(0xFF000000u);
  QImage premultiplied(4, 4, QImage::Format_ARGB32_Premultiplied);
  premultiplied.fill(0u);
  QImage null;
  for (QImage* target : {&rgb, &premultiplied, &null}) {
    const QImage before = *target;
    src.Paint(*target, 0, 0, false);
    src.StretchPaint(*target, 0, 0, 3, 3, false);
    src.StretchPaintTile(*target, 0, 0, 3, 3, 0, 0, 2, 2, false, true, true, 4, 4);
    EXPECT_EQ(*target, before);
  }
}

TEST(Bitmap32Display, StretchPaintPartSamplesIn16Dot16AndClips) {
  const TBitmap32 src = Numbered(2, 2);
  QImage target = Device(4, 4, 0u);
  // Stretching 2 x 2 onto 4 x 4 doubles each source pixel both ways.
  src.StretchPaint(target, 0, 0, 4, 4, false);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(DevicePixel(target, x, y), src.GetPixel(x / 2, y / 2));
    }
  }
  // Off the top left, the source start moves with the cut-off part: quarter-pixel steps.
  target = Device(4, 4, 0u);
  // At 8 x 8 each source pixel covers four target pixels, so the cut-off column and rows move the
  // source start by quarters. Target x 0 and 2 still show column 0 and x 3 shows column 1. Row 0
  // of the target shows source row 0 and row 1 shows source row 1.
  src.StretchPaint(target, -1, -3, 8, 8, false);
  EXPECT_EQ(DevicePixel(target, 0, 0), src.GetPixel(0, 0));
  EXPECT_EQ(DevicePixel(target, 2, 0), src.GetPixel(0, 0));
  EXPECT_EQ(DevicePixel(target, 3, 0), src.GetPixel(1, 0));
  EXPECT_EQ(DevicePixel(target, 0, 1), src.GetPixel(0, 1));
  EXPECT_EQ(DevicePixel(target, 3, 3), src.GetPixel(1, 1));
  // A region reaching past the picture paints only where there is a picture.
  target = Device(4, 4, 0x01010101u);
  // Source rows -1 to 2 are spread over 8 target rows, two each, so source row 0 lands on target
  // rows 2 and 3. Only source column 1 exists in the region, and it lands on target columns 0 and
  // 1. Everything else keeps the fill.
  src.StretchPaintPart(target, 0, 0, 8, 8, 1, -1, 4, 4, false);
  const TColor32 o = 0x01010101u;
  const TColor32 p = src.GetPixel(1, 0);
  EXPECT_EQ(DevicePixels(target), (std::vector<TColor32>{o, o, o, o, o, o, o, o,  //
                                                         p, p, o, o, p, p, o, o}));

  // Each case must leave the target untouched. They cover a placement past the right or bottom
  // edge, a zero or negative size, a placement wholly off the left and a region outside the
  // source. The last has an x + w that overflows int32.
  const QImage untouched = Device(4, 4, 0x01010101u);
  const struct {
    std::int32_t x, y, w, h, xo, yo, wo, ho;
  } nothing[] = {{4, 0, 2, 2, 0, 0, 2, 2},
                 {0, 4, 2, 2, 0, 0, 2, 2},
                 {0, 0, 0, 2, 0, 0, 2, 2},
                 {0, 0, 2, 2, 0, 0, 2, -1},
                 {-8, 0, 5, 5, 0, 0, 2, 2},
                 {0, 0, 3, 3, 5, 5, 2, 2},
                 {INT32_MIN, 0, INT32_MAX, 3, 0, 0, 2, 2}};
  for (const auto& n : nothing) {
    QImage t = untouched;
    src.StretchPaintPart(t, n.x, n.y, n.w, n.h, n.xo, n.yo, n.wo, n.ho, false);
    EXPECT_EQ(t, untouched) << n.x << "," << n.y << " " << n.w << "x" << n.h;
  }
  // An empty bitmap must be accepted by StretchPaint without any pixel to read.
  TBitmap32().StretchPaint(target, 0, 0, 4, 4, false);
}

TEST(Bitmap32Display, StretchPaintTileRepeatsAndShiftsThePhase) {
  constexpr TColor32 A = 0xFFAA0000u;
  constexpr TColor32 B = 0xFF00BB00u;
  constexpr TColor32 o = 0x01010101u;
  TBitmap32 src(2, 1);
  src.SetPixel(0, 0, A);
  src.SetPixel(1, 0, B);
  const struct {
    const char* name;
    std::int32_t x;
    float w;
    std::int32_t xo;
    bool htiled;
    std::vector<TColor32> row;
  } cases[] = {
      {"tiled", 0, 2, 0, true, {A, B, A, B, A}},
      {"once", 0, 2, 0, false, {A, B, o, o, o}},
      {"off the left edge", -1, 2, 0, true, {B, A, B, A, B}},
      {"starting inside the picture", 0, 2, 1, false, {B, o, o, o, o}},
      {"scaled up", 0, 4, 0, true, {A, A, B, B, A}},
      {"scaled and shifted", 1, 3, 0, false, {o, A, A, B, B}},
      {"entirely off the left", -3, 2, 0, false, {o, o, o, o, o}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QImage target = Device(5, 1, o);
    // w is the tile width shown on the target, htiled repeats the tile across, and the final 5, 1
    // bound the painted area.
    src.StretchPaintTile(target, c.x, 0, c.w, 1, c.xo, 0, 2, 1, false, c.htiled, false, 5, 1);
    EXPECT_EQ(DevicePixels(target), c.row);
  }
  // The painted area ends at actualw x actualh and at the target's edge.
  QImage target = Device(5, 2, o);
  // The 3 stops each row after three pixels, and the target's two rows end the painting long
  // before 99.
  src.StretchPaintTile(target, 0, 0, 2, 1, 0, 0, 2, 1, false, true, true, 3, 99);
  EXPECT_EQ(DevicePixels(target), (std::vector<TColor32>{A, B, A, o, o, A, B, A, o, o}));
}

TEST(Bitmap32Display, TilesKeepTheirPhaseWhetherBlendedOrNot) {
  // 3 pixels shown 2.5 wide: every wrap leaves a remainder that must carry over, or the tiles
  // would repeat every 3 pixels instead of every 2.5.
  const std::vector<std::int32_t> expected = {0, 1, 2, 0, 1, 2, 1, 2, 0, 1};
  TBitmap32 column(1, 3);
  TBitmap32 row(3, 1);
  for (std::int32_t i = 0; i < 3; ++i) {
    column.SetPixel(0, i, 0xFF000000u | static_cast<TColor32>(i));
    row.SetPixel(i, 0, 0xFF000000u | static_cast<TColor32>(i));
  }
  for (const bool blend : {false, true}) {
    SCOPED_TRACE(blend ? "blended" : "opaque");
    QImage down = Device(1, 10, 0u);
    column.StretchPaintTile(down, 0, 0, 1, 2.5f, 0, 0, 1, 3, blend, false, true, 1, 10);
    QImage across = Device(10, 1, 0u);
    row.StretchPaintTile(across, 0, 0, 2.5f, 1, 0, 0, 3, 1, blend, true, false, 10, 1);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(DevicePixels(down)[i], 0xFF000000u | static_cast<TColor32>(expected[i])) << i;
      EXPECT_EQ(DevicePixels(across)[i], 0xFF000000u | static_cast<TColor32>(expected[i])) << i;
    }
  }
}

TEST(Bitmap32Device, CreateBitmapAndBackKeepEveryByte) {
  // CreateBitmap gives an ARGB32 image whose words equal the bitmap data, alpha 0 and partial
  // alpha included. Building a bitmap from that image gives the same data back. An empty bitmap
  // maps to a null image, and a null image to an empty bitmap.
  TBitmap32 bmp = Numbered(3, 2, 0x7F);
  bmp.SetPixel(0, 0, 0x00FFFFFFu);
  const QImage image = bmp.CreateBitmap();
  ASSERT_EQ(image.format(), QImage::Format_ARGB32);
  EXPECT_EQ(DevicePixels(image), bmp.s_data);
  const TBitmap32 back(image);
  EXPECT_EQ(back.s_w, 3);
  EXPECT_EQ(back.s_data, bmp.s_data);
  EXPECT_TRUE(TBitmap32().CreateBitmap().isNull());
  EXPECT_TRUE(TBitmap32(QImage()).Empty());
}

TEST(Bitmap32Device, AlphaFixupOnlyWhenNoPixelHasAlpha) {
  // The fixup sets alpha 0xFF on every pixel only when all alphas are 0, so one pixel with alpha 1
  // stops it.
  TBitmap32 none(2, 1, 0x00123456u);
  ApplyAlphaFixup(none);
  EXPECT_EQ(none.s_data, std::vector<TColor32>(2, 0xFF123456u));
  TBitmap32 some(2, 1, 0x00123456u);
  some.SetPixel(1, 0, 0x01123456u);
  const TBitmap32 before = some;
  ApplyAlphaFixup(some);
  EXPECT_EQ(some.s_data, before.s_data);

  TBitmap32 fromDevice;
  // AssignDevice applies the same fixup to an all-transparent ARGB32 image, and reads an RGB888
  // image as opaque words.
  fromDevice.AssignDevice(Device(2, 2, 0x00405060u));
  EXPECT_EQ(fromDevice.s_data, std::vector<TColor32>(4, 0xFF405060u));
  QImage rgb888(2, 1, QImage::Format_RGB888);
  rgb888.fill(QColor(0x10, 0x20, 0x30));
  fromDevice.AssignDevice(rgb888);
  EXPECT_EQ(fromDevice.s_data, std::vector<TColor32>(2, 0xFF102030u));
}

TEST(Bitmap32Device, PicturesAreDrawnOverWhite) {
  // AssignPicture composites over white, so a transparent pixel becomes opaque white while an
  // opaque one stays. A null image empties the bitmap.
  QImage picture(2, 1, QImage::Format_ARGB32);
  picture.setPixel(0, 0, 0x00000000u);
  picture.setPixel(1, 0, 0xFF102030u);
  TBitmap32 bmp;
  bmp.AssignPicture(picture);
  EXPECT_EQ(bmp.s_data, (std::vector<TColor32>{0xFFFFFFFFu, 0xFF102030u}));
  bmp.AssignPicture(QImage());
  EXPECT_TRUE(bmp.Empty());
}

std::string Hex(const model::CStream& str) {
  // The stream is rendered as hex text, the form the expected strings below are written in.
  return str.ConvertToString().toStdString();
}

TEST(Bitmap32Stream, StoredFormBytesAndRoundTrip) {
  // The stream holds four-byte little-endian words: a header word, width, height, and a byte count
  // of 4 per pixel, 8 here. The pixels follow low byte first, so 0x80112233 is stored as 33 22 11
  // 80.
  TBitmap32 bmp(2, 1);
  bmp.SetPixel(0, 0, 0x80112233u);
  bmp.SetPixel(1, 0, 0xFFAABBCCu);
  model::CStream str;
  ASSERT_TRUE(bmp.SaveToStream(str));
  EXPECT_EQ(Hex(str),
            "20030000"
            "02000000"
            "01000000"
            "08000000"
            "33221180"
            "CCBBAAFF");
  str.SetPosition(0);
  // Loading replaces the 5 x 5 bitmap completely and must consume every byte.
  TBitmap32 back(5, 5, 1);
  ASSERT_TRUE(back.LoadFromStream(str));
  EXPECT_EQ(back.s_w, 2);
  EXPECT_EQ(back.s_h, 1);
  EXPECT_EQ(back.s_data, bmp.s_data);
  EXPECT_EQ(str.Remaining(), 0u);
}

TEST(Bitmap32Stream, ASizeWithoutPixelsStoresOnlyTheHeader) {
  // With width 0 the byte count and pixels are left out, and loading restores height 5 with no
  // data.
  TBitmap32 bmp;
  bmp.s_h = 5;
  model::CStream str;
  ASSERT_TRUE(bmp.SaveToStream(str));
  EXPECT_EQ(Hex(str),
            "20030000"
            "00000000"
            "05000000");
  str.SetPosition(0);
  TBitmap32 back(2, 2, 1);
  ASSERT_TRUE(back.LoadFromStream(str));
  EXPECT_EQ(back.s_w, 0);
  EXPECT_EQ(back.s_h, 5);
  EXPECT_TRUE(back.s_data.empty());
}

TEST(Bitmap32Stream, BadInputFailsAndLeavesTheBitmapAlone) {
  // Each stream has a different header word, is cut short at some field, or has a count other than
  // 4 x w x h. Others carry negative sizes, sizes past the cap, or 65536 x 65536, which is 2^32
  // and so zero in 32-bit arithmetic. Every one must return false and leave the 2 x 2 bitmap
  // exactly as it was.
  const struct {
    const char* name;
    const char* hex;
  } cases[] = {
      {"older version",
       "1F030000"
       "01000000"
       "01000000"
       "04000000"
       "00000000"},
      {"empty stream", ""},
      {"no height",
       "20030000"
       "01000000"},
      {"no byte count",
       "20030000"
       "01000000"
       "01000000"},
      {"short pixels",
       "20030000"
       "01000000"
       "01000000"
       "04000000"
       "000000"},
      {"count too small",
       "20030000"
       "01000000"
       "01000000"
       "03000000"
       "00000000"},
      {"count too large",
       "20030000"
       "01000000"
       "01000000"
       "08000000"
       "0000000000000000"},
      {"negative sizes",
       "20030000"
       "FFFFFFFF"
       "FFFFFFFF"
       "04000000"
       "00000000"},
      {"negative width, no height",
       "20030000"
       "FFFFFFFF"
       "00000000"},
      {"product wraps to zero in 32 bits",
       "20030000"
       "00000100"
       "00000100"},
      {"past the cap",
       "20030000"
       "00400000"
       "00400000"
       "00000000"},
      {"count claims more than there is",
       "20030000"
       "00100000"
       "00100000"
       "00000004"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model::CStream str;
    str.ConvertFromString(QString::fromLatin1(c.hex));
    TBitmap32 bmp = Numbered(2, 2);
    const TBitmap32 before = bmp;
    EXPECT_FALSE(bmp.LoadFromStream(str));
    EXPECT_EQ(bmp.s_w, before.s_w);
    EXPECT_EQ(bmp.s_h, before.s_h);
    EXPECT_EQ(bmp.s_data, before.s_data);
  }
}

TEST(Generators, CheckerStartsWithTheSecondColour) {
  // The top-left block takes the second colour, and blocks alternate every 2 pixels, so rows 0 and
  // 1 read 2 2 1 1 2. A size of 0 alternates per pixel, and a zero width gives an empty bitmap.
  const TBitmap32 checker = CheckerBitmap(5, 3, 2, 0xFF000001u, 0xFF000002u);
  const std::uint32_t expected[3][5] = {{2, 2, 1, 1, 2}, {2, 2, 1, 1, 2}, {1, 1, 2, 2, 1}};
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      EXPECT_EQ(checker.GetPixel(x, y), 0xFF000000u | expected[y][x]) << x << "," << y;
    }
  }
  const TBitmap32 fine = CheckerBitmap(2, 1, 0, 1u, 2u);
  EXPECT_EQ(fine.s_data, (std::vector<TColor32>{2u, 1u}));
  EXPECT_TRUE(CheckerBitmap(0, 4, 2, 1u, 2u).Empty());
}

TEST(Generators, TransparencyBackdropFollowsTheSettings) {
  // The settings are shared and are changed below, so a copy is kept and put back at the end. The
  // default pattern uses 16-pixel blocks of 0xC0 grey and white, with a grey single colour.
  TTransparencySettings& settings = TransparencySettings();
  const TTransparencySettings saved = settings;
  EXPECT_TRUE(settings.blockPattern);
  EXPECT_EQ(settings.blockSize, 16);
  EXPECT_EQ(settings.singleColor, platform::TColor(128, 128, 128));
  EXPECT_EQ(settings.blockColor1, platform::TColor(192, 192, 192));
  EXPECT_EQ(settings.blockColor2, platform::TColor(255, 255, 255));

  // Pixel (15, 15) is in the white first block and (16, 0) in the grey block beside it. Pixel (32,
  // 16) is one block right and one down from that grey block, and is grey again.
  const TBitmap32 blocks = TransparencyBackdrop(33, 17);
  EXPECT_EQ(blocks.GetPixel(15, 15), 0xFFFFFFFFu);
  EXPECT_EQ(blocks.GetPixel(16, 0), 0xFFC0C0C0u);
  EXPECT_EQ(blocks.GetPixel(32, 16), 0xFFC0C0C0u);

  settings.blockPattern = false;
  settings.singleColor = platform::TColor(0x10, 0x20, 0x30);
  EXPECT_EQ(TransparencyBackdrop(3, 2).s_data, std::vector<TColor32>(6, 0xFF102030u));
  const QImage image = TransparencyBackdropImage(3, 2);
  EXPECT_EQ(DevicePixels(image), std::vector<TColor32>(6, 0xFF102030u));
  settings = saved;
}

TEST(Generators, HueSaturationField) {
  // Each row is one hue: red, green and a blue with a little red. Going across, the colour rises
  // from black to full strength at the middle column, then fades toward white.
  const TBitmap32 field = HueSaturationField(8, 3);
  const std::vector<TColor32> expected[3] = {
      {0xFF000000u, 0xFF400000u, 0xFF800000u, 0xFFC00000u, 0xFFFF0000u, 0xFFFF4040u, 0xFFFF8080u,
       0xFFFFC0C0u},
      {0xFF000000u, 0xFF004000u, 0xFF008000u, 0xFF00C000u, 0xFF00FF00u, 0xFF40FF40u, 0xFF80FF80u,
       0xFFC0FFC0u},
      {0xFF000000u, 0xFF010040u, 0xFF030080u, 0xFF0400C0u, 0xFF0500FFu, 0xFF4440FFu, 0xFF8280FFu,
       0xFFC1C0FFu},
  };
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(field.GetPixel(x, y), expected[y][static_cast<std::size_t>(x)]) << x << "," << y;
    }
  }
  // Just left of the middle the value rounds to 256; it must stay bright, not wrap to black.
  const TBitmap32 wide = HueSaturationField(1024, 1);
  EXPECT_EQ(wide.GetPixel(511, 0), 0xFFFF0000u);
  EXPECT_EQ(wide.GetPixel(512, 0), 0xFFFF0000u);
}

TEST(Generators, PaletteCellsAndGreyRamp) {
  // The 60 x 90 palette uses 10 x 10 cells, and each listed cell is checked at all four of its
  // corners. The grey ramp sits at y 85 to 89.
  const TBitmap32 palette = PaletteBitmap(60, 90);
  const struct {
    std::int32_t col, row;
    TColor32 colour;
  } cells[] = {{0, 0, 0xFFFF0000u}, {1, 0, 0xFFFFFF00u}, {5, 0, 0xFFFF00FFu}, {1, 1, 0xFF404000u},
               {3, 3, 0xFF00C0C0u}, {2, 4, 0xFF40FF40u}, {4, 6, 0xFFC0C0FFu}, {0, 7, 0xFF000000u},
               {3, 7, 0xFF808080u}, {5, 7, 0xFFFFFFFFu}};
  for (const auto& c : cells) {
    for (const std::int32_t dy : {0, 9}) {
      for (const std::int32_t dx : {0, 9}) {
        EXPECT_EQ(palette.GetPixel(c.col * 10 + dx, c.row * 10 + dy), c.colour)
            << c.col << "," << c.row;
      }
    }
  }
  // Strip i starts at i * 60 div 255 and is one pixel wide; later strips cover earlier ones.
  EXPECT_EQ(palette.GetPixel(0, 85), 0xFF040404u);
  // Pixel 0 ends as strip 4 because strip 5 starts at 300 / 255 = 1. Pixel 59 ends as strip 254
  // because strip 255 would start at 60, past the edge.
  EXPECT_EQ(palette.GetPixel(1, 85), 0xFF080808u);
  EXPECT_EQ(palette.GetPixel(59, 89), 0xFFFEFEFEu);
  // Every pixel of the palette, cells and ramp alike, is opaque.
  for (const TColor32 col : palette.s_data) {
    ASSERT_EQ(col >> 24, 255u);
  }
  EXPECT_TRUE(PaletteBitmap(0, 9).Empty());
}

}  // namespace
}  // namespace imaging
