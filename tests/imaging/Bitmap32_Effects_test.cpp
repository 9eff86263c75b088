/*
 * Tests the bitmap effects in two ways: it runs each effect on small lettered pictures or single
 * pixels and checks exact results, and it compares the library's effects byte for byte with plain
 * reference forms in this file on seeded random pictures. Picture and Rows turn rows of letters
 * into a TBitmap32 and back, so geometric expectations read as small drawings. The reference forms
 * visit every tap of a disc or kernel with a bounds check, so any difference in edge handling,
 * rounding or overflow shows as a failing assertion that prints the size, round and settings. Each
 * comparison first copies one source into two bitmaps, so both sides start from the same bytes.
 */
#include "imaging/Bitmap32_Effects.h"

#include "imaging/Image_Draw.h"

#include "platform/Support_Round.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace imaging {
namespace {

// Colours are packed with alpha in the top byte, then red, green and blue, which the masks
// 0xFF000000 and 0x00FFFFFF and the shift by 24 below rely on.
constexpr TColor32 kRed = 0xFFFF0000u;
constexpr TColor32 kGreen = 0xFF00FF00u;
constexpr TColor32 kBlue = 0xFF0000FFu;
constexpr TColor32 kWhite = 0xFFFFFFFFu;
constexpr TColor32 kClear = 0x00000000u;

// A picture from rows of letters: r g b w opaque colours, '.' transparent.
TBitmap32 Picture(const std::vector<std::string>& rows) {
  // Width comes from the first row and height from the row count, so rows must be non-empty and of
  // equal length.
  TBitmap32 bm(static_cast<std::int32_t>(rows[0].size()), static_cast<std::int32_t>(rows.size()));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (std::size_t x = 0; x < rows[y].size(); ++x) {
      const char c = rows[y][x];
      // Any letter other than r, g, b or w becomes fully transparent black, so '.' and a space
      // both mean clear.
      bm.SetPixel(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                  c == 'r'   ? kRed
                  : c == 'g' ? kGreen
                  : c == 'b' ? kBlue
                  : c == 'w' ? kWhite
                             : kClear);
    }
  }
  return bm;
}

// Reverses Picture, but only exact matches map back to letters. A translucent or blended pixel, or
// a clear pixel that keeps colour bits such as 0x00FF0000, shows as '?', so an unexpected partial
// pixel is visible in a failure message.
std::vector<std::string> Rows(const TBitmap32& bm) {
  std::vector<std::string> rows;
  for (std::int32_t y = 0; y < bm.s_h; ++y) {
    std::string row;
    for (std::int32_t x = 0; x < bm.s_w; ++x) {
      const TColor32 c = bm.GetPixel(x, y);
      row += c == kRed     ? 'r'
             : c == kGreen ? 'g'
             : c == kBlue  ? 'b'
             : c == kWhite ? 'w'
             : c == kClear ? '.'
                           : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

// Each row pairs an effect with the exact picture it must leave on a copy of the 3 x 2 source, so
// any resampling blur or off-by-one placement fails. The expectations show that Shift's fourth
// flag wraps horizontally, its fifth wraps vertically, and without wrapping the vacated pixels
// come out clear.
TEST(Effects, GeometricEffectsMovePixelsExactly) {
  const TBitmap32 source = Picture({"rgb", "w.."});
  const struct {
    const char* name;
    void (*apply)(TBitmap32&);
    std::vector<std::string> expected;
  } rows[] = {
      {"shift left, wrapping", [](TBitmap32& b) { Shift(b, -1, 0, true, false); }, {"gbr", "..w"}},
      {"shift left", [](TBitmap32& b) { Shift(b, -1, 0, false, false); }, {"gb.", ".. "}},
      {"shift down, wrapping", [](TBitmap32& b) { Shift(b, 0, 1, false, true); }, {"w..", "rgb"}},
      {"mirror", [](TBitmap32& b) { Mirror(b); }, {"bgr", "..w"}},
      {"flip", [](TBitmap32& b) { Flip(b); }, {"w..", "rgb"}},
      {"rotate 180", [](TBitmap32& b) { Rotate(b, 180, false, 3, false); }, {"..w", "bgr"}},
      // A quarter turn counter-clockwise: the top row becomes the left column, bottom to top.
      {"rotate 90", [](TBitmap32& b) { Rotate(b, 90, false, 3, true); }, {"b.", "g.", "rw"}},
      {"rotate 270", [](TBitmap32& b) { Rotate(b, 270, false, 3, true); }, {"wr", ".g", ".b"}},
      {"rotate 90 clockwise is 270",
       [](TBitmap32& b) { Rotate(b, 90, true, 3, true); },
       {"wr", ".g", ".b"}},
      {"a whole turn", [](TBitmap32& b) { Rotate(b, 360, false, 3, true); }, {"rgb", "w.."}},
      {"clockwise by 0", [](TBitmap32& b) { Rotate(b, 0, true, 3, true); }, {"rgb", "w.."}},
      {"by -90", [](TBitmap32& b) { Rotate(b, -90, false, 3, true); }, {"wr", ".g", ".b"}},
      // Keeping the 3 x 2 canvas, the turned 2 x 3 picture is centred: its middle row shows,
      // no edge row is repeated.
      {"rotate 90 in place", [](TBitmap32& b) { Rotate(b, 90, false, 3, false); }, {".g.", ".rw"}},
  };
  for (const auto& row : rows) {
    // A fresh copy per row keeps the effects from stacking on one another.
    TBitmap32 bm = source;
    row.apply(bm);
    std::vector<std::string> expected = row.expected;
    // Spaces in the expected rows are turned into '.' before comparing, so ".. " means three
    // transparent pixels.
    for (std::string& line : expected) {
      std::replace(line.begin(), line.end(), ' ', '.');
    }
    EXPECT_EQ(Rows(bm), expected) << row.name;
  }
}

TEST(Effects, ColourEffectsFollowTheirIntegerRules) {
  // Runs an effect on a 1 x 1 bitmap of colour c and returns its single pixel, so each expectation
  // is one packed colour.
  const auto one = [](TColor32 c, void (*apply)(TBitmap32&)) {
    TBitmap32 bm(1, 1, c);
    apply(bm);
    return bm.GetPixel(0, 0);
  };
  // Red 0x10, green 0x20 and blue 0x30 average to (16 + 32 + 48) / 3 = 32 = 0x20 in every channel,
  // and alpha 0x80 is kept.
  EXPECT_EQ(one(0x80102030u, [](TBitmap32& b) { BlackAndWhite(b); }), 0x80202020u);
  // Each colour channel becomes 255 minus itself (0xFF − 0x10 = 0xEF), and alpha is untouched.
  EXPECT_EQ(one(0x80102030u, [](TBitmap32& b) { Invert(b); }), 0x80EFDFCFu);
  // Only alpha changes, to 255.
  EXPECT_EQ(one(0x10102030u, [](TBitmap32& b) { Solid(b); }), 0xFF102030u);
  // (100·155 + 100·255) div 255 = 160 for red; alpha scaled by the colour's 128.
  EXPECT_EQ(one(0xFF640000u, [](TBitmap32& b) { Fade(b, 0x80FFFFFFu, 100); }), 0x80A06464u);
  // Relative opacity: 127 keeps, 254 doubles and saturates.
  EXPECT_EQ(one(0xC8102030u, [](TBitmap32& b) { Transparency(b, 127, true); }), 0xC8102030u);
  // 0xC8 is 200; doubling gives 400, which clamps to 255.
  EXPECT_EQ(one(0xC8102030u, [](TBitmap32& b) { Transparency(b, 254, true); }), 0xFF102030u);
  // In absolute mode (false), a fully transparent pixel stays at alpha 0, while any visible one,
  // even at alpha 1, takes the given 90 = 0x5A.
  EXPECT_EQ(one(0x00102030u, [](TBitmap32& b) { Transparency(b, 90, false); }), 0x00102030u);
  EXPECT_EQ(one(0x01102030u, [](TBitmap32& b) { Transparency(b, 90, false); }), 0x5A102030u);
  // Value 255 drives visible value to 255, 0 to black with the alpha kept.
  EXPECT_EQ(Alpha32(one(0x7F336699u, [](TBitmap32& b) { ChangeValue(b, 0); })), 0x7F);
  // The masked result is zero, so red, green and blue are all 0.
  EXPECT_EQ(one(0x7F336699u, [](TBitmap32& b) { ChangeValue(b, 0); }) & 0x00FFFFFFu, 0u);
  EXPECT_EQ(RGBToHSV(one(0xFF336699u, [](TBitmap32& b) { ChangeValue(b, 255); })).v, 255);
}

// The three pixels have hues 0, 30 and 250, and the range is −10..30. The first two fall inside
// it. Hue 250 would only fall inside if the range were taken modulo 256 (−10 ≡ 246), so it must
// stay put.
TEST(Effects, PartialHueHasNoWrapAround) {
  TBitmap32 bm(3, 1);
  bm.SetPixel(0, 0, HSVToRGB(0, 255, 255, 255));
  bm.SetPixel(1, 0, HSVToRGB(30, 255, 255, 255));
  bm.SetPixel(2, 0, HSVToRGB(250, 255, 255, 255));
  SetHuePartial(bm, -10, 30, 128);
  // The result is compared with the round trip of hue 128 through HSVToRGB and RGBToHSV, in case
  // that round trip does not return 128 exactly.
  EXPECT_EQ(RGBToHSV(bm.GetPixel(0, 0)).h, RGBToHSV(HSVToRGB(128, 255, 255, 255)).h);
  EXPECT_EQ(RGBToHSV(bm.GetPixel(1, 0)).h, RGBToHSV(HSVToRGB(128, 255, 255, 255)).h);
  EXPECT_EQ(RGBToHSV(bm.GetPixel(2, 0)).h, 250) << "hues near 255 are outside -10..30";
}

TEST(Effects, RemovingTheBackgroundClearsOnlyThatColourAndKeepsIt) {
  TBitmap32 bm = Picture({"rw", "wr"});
  bm.SetPixel(1, 1, 0x40FF0000u);  // the same colour, translucent
  bm.SetPixel(0, 0, 0xFFFE0000u);  // one off
  // With tolerance 0 only an exact red, green and blue match is cleared, whatever the alpha:
  // 0x40FF0000 becomes 0x00FF0000, and 0xFFFE0000 is left as it is.
  RemoveBackground(bm, kRed, 0);
  EXPECT_EQ(bm.GetPixel(1, 1), 0x00FF0000u) << "whatever its alpha";
  EXPECT_EQ(bm.GetPixel(0, 0), 0xFFFE0000u);
  // With tolerance 1 the pixel one step off is cleared too. Its colour bits are replaced by the
  // background colour itself, not kept.
  RemoveBackground(bm, kRed, 1);
  EXPECT_EQ(bm.GetPixel(0, 0), 0x00FF0000u) << "a near match takes the colour itself";
  TBitmap32 corner = Picture({"ww", "bw"});
  // The automatic form takes the bottom-left pixel's colour (blue here) as the background. It
  // clears only that colour and keeps its colour bits under alpha 0.
  RemoveBackgroundAuto(corner, 0);
  EXPECT_EQ(Rows(corner)[0], "ww");
  EXPECT_EQ(corner.GetPixel(0, 1), 0x000000FFu) << "the bottom-left colour";
}

TEST(Effects, BlurAndSharpenKeepTransparentPixelsAndUniformPictures) {
  TBitmap32 dot = Picture({"...", ".w.", "..."});
  // A lone white pixel is blurred in both colour and alpha.
  Blur(dot, 1, true, true);
  // Every pixel that differs from the centre must still be transparent. Colour and alpha are
  // weighted by alpha and alpha is only recomputed for visible pixels, so a transparent pixel
  // never gains opacity.
  for (const TColor32 pixel : dot.s_data) {
    if (pixel != dot.GetPixel(1, 1)) {
      EXPECT_EQ(Alpha32(pixel), 0) << "a transparent pixel never becomes visible";
    }
  }
  EXPECT_LT(Alpha32(dot.GetPixel(1, 1)), 255) << "the edges lose opacity";
  TBitmap32 uniform(6, 6, 0xFF336699u);
  // On a uniform picture every kernel tap sees the same colour, so sharpening must return each
  // pixel unchanged, including at the borders where taps fall outside.
  Sharpen(uniform, 3, true, false);
  EXPECT_EQ(uniform.s_data, std::vector<TColor32>(36, 0xFF336699u));
  // A kernel that is not odd-sized does nothing.
  TBitmap32 same = Picture({"rg"});
  // A kernel width of 2 fails the odd-size check (as in LiteralConvolve's early return), so the
  // bitmap is left untouched.
  Convolve(same, 2, 1, {1, 1}, true, true);
  EXPECT_EQ(Rows(same)[0], "rg");
}

TEST(Effects, OutlineSmoothAndBleedWorkOnTheEdgeOfTheVisiblePart) {
  TBitmap32 single = Picture({"...", ".r.", "..."});
  // With radius 1 only offsets where dx² + dy² ≤ 1 count, so the four edge neighbours are painted
  // and the diagonals (distance² 2) are not.
  Outline(single, kBlue, false, false, false, 1);
  EXPECT_EQ(Rows(single), (std::vector<std::string>{".b.", "brb", ".b."}))
      << "the four edge neighbours, not the diagonals";
  TBitmap32 inside = Picture({"rrr", "rrr", "rrr"});
  // With inside set, only visible pixels next to a transparent one within the picture are painted.
  // Offsets outside the bitmap are skipped, so a fully red picture gains no outline.
  Outline(inside, kBlue, true, false, false, 1);
  EXPECT_EQ(Rows(inside), (std::vector<std::string>{"rrr", "rrr", "rrr"}))
      << "pixels outside the picture count as neither";

  TBitmap32 bleed = Picture({".r.", "...", "g.."});
  // Transparent pixels next to a visible one take that neighbour's colour at alpha 0. (0,0) takes
  // red from its right, (1,1) takes red from above, and (1,2) takes green from its left.
  BleedTransparentEdges(bleed);
  EXPECT_EQ(bleed.GetPixel(0, 0), 0x00FF0000u) << "from the right";
  EXPECT_EQ(bleed.GetPixel(1, 1), 0x00FF0000u) << "from above";
  EXPECT_EQ(bleed.GetPixel(1, 2), 0x0000FF00u) << "from the left";
  // The visible red pixel itself stays opaque.
  EXPECT_EQ(Alpha32(bleed.GetPixel(1, 0)), 255);
}

// The outline as literally stated: every pixel of the disc looked at.
void LiteralOutline(TBitmap32& bm, TColor32 col, bool inside, bool remove, std::int32_t r) {
  // Neighbours are read from this untouched copy, so a pixel painted earlier in the scan never
  // counts as visible for later ones. Clearing the canvas for remove also cannot hide the picture
  // being outlined.
  const TBitmap32 reference = bm;
  if (remove) {
    bm.Fill(kClear, kBlendCopy);
  }
  for (std::int32_t i = 0; i < bm.s_h; ++i) {
    for (std::int32_t j = 0; j < bm.s_w; ++j) {
      // Visible means alpha above 0. With inside set only visible pixels are candidates; otherwise
      // only transparent ones are.
      const bool solid = Alpha32(reference.GetPixel(j, i)) > 0;
      if (solid != inside) {
        continue;
      }
      bool other = false;
      for (std::int32_t dy = -r; dy <= r; ++dy) {
        for (std::int32_t dx = -r; dx <= r; ++dx) {
          const std::int32_t x = j + dx;
          const std::int32_t y = i + dy;
          // The disc test uses squared distances. Radius 0 admits only the pixel itself, which
          // never differs from itself, so nothing is painted and only remove has an effect.
          if (dx * dx + dy * dy <= r * r && x >= 0 && y >= 0 && x < bm.s_w && y < bm.s_h) {
            other = other || (Alpha32(reference.GetPixel(x, y)) > 0) != solid;
          }
        }
      }
      if (other) {
        bm.SetPixel(j, i, col);
      }
    }
  }
}

// Pictures from 1 x 1 to 17 x 17, with red on about a third of the pixels, are outlined with
// radius 0..7, random side and random remove, and must match the reference pixel for pixel.
TEST(Effects, TheBoundedOutlineEqualsTheLiteralOneOnRandomPictures) {
  std::mt19937 random(2026);
  for (int round = 0; round < 60; ++round) {
    TBitmap32 bm(1 + static_cast<std::int32_t>(random() % 17),
                 1 + static_cast<std::int32_t>(random() % 17));
    for (TColor32& pixel : bm.s_data) {
      pixel = random() % 3 == 0 ? kRed : kClear;
    }
    // Round 0 adds 40 to the radius, so the disc reaches far past any 17-pixel picture.
    const std::int32_t r = static_cast<std::int32_t>(random() % 8) + (round == 0 ? 40 : 0);
    const bool inside = random() % 2 == 0;
    const bool remove = random() % 2 == 0;
    TBitmap32 fast = bm;
    Outline(fast, kBlue, inside, remove, false, r);
    LiteralOutline(bm, kBlue, inside, remove, r);
    EXPECT_EQ(fast.s_data, bm.s_data) << "round " << round << ", radius " << r;
  }
}

// Glow as literally stated: every sample of the disc attenuated by its distance.
void LiteralGlow(TBitmap32& bm, TColor32 col, std::int32_t size, bool inside) {
  // The reach b is size + 2. Samples at squared distance below near keep full strength. From near
  // up to mid they are halved, up to far they are divided by 8, and beyond that by 16. For size 4
  // that gives near 4, mid 16, far 25 and reach 6, so a sample at d = 20 contributes 255 >> 3 =
  // 31.
  const std::int32_t b = size + 2;
  const std::int64_t near = std::int64_t{size - 2} * (size - 2);
  const std::int64_t mid = std::int64_t{size} * size;
  const std::int64_t far = std::int64_t{size + 1} * (size + 1);
  const TBitmap32 copy = bm;
  TBitmap32 glow(bm.s_w, bm.s_h, col);
  for (std::int32_t i = 0; i < bm.s_h; ++i) {
    for (std::int32_t j = 0; j < bm.s_w; ++j) {
      std::int32_t g = 0;
      for (std::int32_t dy = -b; dy <= b; ++dy) {
        for (std::int32_t dx = -b; dx <= b; ++dx) {
          const std::int64_t d = std::int64_t{dx} * dx + std::int64_t{dy} * dy;
          if (d > std::int64_t{b} * b) {
            continue;
          }
          const std::int32_t x = j + dx;
          const std::int32_t y = i + dy;
          const bool in = x >= 0 && y >= 0 && x < bm.s_w && y < bm.s_h;
          // The inner glow measures transparency (255 − alpha), and offsets outside the picture
          // count as fully transparent. The outer glow measures alpha, and outside counts as 0.
          std::int32_t m = inside ? (in ? 255 - Alpha32(copy.GetPixel(x, y)) : 255)
                                  : (in ? Alpha32(copy.GetPixel(x, y)) : 0);
          if (d >= near) {
            m >>= d < mid ? 1 : d < far ? 3 : 4;
          }
          // Each pixel takes the strongest attenuated sample in its disc, not a sum.
          g = std::max(g, m);
        }
      }
      // The glow layer has the glow colour's RGB, and its alpha is the colour's alpha scaled by g.
      // For 0xC000FF00 and g = 255 that alpha is 192.
      glow.SetPixel(j, i, (col & 0x00FFFFFFu) | (TColor32(Alpha32(col) * g / 255) << 24));
    }
  }
  // The blur radius is a quarter of the reach, rounded down; for size 0 or 1 it is 0.
  Blur(glow, b / 4, false, true);
  if (inside) {
    bm.Draw(0, 0, glow, kBlendNormal);
    // After the glow is drawn over the picture, every pixel gets its original alpha back, so the
    // inner glow tints colour but never changes opacity.
    for (std::size_t k = 0; k < bm.s_data.size(); ++k) {
      bm.s_data[k] = (bm.s_data[k] & 0x00FFFFFFu) | (copy.s_data[k] & 0xFF000000u);
    }
    return;
  }
  // The outer glow goes under the picture: the glow layer becomes the canvas, and the untouched
  // copy is drawn over it.
  bm = glow;
  bm.Draw(0, 0, copy, kBlendNormal);
}

TEST(Effects, TheBoundedGlowEqualsTheLiteralOneOnRandomPictures) {
  std::mt19937 random(7);
  for (int round = 0; round < 60; ++round) {
    TBitmap32 bm(1 + static_cast<std::int32_t>(random() % 19),
                 1 + static_cast<std::int32_t>(random() % 19));
    for (TColor32& pixel : bm.s_data) {
      pixel =
          random() % 3 == 0 ? (static_cast<TColor32>(random() % 256) << 24) | 0x00FF0000u : kClear;
    }
    const std::int32_t size = static_cast<std::int32_t>(random() % 9);
    const bool inside = random() % 2 == 0;
    TBitmap32 fast = bm;
    Glow(fast, 0xC000FF00u, size, inside);
    LiteralGlow(bm, 0xC000FF00u, size, inside);
    EXPECT_EQ(fast.s_data, bm.s_data) << "round " << round << ", size " << size;
  }
}

TEST(Effects, ScaleAndSkewKeepTheCanvas) {
  TBitmap32 bm = Picture({"rrrr", "rrrr", "rrrr", "rrrr"});
  // Halving a 4 x 4 picture gives 2 x 2, centred on the unchanged 4 x 4 canvas with a clear
  // border.
  Scale(bm, 0.5, 0.5);
  EXPECT_EQ(bm.s_w, 4);
  EXPECT_EQ(Rows(bm), (std::vector<std::string>{"....", ".rr.", ".rr.", "...."}))
      << "centred on the old canvas";
  TBitmap32 unskewed = Picture({"rgbw", "rrrr", "gggg", "bbbb"});
  // A skew of zero on both axes must leave every pixel exactly where it was.
  Skew(unskewed, 0, 0);
  EXPECT_EQ(Rows(unskewed), (std::vector<std::string>{"rgbw", "rrrr", "gggg", "bbbb"}));
  // Sub-samples sit at 0, 1/3 and 2/3 of a pixel: a slight skew reaches past the right and
  // bottom edges, where the last column keeps 6 of its 9 samples.
  TBitmap32 skewed = Picture({"rrrr", "rrrr", "rrrr", "rrrr"});
  Skew(skewed, 0.001, 0);
  EXPECT_EQ(Rows(skewed)[1].substr(0, 3), "rrr");
  // 6 of 9 samples at full alpha gives 255 · 6 / 9 = 170.
  EXPECT_EQ(Alpha32(skewed.GetPixel(3, 1)), 170);
  TBitmap32 tiny = Picture({"rr", "rr"});
  // A width factor of 0.2 on two columns leaves under half a pixel, and the expectation is a fully
  // clear picture.
  Scale(tiny, 0.2, 1);
  EXPECT_EQ(Rows(tiny), (std::vector<std::string>{"..", ".."})) << "scaled to nothing";
}

TEST(Effects, DecorationsDrawUnderOrOverThePicture) {
  TBitmap32 shadow = Picture({"r...", "....", "....", "...."});
  // The shadow is offset by one pixel right and down, so the red pixel at (0,0) casts black at
  // (1,1). (2,2) has no picture pixel above-left of it and stays clear.
  Shadow(shadow, 0xFF000000u, 1, 1, false);
  EXPECT_EQ(shadow.GetPixel(0, 0), kRed) << "the picture stays on top";
  EXPECT_EQ(shadow.GetPixel(1, 1), 0xFF000000u);
  EXPECT_EQ(Alpha32(shadow.GetPixel(2, 2)), 0);

  TBitmap32 button(8, 8, kWhite);
  // Buttonize on plain white with grey 0x808080: the expectations fix the top-left corner at
  // 0x404040, the bottom-right at black, and the middle pixel at white.
  Buttonize(button, 0xFF808080u, 2, false);
  EXPECT_EQ(button.GetPixel(0, 0), 0xFF404040u) << "top-left starts dark";
  EXPECT_EQ(button.GetPixel(7, 7), 0xFF000000u) << "bottom-right starts black";
  EXPECT_EQ(button.GetPixel(4, 4), kWhite) << "the middle is untouched";

  TBitmap32 glow = Picture({".....", ".....", "..r..", ".....", "....."});
  // The outer glow leaves the opaque red pixel on top and makes its neighbour partly visible.
  Glow(glow, 0xFF00FF00u, 1, false);
  EXPECT_EQ(glow.GetPixel(2, 2), kRed);
  EXPECT_GT(Alpha32(glow.GetPixel(2, 1)), 0) << "glow around the pixel";
}

TEST(Effects, GradientsRunFromTheFirstColourToTheSecond) {
  // Kind 0 runs left to right and kind 1 top to bottom. The first column or row is exactly the
  // first colour, and the far end is nearly the second.
  const TBitmap32 across = GradientBitmap(10, 4, kRed, 0, kBlue);
  EXPECT_EQ(across.GetPixel(0, 2), kRed);
  EXPECT_GT(Blue32(across.GetPixel(9, 2)), 200);
  const TBitmap32 down = GradientBitmap(4, 10, kRed, 1, kBlue);
  EXPECT_EQ(down.GetPixel(2, 0), kRed);
  EXPECT_GT(Blue32(down.GetPixel(2, 9)), 200);
  // Kind 8 draws ellipses centred on the top-left corner, largest first. The smallest, drawn last
  // at the corner, has a colour closest to the second colour.
  const TBitmap32 corner = GradientBitmap(10, 10, kRed, 8, kBlue);
  EXPECT_GT(Blue32(corner.GetPixel(0, 0)), 200) << "the corner gets the second colour";
  // The middle pixel keeps the first colour's alpha 0x80 rather than a mix toward the second
  // colour's 0xFF.
  EXPECT_EQ(Alpha32(GradientBitmap(3, 3, 0x80FF0000u, 0, kBlue).GetPixel(1, 1)), 0x80);

  TBitmap32 picture(10, 4, 0x80FFFFFFu);
  Gradient(picture, kRed, kBlue, 0, true, false);
  EXPECT_EQ(picture.GetPixel(0, 0), 0x80FF0000u) << "colour replaced, alpha kept";
}

// The gradient as its figures drawn one over the other by the drawing module, each filled and
// outlined in its own colour with a 1-pixel pen.
TBitmap32 LiteralGradient(std::int32_t w, std::int32_t h, TColor32 c1, std::int32_t kind,
                          TColor32 c2) {
  // The reference starts fully in the first colour and draws each figure with copy blending, so
  // later figures overwrite earlier ones rather than blending with them.
  TBitmap32 bm(w, h, c1);
  TDrawSettings s;
  s.blendMode = kBlendCopy;
  // Pen and fill share one colour, so each figure's 1-pixel outline matches its fill.
  const auto use = [&](TColor32 c) { s.penColor = s.fillColor = c; };
  // Position over count gives the mix factor; a count of 0 gives 0, so a figure list of one entry
  // uses the first colour.
  const auto t = [](std::int32_t i, std::int32_t n) {
    return n > 0 ? static_cast<double>(i) / n : 0.0;
  };
  switch (kind) {
    case 0:
      for (std::int32_t x = 0; x < w; ++x) {
        use(LerpColor32(c1, c2, t(x, w)));
        // Each column x gets mix x / w, drawn from y = 0 to y = h; the end pixel at y = h lies
        // outside the picture.
        DrawLine(bm, x, 0, x, h, 0, s);
      }
      break;
    case 1:
      for (std::int32_t y = 0; y < h; ++y) {
        use(LerpColor32(c1, c2, t(y, h)));
        DrawLine(bm, 0, y, w, y, 0, s);
      }
      break;
    case 2:
    case 3:
      // Kinds 2 and 3 nest rectangles or ellipses inset by i on every side, for i up to half the
      // smaller side. The check skips insets whose corners would cross; for a 5 x 3 picture n = 1,
      // and the inset-1 figure is the single row from (1,1) to (3,1).
      for (std::int32_t i = 0, n = std::min(w, h) / 2; i <= n; ++i) {
        use(LerpColor32(c1, c2, t(i, n)));
        if (i <= w - 1 - i && i <= h - 1 - i) {
          DrawShape(bm, i, i, w - 1 - i, h - 1 - i, kind == 2 ? kShapeRectangle : kShapeEllipse,
                    true, s);
        }
      }
      break;
    case 4:
    case 5:
      // Kinds 4 and 5 draw pairs of lines moving inward from both edges. The line at w − i (or h −
      // i) for i = 0 lies just outside the picture.
      for (std::int32_t i = 0, n = (kind == 4 ? w : h) / 2; i <= n; ++i) {
        use(LerpColor32(c1, c2, t(i, n)));
        if (kind == 4) {
          DrawLine(bm, i, 0, i, h, 0, s);
          DrawLine(bm, w - i, 0, w - i, h, 0, s);
        } else {
          DrawLine(bm, 0, i, w, i, 0, s);
          DrawLine(bm, 0, h - i, w, h - i, 0, s);
        }
      }
      break;
    case 6:
    case 7:
      // Kinds 6 and 7 draw diagonals spanning the full width, shifted by i both ways, so together
      // they cover the picture in bands.
      for (std::int32_t i = 0; i <= h; ++i) {
        use(LerpColor32(c1, c2, t(i, h)));
        if (kind == 6) {
          DrawLine(bm, 0, i, w, i + h, 0, s);
          DrawLine(bm, 0, -i, w, h - i, 0, s);
        } else {
          DrawLine(bm, 0, i + h, w, i, 0, s);
          DrawLine(bm, 0, h - i, w, -i, 0, s);
        }
      }
      break;
    default: {
      // Kind 9 centres on the top-right corner, 10 on the bottom-left and 11 on the bottom-right.
      // Kind 8, and any other value, centres on the top-left.
      const std::int32_t cx = kind == 9 || kind == 11 ? w : 0;
      const std::int32_t cy = kind == 10 || kind == 11 ? h : 0;
      // Ellipses run from radius min(w, h) down to 1, with mix from first toward second colour
      // growing as the radius shrinks, so the last one at the corner is nearest the second colour.
      for (std::int32_t f = std::min(w, h), n = f; f >= 1; --f) {
        use(LerpColor32(c2, c1, t(f, n)));
        DrawShape(bm, cx - f, cy - f, cx + f - 1, cy + f - 1, kShapeEllipse, true, s);
      }
      break;
    }
  }
  return bm;
}

// Every line of the literal form ends at x = w or beyond, so DrawLine's end pixel, which the
// gradient's lines leave out, never falls inside.
TEST(Effects, GradientsEqualTheirFiguresDrawnOneOverTheOther) {
  // Each of 40 random sizes from 1 x 1 to 23 x 23 is checked for all twelve kinds.
  std::mt19937 random(5);
  for (int round = 0; round < 40; ++round) {
    const auto w = static_cast<std::int32_t>(1 + random() % 23);
    const auto h = static_cast<std::int32_t>(1 + random() % 23);
    for (std::int32_t kind = 0; kind <= 11; ++kind) {
      EXPECT_EQ(GradientBitmap(w, h, kRed, kind, kBlue).s_data,
                LiteralGradient(w, h, kRed, kind, kBlue).s_data)
          << w << "x" << h << " kind " << kind;
    }
  }
}

TEST(Effects, AlphaHelpers) {
  TBitmap32 bm(2, 1, 0x80102030u);
  // From alpha 0x80, a factor of 64 gives alpha 64, and a factor of 255 then gives 255.
  ScaleAlpha(bm, 64);
  EXPECT_EQ(Alpha32(bm.GetPixel(0, 0)), 64);
  ScaleAlpha(bm, 255);
  EXPECT_EQ(Alpha32(bm.GetPixel(0, 0)), 255);
  TBitmap32 mask(1, 1, 0xFF808080u);
  TBitmap32 masked(2, 1, 0xFF102030u);
  MultiplyAlphaByMask(masked, mask);
  // The mask pixel's channels sum to 3 · 128 = 384 out of 765, so alpha 255 becomes 255 · 384 /
  // 765 = 128.
  EXPECT_EQ(Alpha32(masked.GetPixel(0, 0)), 255 * 384 / 765);
  // The mask is 1 x 1, so the second pixel, outside it, keeps alpha 255.
  EXPECT_EQ(Alpha32(masked.GetPixel(1, 0)), 255) << "only over the overlap";
  TBitmap32 mixed(1, 1, 0x00000000u);
  // Every channel is halfway between 0 and 255.
  MixBitmaps(mixed, TBitmap32(1, 1, 0xFFFFFFFFu), 0.5);
  EXPECT_EQ(mixed.GetPixel(0, 0), 0x80808080u) << "127.5 rounds to even";
}

// The effects below as they were first written, kept verbatim: per-tap bounds checks, doubles
// and a copy per pass. The faster forms must give the same bytes on every input.
namespace literal {

// Row-major index y · width + x, computed in size_t so the product cannot overflow int32. There is
// no bounds check, so callers test Inside first.
TColor32& At(TBitmap32& bm, std::int32_t x, std::int32_t y) {
  return bm.s_data[static_cast<std::size_t>(y) * static_cast<std::size_t>(bm.s_w) +
                   static_cast<std::size_t>(x)];
}

TColor32 At(const TBitmap32& bm, std::int32_t x, std::int32_t y) {
  return bm.s_data[static_cast<std::size_t>(y) * static_cast<std::size_t>(bm.s_w) +
                   static_cast<std::size_t>(x)];
}

bool Inside(const TBitmap32& bm, std::int32_t x, std::int32_t y) {
  return x >= 0 && y >= 0 && x < bm.s_w && y < bm.s_h;
}

// Clamps to 0..255 before narrowing, so negative or overlarge rounded sums saturate instead of
// wrapping.
std::uint8_t Byte(std::int64_t value) {
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 255));
}

template <typename F>
void EachHsv(TBitmap32& bm, F f) {
  for (TColor32& pixel : bm.s_data) {
    const THSV32 hsv = RGBToHSV(pixel);
    pixel = f(hsv, pixel);
  }
}

void LiteralConvolve(TBitmap32& bm, std::int32_t kw, std::int32_t kh,
                     const std::vector<std::int32_t>& kernel, bool docol, bool doalpha) {
  // Any empty bitmap, even or non-positive kernel size, or kernel of the wrong length leaves the
  // bitmap untouched.
  if (bm.Empty() || kw < 1 || kh < 1 || kw % 2 == 0 || kh % 2 == 0 ||
      kernel.size() != static_cast<std::size_t>(kw) * static_cast<std::size_t>(kh)) {
    return;
  }
  // The kernel sum sets the alpha scale: the alpha-weighted total divided by this sum gives the
  // new alpha.
  std::int64_t sum = 0;
  for (const std::int32_t k : kernel) {
    sum += k;
  }
  // Taps read from a copy, so results written earlier in the scan never feed later pixels.
  const TBitmap32 copy = bm;
  const std::int32_t rx = kw / 2;
  const std::int32_t ry = kh / 2;
  for (std::int32_t i = 0; i < bm.s_h; ++i) {
    for (std::int32_t j = 0; j < bm.s_w; ++j) {
      std::int64_t total = 0;
      std::int64_t r = 0;
      std::int64_t g = 0;
      std::int64_t b = 0;
      for (std::int32_t y = -ry; y <= ry; ++y) {
        for (std::int32_t x = -rx; x <= rx; ++x) {
          // Taps outside the picture are skipped, not clamped to the edge. With a box of 3, an
          // opaque pixel at the picture's edge gets total 255 + 255 = 510 over sum 3, so alpha
          // 170.
          if (!Inside(copy, j + x, i + y)) {
            continue;
          }
          const TColor32 sample = At(copy, j + x, i + y);
          // Each kernel weight is multiplied by the sample's alpha in 64-bit arithmetic, so
          // transparent samples add no colour, and extreme weights like 2147483647 · 255 · 255
          // still fit.
          const std::int64_t weight =
              std::int64_t{kernel[static_cast<std::size_t>((y + ry) * kw + x + rx)]} *
              Alpha32(sample);
          total += weight;
          r += weight * Red32(sample);
          g += weight * Green32(sample);
          b += weight * Blue32(sample);
        }
      }
      TColor32& pixel = At(bm, j, i);
      const TColor32 own = At(copy, j, i);
      std::uint8_t nr = Red32(own);
      std::uint8_t ng = Green32(own);
      std::uint8_t nb = Blue32(own);
      std::uint8_t na = Alpha32(own);
      // Colour becomes the alpha-weighted mean, but only when the total weight is positive. A zero
      // or negative total keeps the pixel's own colour.
      if (docol && total > 0) {
        const double t = static_cast<double>(total);
        nr = Byte(platform::Round(static_cast<double>(r) / t));
        ng = Byte(platform::Round(static_cast<double>(g) / t));
        nb = Byte(platform::Round(static_cast<double>(b) / t));
      }
      // Alpha is recomputed only for pixels that were visible and only when the kernel sum is
      // positive, so transparent pixels stay transparent.
      if (doalpha && na != 0 && sum > 0) {
        na = Byte(platform::Round(static_cast<double>(total) / static_cast<double>(sum)));
      }
      pixel = MakeColor32(nr, ng, nb, na);
    }
  }
}

void LiteralSetHuePartial(TBitmap32& bm, std::int32_t from, std::int32_t till, std::int32_t hue) {
  EachHsv(bm, [&](const THSV32& c, TColor32 p) {
    return c.h >= from && c.h <= till ? HSVToRGB(static_cast<std::uint8_t>(hue), c.s, c.v, c.a) : p;
  });
}

void LiteralShiftHuePartial(TBitmap32& bm, std::int32_t from, std::int32_t till, std::int32_t hue) {
  EachHsv(bm, [&](const THSV32& c, TColor32 p) {
    return c.h >= from && c.h <= till
               ? HSVToRGB(static_cast<std::uint8_t>(c.h + hue), c.s, c.v, c.a)
               : p;
  });
}

std::uint8_t Scaled(std::uint8_t value, std::int32_t amount) {
  // The amount is clamped to 0..255, and k = 2(a − 128) + 1. For a ≥ 128, k is positive and the
  // value moves toward 255; a = 255 gives k = 255, which reaches 255. Below 128 the value is
  // scaled by 2a/255: value 100 at a = 64 becomes 100 · 128 / 255 = 50, and a = 0 gives 0.
  const std::int32_t a = std::clamp(amount, 0, 255);
  const std::int32_t k = 2 * (a - 128) + 1;
  if (k > 0) {
    return static_cast<std::uint8_t>(value + (255 - value) * k / 255);
  }
  return static_cast<std::uint8_t>(value * 2 * a / 255);
}

void LiteralChangeValue(TBitmap32& bm, std::int32_t amount) {
  EachHsv(bm, [amount](const THSV32& c, TColor32) {
    return HSVToRGB(c.h, c.s, Scaled(c.v, amount), c.a);
  });
}

void LiteralChangeSaturation(TBitmap32& bm, std::int32_t amount) {
  EachHsv(bm, [amount](const THSV32& c, TColor32) {
    return HSVToRGB(c.h, Scaled(c.s, amount), c.v, c.a);
  });
}

std::int32_t HalfDown(std::int32_t value) {
  // Halves and rounds toward negative infinity: 3 gives 1, −1 gives −1, −3 gives −2.
  return value >= 0 ? value / 2 : -((-value + 1) / 2);
}

void LiteralQuarterTurn(TBitmap32& bm, bool ninety, bool resize) {
  const std::int32_t w = bm.s_w;
  const std::int32_t h = bm.s_h;
  // With resize, width and height swap; without it, the turned picture is centred on the old
  // canvas.
  const std::int32_t W = resize ? h : w;
  const std::int32_t H = resize ? w : h;
  TBitmap32 out(W, H);
  for (std::int32_t i = 0; i < H; ++i) {
    for (std::int32_t j = 0; j < W; ++j) {
      // a and b are doubled offsets from the centre, so they stay integral for even sizes. For a 3
      // x 2 picture turned by 90 without resize, out (1,0) has a = −1 and b = 0, giving source
      // (HalfDown(3), HalfDown(1)) = (1,0), the green pixel. Out (0,0) maps to source row −1 and
      // is left as constructed.
      const std::int32_t a = 2 * i - H + 1;
      const std::int32_t b = 2 * j - W + 1;
      const std::int32_t sx = HalfDown(ninety ? w - a - 1 : a + w - 1);
      const std::int32_t sy = HalfDown(ninety ? b + h - 1 : h - b - 1);
      if (Inside(bm, sx, sy)) {
        At(out, j, i) = At(bm, sx, sy);
      }
    }
  }
  bm = std::move(out);
}

}  // namespace literal

// A picture of w x h whose pixels mix a few flat colours (so that runs and repeats occur, as in
// sprites) with noise, every alpha from 0 to 255 included.
TBitmap32 MixedPicture(std::mt19937& random, std::int32_t w, std::int32_t h) {
  // Each pixel is, in order of the cases, a repeat of the previous pixel (one in six), one of the
  // flat colours (one in three), a random colour with alpha 0 or 255 (one in six), or a full
  // random word (one in three).
  TBitmap32 bm(w, h);
  const TColor32 flat[] = {0xFFFF0000u, 0x00000000u, 0x80336699u, 0x01FFFFFFu,
                           0xFF000000u, 0x00FFFFFFu, 0xFE7F8081u, 0xFF00FF00u};
  TColor32 previous = flat[0];
  for (TColor32& pixel : bm.s_data) {
    switch (random() % 6) {
      case 0:
        pixel = previous;
        break;
      case 1:
      case 2:
        pixel = flat[random() % std::size(flat)];
        break;
      case 3:
        // Alpha 0 and 255 more often than chance would give them.
        pixel = (random() & 0x00FFFFFFu) | (random() % 2 == 0 ? 0u : 0xFF000000u);
        break;
      default:
        pixel = static_cast<TColor32>(random());
        break;
    }
    previous = pixel;
  }
  return bm;
}

// Odd sizes, single rows and columns, and sizes below and above the kernels' reach.
std::pair<std::int32_t, std::int32_t> SomeSize(std::mt19937& random, int round) {
  // One round in five gives a single column, one a single row, and the other three random sizes up
  // to 23 x 23.
  switch (round % 5) {
    case 0:
      return {1, 1 + static_cast<std::int32_t>(random() % 23)};
    case 1:
      return {1 + static_cast<std::int32_t>(random() % 23), 1};
    default:
      return {1 + static_cast<std::int32_t>(random() % 23),
              1 + static_cast<std::int32_t>(random() % 23)};
  }
}

TEST(Effects, ConvolveEqualsTheLiteralOneOnRandomPicturesAndKernels) {
  const struct {
    const char* name;
    std::int32_t kw;
    std::int32_t kh;
    std::vector<std::int32_t> kernel;
  } kernels[] = {
      {"box row of 7", 7, 1, std::vector<std::int32_t>(7, 1)},
      {"box column of 7", 1, 7, std::vector<std::int32_t>(7, 1)},
      {"box row of 3", 3, 1, {1, 1, 1}},
      {"box row of 9", 9, 1, std::vector<std::int32_t>(9, 1)},
      {"smooth row", 7, 1, {1, 6, 15, 20, 15, 6, 1}},
      {"smooth column", 1, 5, {1, 4, 6, 4, 1}},
      {"single tap", 1, 1, {3}},
      {"subtle sharpen", 3, 3, {-1, -1, -1, -1, 16, -1, -1, -1, -1}},
      {"strong sharpen", 3, 3, {-1, -1, -1, -1, 9, -1, -1, -1, -1}},
      {"special, sum 1", 3, 3, {1, 1, 1, 1, -7, 1, 1, 1, 1}},
      {"zero sum", 3, 1, {-1, 0, 1}},
      {"negative sum", 3, 3, {0, -2, 0, -2, 1, -2, 0, -2, 0}},
      {"all zero", 3, 3, std::vector<std::int32_t>(9, 0)},
      {"zeros inside", 5, 3, {1, 0, 0, 0, 1, 0, 2, 0, 2, 0, 1, 0, -3, 0, 1}},
      {"wider than the pictures", 51, 1, std::vector<std::int32_t>(51, 2)},
      {"taller than the pictures", 1, 49, std::vector<std::int32_t>(49, 1)},
      {"large weights", 3, 1, {10000, 13025, 10000}},
      {"weights past the exact integer form", 3, 1, {40000, -70000, 2000000}},
      {"extreme weights", 3, 1, {2147483647, -2147483647 - 1, 2147483647}},
  };
  // 19 kernels × 25 sizes × 4 flag pairs. ASSERT stops at the first mismatch, so the message names
  // the kernel, size and flags.
  std::mt19937 random(31);
  for (const auto& k : kernels) {
    for (int round = 0; round < 25; ++round) {
      const auto [w, h] = SomeSize(random, round);
      const TBitmap32 source = MixedPicture(random, w, h);
      for (const bool docol : {false, true}) {
        for (const bool doalpha : {false, true}) {
          TBitmap32 fast = source;
          TBitmap32 literal = source;
          Convolve(fast, k.kw, k.kh, k.kernel, docol, doalpha);
          literal::LiteralConvolve(literal, k.kw, k.kh, k.kernel, docol, doalpha);
          ASSERT_EQ(fast.s_data, literal.s_data)
              << k.name << ", " << w << "x" << h << ", docol " << docol << ", doalpha " << doalpha;
        }
      }
    }
  }
}

TEST(Effects, ConvolveOfAnOpaqueRampEqualsTheLiteralOne) {
  // Every total of alpha-weighted colours a box of 3 can reach over opaque and translucent
  // ramps, so ties of the rounding occur.
  for (const TColor32 alpha : {0xFF000000u, 0x80000000u, 0x01000000u}) {
    // For each of three alphas, a 256 x 3 ramp is built whose channels all derive from v = x · (y
    // + 1) · 37 mod 256.
    TBitmap32 ramp(256, 3);
    for (std::int32_t y = 0; y < 3; ++y) {
      for (std::int32_t x = 0; x < 256; ++x) {
        const auto v = static_cast<TColor32>((x * (y + 1) * 37) % 256);
        // Shifts bind tighter than |, so this packs alpha, red v, green 255 − v and blue from v.
        ramp.SetPixel(x, y, alpha | v << 16 | (255 - v) << 8 | (v ^ 0x55u));
      }
    }
    for (const std::int32_t n : {3, 5}) {
      TBitmap32 fast = ramp;
      TBitmap32 literal = ramp;
      // A blur of radius 1 or 2 must equal a row box of 3 or 5 ones followed by a column box of
      // the same length, each pass rounding on its own.
      Blur(fast, n == 3 ? 1 : 2, true, true);
      literal::LiteralConvolve(literal, n, 1, std::vector<std::int32_t>(n, 1), true, true);
      literal::LiteralConvolve(literal, 1, n, std::vector<std::int32_t>(n, 1), true, true);
      EXPECT_EQ(fast.s_data, literal.s_data) << std::hex << alpha << std::dec << ", box of " << n;
    }
  }
}

// ShiftHue and SetHue must equal the partial forms over the full range 0..255. A range whose start
// exceeds its end changes nothing.
TEST(Effects, HsvEffectsEqualTheLiteralOnesOnRandomPictures) {
  const struct {
    const char* name;
    std::function<void(TBitmap32&, std::int32_t)> fast;
    std::function<void(TBitmap32&, std::int32_t)> literal;
  } effects[] = {
      {"shift hue", [](TBitmap32& b, std::int32_t v) { ShiftHue(b, v); },
       [](TBitmap32& b, std::int32_t v) { literal::LiteralShiftHuePartial(b, 0, 255, v); }},
      {"set hue", [](TBitmap32& b, std::int32_t v) { SetHue(b, v); },
       [](TBitmap32& b, std::int32_t v) { literal::LiteralSetHuePartial(b, 0, 255, v); }},
      {"shift hue 40..170", [](TBitmap32& b, std::int32_t v) { ShiftHuePartial(b, 40, 170, v); },
       [](TBitmap32& b, std::int32_t v) { literal::LiteralShiftHuePartial(b, 40, 170, v); }},
      {"set hue -10..30", [](TBitmap32& b, std::int32_t v) { SetHuePartial(b, -10, 30, v); },
       [](TBitmap32& b, std::int32_t v) { literal::LiteralSetHuePartial(b, -10, 30, v); }},
      {"empty range", [](TBitmap32& b, std::int32_t v) { ShiftHuePartial(b, 200, 100, v); },
       [](TBitmap32& b, std::int32_t v) { literal::LiteralShiftHuePartial(b, 200, 100, v); }},
      {"value", [](TBitmap32& b, std::int32_t v) { ChangeValue(b, v); },
       [](TBitmap32& b, std::int32_t v) { literal::LiteralChangeValue(b, v); }},
      {"saturation", [](TBitmap32& b, std::int32_t v) { ChangeSaturation(b, v); },
       [](TBitmap32& b, std::int32_t v) { literal::LiteralChangeSaturation(b, v); }},
  };
  // Amounts outside 0..255 test clamping in Scaled. In the hue shift, the sum is cast to uint8 and
  // wraps, so hue 200 shifted by 300 becomes 244 and shifted by −300 becomes 156.
  const std::int32_t amounts[] = {0, 1, 64, 127, 128, 200, 255, 256, 300, -64, -300};
  std::mt19937 random(37);
  for (const auto& effect : effects) {
    for (int round = 0; round < 40; ++round) {
      const auto [w, h] = SomeSize(random, round);
      const TBitmap32 source = MixedPicture(random, w, h);
      // The amount cycles with the round, so every amount meets several sizes.
      const std::int32_t amount = amounts[static_cast<std::size_t>(round) % std::size(amounts)];
      TBitmap32 fast = source;
      TBitmap32 literal = source;
      effect.fast(fast, amount);
      effect.literal(literal, amount);
      ASSERT_EQ(fast.s_data, literal.s_data)
          << effect.name << ", " << amount << ", round " << round;
    }
  }
}

TEST(Effects, HueShiftEqualsTheLiteralOneOnEveryColourOfAGrid) {
  // Colours 0, 5, 10 ... 255 in each channel, in an order that defeats any cache of recent
  // colours, each with a different alpha.
  TBitmap32 bm(52, 52 * 52);
  std::uint32_t n = 0;
  for (TColor32& pixel : bm.s_data) {
    // Multiplying by 7919 modulo 52³ = 2⁶ · 13³ visits each of the 52³ indices once, because 7919
    // shares no factor with it. This fills exactly the 52 × 2704 pixels.
    const std::uint32_t k = (n * 7919u) % (52u * 52u * 52u);
    // 2704 is 52², so k splits into three base-52 digits, each scaled by 5 into one channel; the
    // alpha cycles with n.
    pixel = (n % 256) << 24 | (k / 2704 * 5) << 16 | (k / 52 % 52 * 5) << 8 | (k % 52 * 5);
    ++n;
  }
  // Two shifts that together cover both halves of the hue circle.
  for (const std::int32_t hue : {64, 191}) {
    TBitmap32 fast = bm;
    TBitmap32 literal = bm;
    ShiftHue(fast, hue);
    literal::LiteralShiftHuePartial(literal, 0, 255, hue);
    EXPECT_EQ(fast.s_data, literal.s_data) << hue;
  }
}

TEST(Effects, QuarterTurnsEqualTheLiteralOnesOnEverySmallSize) {
  std::mt19937 random(41);
  for (std::int32_t w = 1; w <= 21; ++w) {
    for (std::int32_t h = 1; h <= 21; ++h) {
      TBitmap32 source(w, h);
      for (TColor32& pixel : source.s_data) {
        pixel = static_cast<TColor32>(random());
      }
      // 90 counter-clockwise and 450 match the ninety reference. 270, 90 clockwise and −90 all
      // match the other quarter turn.
      const struct {
        double angle;
        bool clockwise;
        bool ninety;
      } turns[] = {{90, false, true},
                   {270, false, false},
                   {90, true, false},
                   {-90, false, false},
                   {450, false, true}};
      for (const auto& turn : turns) {
        for (const bool resize : {false, true}) {
          TBitmap32 fast = source;
          TBitmap32 literal = source;
          Rotate(fast, turn.angle, turn.clockwise, 3, resize);
          literal::LiteralQuarterTurn(literal, turn.ninety, resize);
          // Sizes are checked first, so a wrong swap fails before the pixel comparison.
          ASSERT_EQ(fast.s_w, literal.s_w);
          ASSERT_EQ(fast.s_h, literal.s_h);
          ASSERT_EQ(fast.s_data, literal.s_data)
              << w << "x" << h << ", " << turn.angle << (turn.clockwise ? " clockwise" : "")
              << (resize ? ", resized" : "");
        }
      }
    }
  }
}

TEST(Effects, QuarterTurnsOfPicturesLargerThanATileEqualTheLiteralOnes) {
  std::mt19937 random(43);
  // Sizes past 128 on one or both sides, odd and even, plus long single rows and columns.
  for (const auto& [w, h] : {std::pair{130, 67}, std::pair{67, 130}, std::pair{129, 129},
                             std::pair{200, 1}, std::pair{1, 200}, std::pair{64, 128}}) {
    TBitmap32 source(w, h);
    for (TColor32& pixel : source.s_data) {
      pixel = static_cast<TColor32>(random());
    }
    for (const bool ninety : {false, true}) {
      for (const bool resize : {false, true}) {
        TBitmap32 fast = source;
        TBitmap32 literal = source;
        // The 90 counter-clockwise turn matches the ninety reference; 270 matches the other.
        Rotate(fast, ninety ? 90 : 270, false, 1, resize);
        literal::LiteralQuarterTurn(literal, ninety, resize);
        ASSERT_EQ(fast.s_data, literal.s_data)
            << w << "x" << h << (ninety ? ", 90" : ", 270") << (resize ? ", resized" : "");
      }
    }
  }
}

}  // namespace
}  // namespace imaging
