#include "imaging/Bitmap32_Effects.h"

#include "imaging/Image_Draw.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace imaging {
namespace {

constexpr TColor32 kRed = 0xFFFF0000u;
constexpr TColor32 kGreen = 0xFF00FF00u;
constexpr TColor32 kBlue = 0xFF0000FFu;
constexpr TColor32 kWhite = 0xFFFFFFFFu;
constexpr TColor32 kClear = 0x00000000u;

// A picture from rows of letters: r g b w opaque colours, '.' transparent.
TBitmap32 Picture(const std::vector<std::string>& rows) {
  TBitmap32 bm(static_cast<std::int32_t>(rows[0].size()), static_cast<std::int32_t>(rows.size()));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (std::size_t x = 0; x < rows[y].size(); ++x) {
      const char c = rows[y][x];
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
    TBitmap32 bm = source;
    row.apply(bm);
    std::vector<std::string> expected = row.expected;
    for (std::string& line : expected) {
      std::replace(line.begin(), line.end(), ' ', '.');
    }
    EXPECT_EQ(Rows(bm), expected) << row.name;
  }
}

TEST(Effects, ColourEffectsFollowTheirIntegerRules) {
  const auto one = [](TColor32 c, void (*apply)(TBitmap32&)) {
    TBitmap32 bm(1, 1, c);
    apply(bm);
    return bm.GetPixel(0, 0);
  };
  EXPECT_EQ(one(0x80102030u, [](TBitmap32& b) { BlackAndWhite(b); }), 0x80202020u);
  EXPECT_EQ(one(0x80102030u, [](TBitmap32& b) { Invert(b); }), 0x80EFDFCFu);
  EXPECT_EQ(one(0x10102030u, [](TBitmap32& b) { Solid(b); }), 0xFF102030u);
  // (100·155 + 100·255) div 255 = 160 for red; alpha scaled by the colour's 128.
  EXPECT_EQ(one(0xFF640000u, [](TBitmap32& b) { Fade(b, 0x80FFFFFFu, 100); }), 0x80A06464u);
  // Relative opacity: 127 keeps, 254 doubles and saturates.
  EXPECT_EQ(one(0xC8102030u, [](TBitmap32& b) { Transparency(b, 127, true); }), 0xC8102030u);
  EXPECT_EQ(one(0xC8102030u, [](TBitmap32& b) { Transparency(b, 254, true); }), 0xFF102030u);
  EXPECT_EQ(one(0x00102030u, [](TBitmap32& b) { Transparency(b, 90, false); }), 0x00102030u);
  EXPECT_EQ(one(0x01102030u, [](TBitmap32& b) { Transparency(b, 90, false); }), 0x5A102030u);
  // Value 255 drives visible value to 255, 0 to black with the alpha kept.
  EXPECT_EQ(Alpha32(one(0x7F336699u, [](TBitmap32& b) { ChangeValue(b, 0); })), 0x7F);
  EXPECT_EQ(one(0x7F336699u, [](TBitmap32& b) { ChangeValue(b, 0); }) & 0x00FFFFFFu, 0u);
  EXPECT_EQ(RGBToHSV(one(0xFF336699u, [](TBitmap32& b) { ChangeValue(b, 255); })).v, 255);
}

TEST(Effects, PartialHueHasNoWrapAround) {
  TBitmap32 bm(3, 1);
  bm.SetPixel(0, 0, HSVToRGB(0, 255, 255, 255));
  bm.SetPixel(1, 0, HSVToRGB(30, 255, 255, 255));
  bm.SetPixel(2, 0, HSVToRGB(250, 255, 255, 255));
  SetHuePartial(bm, -10, 30, 128);
  EXPECT_EQ(RGBToHSV(bm.GetPixel(0, 0)).h, RGBToHSV(HSVToRGB(128, 255, 255, 255)).h);
  EXPECT_EQ(RGBToHSV(bm.GetPixel(1, 0)).h, RGBToHSV(HSVToRGB(128, 255, 255, 255)).h);
  EXPECT_EQ(RGBToHSV(bm.GetPixel(2, 0)).h, 250) << "hues near 255 are outside -10..30";
}

TEST(Effects, RemovingTheBackgroundClearsOnlyThatColourAndKeepsIt) {
  TBitmap32 bm = Picture({"rw", "wr"});
  bm.SetPixel(1, 1, 0x40FF0000u);  // the same colour, translucent
  bm.SetPixel(0, 0, 0xFFFE0000u);  // one off
  RemoveBackground(bm, kRed, 0);
  EXPECT_EQ(bm.GetPixel(1, 1), 0x00FF0000u) << "whatever its alpha";
  EXPECT_EQ(bm.GetPixel(0, 0), 0xFFFE0000u);
  RemoveBackground(bm, kRed, 1);
  EXPECT_EQ(bm.GetPixel(0, 0), 0x00FF0000u) << "a near match takes the colour itself";
  TBitmap32 corner = Picture({"ww", "bw"});
  RemoveBackgroundAuto(corner, 0);
  EXPECT_EQ(Rows(corner)[0], "ww");
  EXPECT_EQ(corner.GetPixel(0, 1), 0x000000FFu) << "the bottom-left colour";
}

TEST(Effects, BlurAndSharpenKeepTransparentPixelsAndUniformPictures) {
  TBitmap32 dot = Picture({"...", ".w.", "..."});
  Blur(dot, 1, true, true);
  for (const TColor32 pixel : dot.s_data) {
    if (pixel != dot.GetPixel(1, 1)) {
      EXPECT_EQ(Alpha32(pixel), 0) << "a transparent pixel never becomes visible";
    }
  }
  EXPECT_LT(Alpha32(dot.GetPixel(1, 1)), 255) << "the edges lose opacity";
  TBitmap32 uniform(6, 6, 0xFF336699u);
  Sharpen(uniform, 3, true, false);
  EXPECT_EQ(uniform.s_data, std::vector<TColor32>(36, 0xFF336699u));
  // A kernel that is not odd-sized does nothing.
  TBitmap32 same = Picture({"rg"});
  Convolve(same, 2, 1, {1, 1}, true, true);
  EXPECT_EQ(Rows(same)[0], "rg");
}

TEST(Effects, OutlineSmoothAndBleedWorkOnTheEdgeOfTheVisiblePart) {
  TBitmap32 single = Picture({"...", ".r.", "..."});
  Outline(single, kBlue, false, false, false, 1);
  EXPECT_EQ(Rows(single), (std::vector<std::string>{".b.", "brb", ".b."}))
      << "the four edge neighbours, not the diagonals";
  TBitmap32 inside = Picture({"rrr", "rrr", "rrr"});
  Outline(inside, kBlue, true, false, false, 1);
  EXPECT_EQ(Rows(inside), (std::vector<std::string>{"rrr", "rrr", "rrr"}))
      << "pixels outside the picture count as neither";

  TBitmap32 bleed = Picture({".r.", "...", "g.."});
  BleedTransparentEdges(bleed);
  EXPECT_EQ(bleed.GetPixel(0, 0), 0x00FF0000u) << "from the right";
  EXPECT_EQ(bleed.GetPixel(1, 1), 0x00FF0000u) << "from above";
  EXPECT_EQ(bleed.GetPixel(1, 2), 0x0000FF00u) << "from the left";
  EXPECT_EQ(Alpha32(bleed.GetPixel(1, 0)), 255);
}

// The outline as literally stated: every pixel of the disc looked at.
void LiteralOutline(TBitmap32& bm, TColor32 col, bool inside, bool remove, std::int32_t r) {
  const TBitmap32 reference = bm;
  if (remove) {
    bm.Fill(kClear, kBlendCopy);
  }
  for (std::int32_t i = 0; i < bm.s_h; ++i) {
    for (std::int32_t j = 0; j < bm.s_w; ++j) {
      const bool solid = Alpha32(reference.GetPixel(j, i)) > 0;
      if (solid != inside) {
        continue;
      }
      bool other = false;
      for (std::int32_t dy = -r; dy <= r; ++dy) {
        for (std::int32_t dx = -r; dx <= r; ++dx) {
          const std::int32_t x = j + dx;
          const std::int32_t y = i + dy;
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

TEST(Effects, TheBoundedOutlineEqualsTheLiteralOneOnRandomPictures) {
  std::mt19937 random(2026);
  for (int round = 0; round < 60; ++round) {
    TBitmap32 bm(1 + static_cast<std::int32_t>(random() % 17),
                 1 + static_cast<std::int32_t>(random() % 17));
    for (TColor32& pixel : bm.s_data) {
      pixel = random() % 3 == 0 ? kRed : kClear;
    }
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
          std::int32_t m = inside ? (in ? 255 - Alpha32(copy.GetPixel(x, y)) : 255)
                                  : (in ? Alpha32(copy.GetPixel(x, y)) : 0);
          if (d >= near) {
            m >>= d < mid ? 1 : d < far ? 3 : 4;
          }
          g = std::max(g, m);
        }
      }
      glow.SetPixel(j, i, (col & 0x00FFFFFFu) | (TColor32(Alpha32(col) * g / 255) << 24));
    }
  }
  Blur(glow, b / 4, false, true);
  if (inside) {
    bm.Draw(0, 0, glow, kBlendNormal);
    for (std::size_t k = 0; k < bm.s_data.size(); ++k) {
      bm.s_data[k] = (bm.s_data[k] & 0x00FFFFFFu) | (copy.s_data[k] & 0xFF000000u);
    }
    return;
  }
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
  Scale(bm, 0.5, 0.5);
  EXPECT_EQ(bm.s_w, 4);
  EXPECT_EQ(Rows(bm), (std::vector<std::string>{"....", ".rr.", ".rr.", "...."}))
      << "centred on the old canvas";
  TBitmap32 unskewed = Picture({"rgbw", "rrrr", "gggg", "bbbb"});
  Skew(unskewed, 0, 0);
  EXPECT_EQ(Rows(unskewed), (std::vector<std::string>{"rgbw", "rrrr", "gggg", "bbbb"}));
  // Sub-samples sit at 0, 1/3 and 2/3 of a pixel: a slight skew reaches past the right and
  // bottom edges, where the last column keeps 6 of its 9 samples.
  TBitmap32 skewed = Picture({"rrrr", "rrrr", "rrrr", "rrrr"});
  Skew(skewed, 0.001, 0);
  EXPECT_EQ(Rows(skewed)[1].substr(0, 3), "rrr");
  EXPECT_EQ(Alpha32(skewed.GetPixel(3, 1)), 170);
  TBitmap32 tiny = Picture({"rr", "rr"});
  Scale(tiny, 0.2, 1);
  EXPECT_EQ(Rows(tiny), (std::vector<std::string>{"..", ".."})) << "scaled to nothing";
}

TEST(Effects, DecorationsDrawUnderOrOverThePicture) {
  TBitmap32 shadow = Picture({"r...", "....", "....", "...."});
  Shadow(shadow, 0xFF000000u, 1, 1, false);
  EXPECT_EQ(shadow.GetPixel(0, 0), kRed) << "the picture stays on top";
  EXPECT_EQ(shadow.GetPixel(1, 1), 0xFF000000u);
  EXPECT_EQ(Alpha32(shadow.GetPixel(2, 2)), 0);

  TBitmap32 button(8, 8, kWhite);
  Buttonize(button, 0xFF808080u, 2, false);
  EXPECT_EQ(button.GetPixel(0, 0), 0xFF404040u) << "top-left starts dark";
  EXPECT_EQ(button.GetPixel(7, 7), 0xFF000000u) << "bottom-right starts black";
  EXPECT_EQ(button.GetPixel(4, 4), kWhite) << "the middle is untouched";

  TBitmap32 glow = Picture({".....", ".....", "..r..", ".....", "....."});
  Glow(glow, 0xFF00FF00u, 1, false);
  EXPECT_EQ(glow.GetPixel(2, 2), kRed);
  EXPECT_GT(Alpha32(glow.GetPixel(2, 1)), 0) << "glow around the pixel";
}

TEST(Effects, GradientsRunFromTheFirstColourToTheSecond) {
  const TBitmap32 across = GradientBitmap(10, 4, kRed, 0, kBlue);
  EXPECT_EQ(across.GetPixel(0, 2), kRed);
  EXPECT_GT(Blue32(across.GetPixel(9, 2)), 200);
  const TBitmap32 down = GradientBitmap(4, 10, kRed, 1, kBlue);
  EXPECT_EQ(down.GetPixel(2, 0), kRed);
  EXPECT_GT(Blue32(down.GetPixel(2, 9)), 200);
  const TBitmap32 corner = GradientBitmap(10, 10, kRed, 8, kBlue);
  EXPECT_GT(Blue32(corner.GetPixel(0, 0)), 200) << "the corner gets the second colour";
  EXPECT_EQ(Alpha32(GradientBitmap(3, 3, 0x80FF0000u, 0, kBlue).GetPixel(1, 1)), 0x80);

  TBitmap32 picture(10, 4, 0x80FFFFFFu);
  Gradient(picture, kRed, kBlue, 0, true, false);
  EXPECT_EQ(picture.GetPixel(0, 0), 0x80FF0000u) << "colour replaced, alpha kept";
}

// The gradient as its figures drawn one over the other by the drawing module, each filled and
// outlined in its own colour with a 1-pixel pen.
TBitmap32 LiteralGradient(std::int32_t w, std::int32_t h, TColor32 c1, std::int32_t kind,
                          TColor32 c2) {
  TBitmap32 bm(w, h, c1);
  TDrawSettings s;
  s.blendMode = kBlendCopy;
  const auto use = [&](TColor32 c) { s.penColor = s.fillColor = c; };
  const auto t = [](std::int32_t i, std::int32_t n) {
    return n > 0 ? static_cast<double>(i) / n : 0.0;
  };
  switch (kind) {
    case 0:
      for (std::int32_t x = 0; x < w; ++x) {
        use(LerpColor32(c1, c2, t(x, w)));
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
      const std::int32_t cx = kind == 9 || kind == 11 ? w : 0;
      const std::int32_t cy = kind == 10 || kind == 11 ? h : 0;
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
  ScaleAlpha(bm, 64);
  EXPECT_EQ(Alpha32(bm.GetPixel(0, 0)), 64);
  ScaleAlpha(bm, 255);
  EXPECT_EQ(Alpha32(bm.GetPixel(0, 0)), 255);
  TBitmap32 mask(1, 1, 0xFF808080u);
  TBitmap32 masked(2, 1, 0xFF102030u);
  MultiplyAlphaByMask(masked, mask);
  EXPECT_EQ(Alpha32(masked.GetPixel(0, 0)), 255 * 384 / 765);
  EXPECT_EQ(Alpha32(masked.GetPixel(1, 0)), 255) << "only over the overlap";
  TBitmap32 mixed(1, 1, 0x00000000u);
  MixBitmaps(mixed, TBitmap32(1, 1, 0xFFFFFFFFu), 0.5);
  EXPECT_EQ(mixed.GetPixel(0, 0), 0x80808080u) << "127.5 rounds to even";
}

}  // namespace
}  // namespace imaging
