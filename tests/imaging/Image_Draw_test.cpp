// The drawing module's figures. Their exact pixels are pinned by the golden file
// golden/figures.txt; after a deliberate change of the rasteriser run the test with
// VORZEL_REGENERATE_GOLDEN=1 and read the diff of that file before committing it.

#include "imaging/Image_Draw.h"
#include "support/TestFiles.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <set>

namespace imaging {
namespace {

// These are Pen's default pen and fill colours; Art prints them as '#' and 'o'.
constexpr TColor32 kRed = 0xFFFF0000u;
constexpr TColor32 kGreen = 0xFF00FF00u;

// Fixes the blend mode to kBlendCopy, so the tests can compare drawn pixels with kRed and kGreen
// exactly.
TDrawSettings Pen(std::int32_t width, bool antiAliased = false, TColor32 pen = kRed,
                  TColor32 fill = kGreen) {
  TDrawSettings s;
  s.penColor = pen;
  s.fillColor = fill;
  s.penWidth = width;
  s.blendMode = kBlendCopy;
  s.antiAliased = antiAliased;
  return s;
}

// The picture as rows of characters: '.' for transparent, '#' for the pen colour, 'o' for the
// fill colour, and letters for the other colours in the order they first appear.
QByteArray Art(const TBitmap32& bm) {
  // Colour 0 prints as '.'. Any other colour gets the next letter, a to z and then A onward, and a
  // legend entry such as "a=7fff0000" in hex without leading zeros.
  std::map<TColor32, char> names{{0, '.'}, {kRed, '#'}, {kGreen, 'o'}};
  QByteArray legend;
  QByteArray rows;
  char next = 'a';
  for (std::int32_t y = 0; y < bm.s_h; ++y) {
    for (std::int32_t x = 0; x < bm.s_w; ++x) {
      const TColor32 c = bm.GetPixel(x, y);
      auto it = names.find(c);
      if (it == names.end()) {
        it = names.emplace(c, next).first;
        legend += QByteArray(1, next) + '=' + QByteArray::number(c, 16) + ' ';
        next = next == 'z' ? 'A' : static_cast<char>(next + 1);
      }
      rows += it->second;
    }
    rows += '\n';
  }
  // The legend line appears only when a colour outside the three named ones occurs, so pictures in
  // pen and fill alone are just rows.
  return (legend.isEmpty() ? QByteArray() : legend.trimmed() + '\n') + rows;
}

std::int32_t Count(const TBitmap32& bm, TColor32 col) {
  return static_cast<std::int32_t>(std::count(bm.s_data.begin(), bm.s_data.end(), col));
}

// Tests both mirror axes at once: each pixel must equal its horizontal and its vertical
// counterpart.
bool MirrorSymmetric(const TBitmap32& bm) {
  for (std::int32_t y = 0; y < bm.s_h; ++y) {
    for (std::int32_t x = 0; x < bm.s_w; ++x) {
      if (bm.GetPixel(x, y) != bm.GetPixel(bm.s_w - 1 - x, y) ||
          bm.GetPixel(x, y) != bm.GetPixel(x, bm.s_h - 1 - y)) {
        return false;
      }
    }
  }
  return true;
}

// Every figure the editor draws, at the editor's six sizes (lines and polygons 2·size + 1
// wide, shapes 2·size), plain and anti-aliased.
TEST(DrawingGoldens, EveryFigureAtEverySize) {
  QByteArray text;
  for (const bool aa : {false, true}) {
    for (std::int32_t size = 0; size <= 5; ++size) {
      struct Figure {
        const char* name;
        std::function<void(TBitmap32&, const TDrawSettings&)> draw;
        bool shape;
      };
      // Lines and polygons get odd widths, 1 to 11, while shapes get even ones, 0 to 10. Together
      // with both anti-aliasing settings, the golden file holds 96 figures.
      const std::vector<Figure> figures = {
          {"rectangle",
           [](auto& bm, auto& s) { DrawShape(bm, 6, 5, 20, 14, kShapeRectangle, false, s); }, true},
          {"filled rectangle",
           [](auto& bm, auto& s) { DrawShape(bm, 6, 5, 20, 14, kShapeRectangle, true, s); }, true},
          {"ellipse",
           [](auto& bm, auto& s) { DrawShape(bm, 6, 5, 21, 14, kShapeEllipse, false, s); }, true},
          {"filled ellipse",
           [](auto& bm, auto& s) { DrawShape(bm, 6, 5, 21, 14, kShapeEllipse, true, s); }, true},
          {"rounded rectangle",
           [](auto& bm, auto& s) { DrawShape(bm, 3, 3, 24, 16, kShapeRoundRect, false, s); }, true},
          {"filled rounded rectangle",
           [](auto& bm, auto& s) { DrawShape(bm, 3, 3, 24, 16, kShapeRoundRect, true, s); }, true},
          {"line with heads", [](auto& bm, auto& s) { DrawLine(bm, 3, 17, 24, 4, kArrowBoth, s); },
           false},
          {"filled polygon",
           [](auto& bm, auto& s) {
             DrawPolygon(bm, {{4, 4}, {22, 7}, {8, 10}, {20, 16}, {13, 2}}, true, s);
           },
           false},
      };
      for (const Figure& figure : figures) {
        // Every figure starts on its own transparent 28 x 20 canvas, so each golden entry is
        // independent of the others.
        TBitmap32 bm(28, 20);
        const std::int32_t width = figure.shape ? 2 * size : 2 * size + 1;
        figure.draw(bm, Pen(width, aa));
        text += QByteArray("== ") + figure.name + " width " + QByteArray::number(width) +
                (aa ? " anti-aliased" : "") + '\n' + Art(bm);
      }
    }
  }
  const QString path = QStringLiteral(VORZEL_IMAGING_GOLDEN "/figures.txt");
  // With the variable set, the file is rewritten and the test returns without comparing, so such a
  // run always passes.
  if (qEnvironmentVariableIsSet("VORZEL_REGENERATE_GOLDEN")) {
    testing_support::WriteWholeFile(path, text);
    return;
  }
  ASSERT_TRUE(QFile::exists(path)) << "missing " << path.toStdString();
  // The texts are compared as std::string so that a failure prints the differing text.
  EXPECT_EQ(text.toStdString(), testing_support::ReadWholeFile(path).toStdString());
}

TEST(DrawingRules, StraightStrokesAreExactlyThePenWideTheExtraCellRightAndBelow) {
  for (std::int32_t w = 0; w <= 11; ++w) {
    SCOPED_TRACE(w);
    // Pen 0 draws like pen 1, so the stroke is never thinner than one cell.
    const std::int32_t cells = std::max(w, 1);
    TBitmap32 horizontal(40, 40);
    DrawLine(horizontal, 10, 20, 30, 20, 0, Pen(w));
    TBitmap32 vertical(40, 40);
    DrawLine(vertical, 20, 10, 20, 30, 0, Pen(w));
    std::int32_t top = 40;
    std::int32_t bottom = -1;
    for (std::int32_t y = 0; y < 40; ++y) {
      if (horizontal.GetPixel(20, y) == kRed) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
      // The vertical line must be the horizontal one transposed, so the rule about the extra cell
      // also puts it to the right of a vertical stroke.
      EXPECT_EQ(horizontal.GetPixel(20, y), vertical.GetPixel(y, 20)) << y;
    }
    EXPECT_EQ(bottom - top + 1, cells);
    // Any extra cell goes below the centre line. For w = 4: cells = 4, top = 20 - 3 / 2 = 19 and
    // bottom = 22, so one row lies above 20 and two below.
    EXPECT_EQ(top, 20 - (cells - 1) / 2);
    // Round ends: no wider than the stroke beyond each end.
    EXPECT_EQ(horizontal.GetPixel(10 - cells, 20), 0u);
    EXPECT_EQ(horizontal.GetPixel(30 + cells, 20), 0u);
  }
  TBitmap32 zero(20, 20);
  TBitmap32 one(20, 20);
  DrawLine(zero, 2, 3, 17, 11, 0, Pen(0));
  DrawLine(one, 2, 3, 17, 11, 0, Pen(1));
  EXPECT_EQ(zero.s_data, one.s_data);
}

TEST(DrawingRules, ThinLinesAreEightConnectedWithOnePixelPerStepAndTheirEnd) {
  const struct {
    std::int32_t x1, y1, x2, y2;
  } lines[] = {{0, 0, 19, 7}, {19, 7, 0, 0}, {3, 18, 9, 0}, {5, 5, 5, 5}, {0, 19, 19, 0}};
  for (const auto& l : lines) {
    TBitmap32 bm(20, 20);
    DrawLine(bm, l.x1, l.y1, l.x2, l.y2, 0, Pen(1));
    // A thin line has one pixel for each step along its longer axis plus its end. For example, (0,
    // 0) to (19, 7) gives 20 pixels, and the single point (5, 5) gives 1.
    EXPECT_EQ(Count(bm, kRed), std::max(std::abs(l.x2 - l.x1), std::abs(l.y2 - l.y1)) + 1);
    EXPECT_EQ(bm.GetPixel(l.x1, l.y1), kRed);
    EXPECT_EQ(bm.GetPixel(l.x2, l.y2), kRed);
  }
}

TEST(DrawingRules, EllipsesAreSymmetricAndTheirOutlinesClosed) {
  for (std::int32_t w = 1; w <= 24; w += 3) {
    for (std::int32_t h = 1; h <= 20; h += 4) {
      for (const std::int32_t pen : {0, 1, 4, 5}) {
        for (const bool aa : {false, true}) {
          SCOPED_TRACE(testing::Message() << w << "x" << h << " pen " << pen << " aa " << aa);
          // The 12-pixel margin on every side leaves room for the widest pen and gives the flood a
          // connected outside.
          TBitmap32 bm(w + 24, h + 24);
          DrawShape(bm, 12, 12, 11 + w, 11 + h, kShapeEllipse, false, Pen(pen, aa));
          EXPECT_TRUE(MirrorSymmetric(bm));
          // Flooding the outside must not reach the centre.
          const TColor32 centre = bm.GetPixel(12 + w / 2, 12 + h / 2);
          // With tolerance 0, the blue flood from the corner reaches only transparent pixels
          // connected to the outside. A gap in the outline would let it reach the centre and turn
          // it blue.
          FloodFill(bm, 0, 0, 0, false, Pen(1, false, 0xFF0000FFu));
          EXPECT_EQ(bm.GetPixel(12 + w / 2, 12 + h / 2), centre);
        }
      }
    }
  }
}

TEST(DrawingRules, ShapesStayInTheirBoxAndRoundCornersAreClamped) {
  for (const std::int32_t kind : {kShapeEllipse, kShapeRectangle, kShapeRoundRect}) {
    for (const std::int32_t size : {1, 2, 3, 9, 17, 40}) {
      TBitmap32 bm(60, 60);
      // The corners are passed in reverse order, (10 + size - 1, 10 + size - 1) to (10, 10), and
      // the box must still come out as 10 to 9 + size.
      DrawShape(bm, 10 + size - 1, 10 + size - 1, 10, 10, kind, true, Pen(1));
      const TRect32 box = bm.BoundingBox(0);
      EXPECT_EQ(box, (TRect32{10, 10, 9 + size, 9 + size})) << kind << " " << size;
    }
  }
  // A 16-pixel rounded rectangle is the ellipse of the same box.
  TBitmap32 round(20, 20);
  TBitmap32 ellipse(20, 20);
  DrawShape(round, 2, 2, 17, 17, kShapeRoundRect, true, Pen(1));
  DrawShape(ellipse, 2, 2, 17, 17, kShapeEllipse, true, Pen(1));
  EXPECT_EQ(round.s_data, ellipse.s_data);
}

TEST(DrawingRules, PolygonsFillEvenOddAndOutlinesAreClosed) {
  // Drawn in this order, the edges cross and form a five-pointed star around a pentagon in the
  // middle.
  const std::vector<QPoint> star = {{20, 2}, {31, 36}, {2, 14}, {38, 14}, {9, 36}};
  TBitmap32 bm(40, 40);
  DrawPolygon(bm, star, true, Pen(1));
  EXPECT_EQ(bm.GetPixel(20, 20), 0u);  // the pentagon in the middle is crossed twice
  // (20, 8) lies in the top point of the star, which the even-odd rule covers once.
  EXPECT_EQ(bm.GetPixel(20, 8), kGreen);
  TBitmap32 outline(40, 40);
  DrawPolygon(outline, star, false, Pen(1));
  for (const QPoint& p : star) {
    EXPECT_EQ(outline.GetPixel(p.x(), p.y()), kRed);
  }
  EXPECT_EQ(Count(outline, kGreen), 0);
}

TEST(DrawingRules, ArrowHeadsOnlyOnLinesLongerThanTheirLength) {
  // Returns the height of the drawn box: 1 means a bare horizontal line, and more means heads were
  // drawn.
  const auto width = [](std::int32_t length, std::int32_t style) {
    TBitmap32 bm(60, 60);
    DrawLine(bm, 5, 30, 5 + length, 30, style, Pen(1));
    return bm.BoundingBox(0).Bottom - bm.BoundingBox(0).Top + 1;
  };
  // A 12-pixel line gets no heads, while 13 pixels is long enough for them, for either style.
  EXPECT_EQ(width(12, kArrowBoth), 1);
  EXPECT_GT(width(13, kArrowBoth), 1);
  EXPECT_GT(width(13, kArrowEnd), 1);
  EXPECT_EQ(width(40, 0), 1);
  // The end head lies at the end, the start head at the start.
  TBitmap32 end(60, 60);
  DrawLine(end, 5, 30, 45, 30, kArrowEnd, Pen(1));
  // Two rows below the line and 9 pixels before its end lies the filled end head; the mirrored
  // spot near the start stays empty.
  EXPECT_EQ(end.GetPixel(36, 32), kGreen);
  EXPECT_EQ(end.GetPixel(14, 32), 0u);
}

TEST(DrawingRules, AntiAliasingMixesTheCellsAndHalvesAOnePixelPen) {
  TBitmap32 bm(20, 20);
  DrawLine(bm, 2, 10, 17, 10, 0, Pen(1, true));
  // Alpha 0x7F is half of full coverage, which is what a one-pixel pen leaves on the cells it
  // straddles.
  EXPECT_EQ(bm.GetPixel(8, 10), 0x7FFF0000u);
  TBitmap32 wide(20, 20);
  DrawLine(wide, 2, 10, 17, 10, 0, Pen(2, true));
  EXPECT_EQ(wide.GetPixel(8, 10), kRed);
  // A filled ellipse's rim mixes pen and fill, and in Replace mode partly covered pixels blend.
  TBitmap32 disc(30, 30, 0xFF0000FFu);
  // Pen 0 with anti-aliasing on blue gives a green centre and untouched blue corners. A rim with
  // more than three colours shows that pen, fill and background are mixed.
  DrawShape(disc, 3, 3, 26, 26, kShapeEllipse, true, Pen(0, true));
  EXPECT_EQ(disc.GetPixel(15, 15), kGreen);
  EXPECT_EQ(disc.GetPixel(0, 0), 0xFF0000FFu);
  std::set<TColor32> rim(disc.s_data.begin(), disc.s_data.end());
  EXPECT_GT(rim.size(), 3u);
}

TEST(DrawingRules, FarAndHugeFiguresCostOnlyTheVisiblePart) {
  TBitmap32 bm(50, 40);
  // A line far to the left reports an area whose Right is below 0 and changes nothing.
  EXPECT_LT(DrawLine(bm, -2000000000, -5, -1900000000, 7, 0, Pen(3)).Right, 0);
  EXPECT_EQ(Count(bm, kRed), 0);
  // Both the ellipse's coordinates and its area must be clipped to the canvas; every pixel lies
  // inside, so all 2000 pixels become fill.
  const TRect32 area = DrawShape(bm, -2000000000, -2000000000, 2000000000, 2000000000,
                                 kShapeEllipse, true, Pen(5, true));
  EXPECT_EQ(area, (TRect32{0, 0, 49, 39}));
  EXPECT_EQ(Count(bm, kGreen), 50 * 40);
  TBitmap32 line(50, 40);
  DrawLine(line, -2000000000, 20, 2000000000, 20, kArrowBoth, Pen(1));
  // The heads of this long line lie far off the canvas, so only the 50 pixels of the line on row
  // 20 are red.
  EXPECT_EQ(Count(line, kRed), 50);
}

TEST(DrawingRules, TheReturnedAreaHoldsEveryChange) {
  std::mt19937 random(7);
  for (int i = 0; i < 200; ++i) {
    TBitmap32 bm(32, 32);
    // Coordinates range from -6 to 37 around a 32 x 32 canvas, so figures are often partly
    // clipped.
    const auto c = [&] { return static_cast<std::int32_t>(random() % 44) - 6; };
    const TDrawSettings s = Pen(static_cast<std::int32_t>(random() % 8), random() % 2 == 0);
    TRect32 area;
    switch (i % 4) {
      case 0:
        area = DrawShape(bm, c(), c(), c(), c(), static_cast<std::int32_t>(random() % 3),
                         random() % 2 == 0, s);
        break;
      case 1:
        area = DrawLine(bm, c(), c(), c(), c(), static_cast<std::int32_t>(random() % 4), s);
        break;
      case 2:
        area = DrawPolygon(bm, {{c(), c()}, {c(), c()}, {c(), c()}, {c(), c()}}, true, s);
        break;
      default:
        area = DrawTextLine(bm, c(), c(), QStringLiteral("Ag"), s);
        break;
    }
    const TRect32 changed = bm.BoundingBox(0);
    // When nothing changed, the box has Right below Left and is skipped, because any returned area
    // contains an empty change.
    if (changed.Right >= changed.Left) {
      EXPECT_GE(changed.Left, area.Left) << i;
      EXPECT_GE(changed.Top, area.Top) << i;
      EXPECT_LE(changed.Right, area.Right) << i;
      EXPECT_LE(changed.Bottom, area.Bottom) << i;
    }
  }
}

TEST(DrawingText, TextIsThePenColourWithTheGlyphsCoverageAsAlpha) {
  TDrawSettings s = Pen(1);
  s.penColor = 0x80102030u;
  s.blendMode = kBlendCopy;
  s.textFont.setPointSize(12);
  // A 12-point font must come out 16 pixels high, and the height of the text is at least that.
  EXPECT_EQ(DrawingFont(s).pixelSize(), 16);
  EXPECT_GT(TextWidth(QStringLiteral("Hello"), s), TextWidth(QStringLiteral("Hi"), s));
  EXPECT_GE(TextHeight(QStringLiteral("Hello"), s), 16);
  TBitmap32 bm(80, 40);
  const TRect32 area = DrawTextLine(bm, 4, 6, QStringLiteral("Hello"), s);
  // The returned area starts 2 pixels left of and above the given point (4, 6).
  EXPECT_EQ(area.Left, 2);
  EXPECT_EQ(area.Top, 4);
  std::int32_t inked = 0;
  for (const TColor32 c : bm.s_data) {
    if (c != 0) {
      ++inked;
      // Only the alpha may vary with glyph coverage: every inked pixel keeps the pen's RGB, with
      // alpha no higher than the pen's 0x80.
      EXPECT_EQ(c & 0x00FFFFFFu, 0x102030u);
      EXPECT_LE(Alpha32(c), 0x80);
    }
  }
  EXPECT_GT(inked, 20);
  // Text placed right of the canvas returns an empty area with Right -1.
  EXPECT_EQ(DrawTextLine(bm, 200, 6, QStringLiteral("Hello"), s).Right, -1);
}

// The fill as the literal rule says it: an explicit stack, every pixel tested once and changed
// after it was compared.
TRect32 LiteralFill(TBitmap32& bm, std::int32_t x, std::int32_t y, std::int32_t tolerance,
                    bool coloronly, const TDrawSettings& s) {
  // The box starts empty and stays empty for a start point off the canvas.
  TRect32 box{0, 0, -1, -1};
  if (x < 0 || y < 0 || x >= bm.s_w || y >= bm.s_h) {
    return box;
  }
  const TColor32 start = bm.GetPixel(x, y);
  std::vector<bool> tested(bm.s_data.size());
  std::vector<std::pair<std::int32_t, std::int32_t>> stack{{x, y}};
  // Marking on push means each pixel enters the stack at most once, so no pixel is tested twice,
  // even when the pen colour still matches the start.
  tested[static_cast<std::size_t>(y * bm.s_w + x)] = true;
  bool any = false;
  while (!stack.empty()) {
    const auto [px, py] = stack.back();
    stack.pop_back();
    // The pixel is compared before it is changed, and neighbours are pushed only from pixels that
    // matched.
    if (FillDistance(bm.GetPixel(px, py), start, coloronly) > tolerance) {
      continue;
    }
    bm.SetPixel(px, py, BlendPixel(bm.GetPixel(px, py), s.penColor, s.blendMode));
    box = any ? TRect32{std::min(box.Left, px), std::min(box.Top, py), std::max(box.Right, px),
                        std::max(box.Bottom, py)}
              : TRect32{px, py, px, py};
    any = true;
    for (const auto& [nx, ny] : {std::pair{px - 1, py}, std::pair{px + 1, py},
                                 std::pair{px, py - 1}, std::pair{px, py + 1}}) {
      if (nx >= 0 && ny >= 0 && nx < bm.s_w && ny < bm.s_h &&
          !tested[static_cast<std::size_t>(ny * bm.s_w + nx)]) {
        tested[static_cast<std::size_t>(ny * bm.s_w + nx)] = true;
        stack.emplace_back(nx, ny);
      }
    }
  }
  return box;
}

TEST(FloodFill, DistancesFollowTheTwoMetrics) {
  // The pixels differ only in alpha, so the colour-only metric reports 0 and the full metric
  // reports 122.
  EXPECT_EQ(FillDistance(0x0AFF0000u, 0xFFFF0000u, true), 0);
  EXPECT_EQ(FillDistance(0x0AFF0000u, 0xFFFF0000u, false), 122);
  // Channel differences of 3, 6 and 9 give a distance of 6.
  EXPECT_EQ(FillDistance(0xFF000000u, 0xFF030609u, true), 6);
}

TEST(FloodFill, SpansEqualTheLiteralFillOnRandomPictures) {
  std::mt19937 random(11);
  for (int i = 0; i < 300; ++i) {
    const auto w = static_cast<std::int32_t>(1 + random() % 20);
    const auto h = static_cast<std::int32_t>(1 + random() % 20);
    TBitmap32 bm(w, h);
    // Black and 0xFF040404 lie close together, so tolerances 0, 60 and 120 split them differently.
    // Start points range from -1 to w or h, so fills that start off the canvas are covered as
    // well.
    const TColor32 palette[] = {0xFF000000u, 0xFF040404u, 0x80FF0000u, 0xFFFF0000u, 0u};
    for (TColor32& c : bm.s_data) {
      c = palette[random() % 5];
    }
    TBitmap32 literal = bm;
    const auto x = static_cast<std::int32_t>(random() % (w + 2)) - 1;
    const auto y = static_cast<std::int32_t>(random() % (h + 2)) - 1;
    const auto tolerance = static_cast<std::int32_t>(random() % 3) * 60;
    const bool coloronly = random() % 2 == 0;
    // A pen that still matches the start colour shows a fill that reads what it changed.
    const TDrawSettings s = Pen(1, false, i % 3 == 0 ? 0xFF000000u : 0xFF00FF00u);
    EXPECT_EQ(FloodFill(bm, x, y, tolerance, coloronly, s),
              LiteralFill(literal, x, y, tolerance, coloronly, s))
        << i;
    EXPECT_EQ(bm.s_data, literal.s_data) << i;
  }
}

// The span fill as it was first written, kept verbatim: a std::vector<bool> of visited pixels
// and every pixel tested alone. The faster form must report the same spans in the same order.
void LiteralFloodRegion(const TBitmap32& bm, std::int32_t x, std::int32_t y, std::int32_t tolerance,
                        bool coloronly,
                        const std::function<void(std::int32_t, std::int32_t, std::int32_t)>& span) {
  // A seed outside the canvas reports no span at all.
  if (x < 0 || y < 0 || x >= bm.s_w || y >= bm.s_h) {
    return;
  }
  const std::int32_t w = bm.s_w;
  const std::int32_t h = bm.s_h;
  const TColor32 start = bm.s_data[static_cast<std::size_t>(y) * w + x];
  std::vector<bool> visited(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), false);
  const auto index = [w](std::int32_t px, std::int32_t py) {
    return static_cast<std::size_t>(py) * static_cast<std::size_t>(w) +
           static_cast<std::size_t>(px);
  };
  // Only pixels not yet visited are read, so the caller may change the visited ones.
  const auto open = [&](std::int32_t px, std::int32_t py) {
    return !visited[index(px, py)] &&
           FillDistance(bm.s_data[index(px, py)], start, coloronly) <= tolerance;
  };
  std::vector<std::pair<std::int32_t, std::int32_t>> seeds{{x, y}};
  while (!seeds.empty()) {
    const auto [sx, sy] = seeds.back();
    seeds.pop_back();
    // The same pixel can be seeded twice, from the row above and from the row below; the second
    // time it is skipped.
    if (visited[index(sx, sy)]) {
      continue;
    }
    std::int32_t first = sx;
    while (first > 0 && open(first - 1, sy)) {
      --first;
    }
    std::int32_t last = sx;
    while (last + 1 < w && open(last + 1, sy)) {
      ++last;
    }
    for (std::int32_t px = first; px <= last; ++px) {
      visited[index(px, sy)] = true;
    }
    // The span is reported after it is marked visited but before its neighbours are scanned, so
    // the callback's repainting cannot affect what is seeded.
    span(first, last, sy);
    // The row above is seeded first, so its seeds sit lower on the stack and the row below is
    // filled first.
    for (const std::int32_t ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= h) {
        continue;
      }
      bool inRun = false;
      for (std::int32_t px = first; px <= last; ++px) {
        const bool o = open(px, ny);
        // Only the first pixel of each run of open pixels becomes a seed; extending that seed's
        // span covers the rest of the run.
        if (o && !inRun) {
          seeds.emplace_back(px, ny);
        }
        inRun = o;
      }
    }
  }
}

// Defaulted equality lets ASSERT_EQ compare span lists, and the operator below prints each span as
// first..last@row.
struct TReportedSpan {
  std::int32_t first;
  std::int32_t last;
  std::int32_t row;
  friend bool operator==(const TReportedSpan&, const TReportedSpan&) = default;
};

std::ostream& operator<<(std::ostream& out, const TReportedSpan& s) {
  return out << s.first << ".." << s.last << "@" << s.row;
}

// Pictures for the span fill: flat areas with runs longer than any word of visited bits, walls
// of one other colour, near colours on both sides of the tolerances and noise.
TBitmap32 RegionPicture(std::mt19937& random, std::int32_t w, std::int32_t h, int kind) {
  TBitmap32 bm(w, h, 0xFF203040u);
  // The list holds the base colour, colours that differ from it in one channel or only in alpha,
  // transparent colours, black and a half-transparent colour.
  const TColor32 near[] = {0xFF203040u, 0xFF213040u, 0xFF203042u, 0xFE203040u,
                           0x00203040u, 0x00000000u, 0xFF000000u, 0x80406080u};
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      TColor32 c = 0xFF203040u;
      switch (kind) {
        case 0:  // sparse specks in a flat area
          if (random() % 40 == 0) {
            c = near[random() % std::size(near)];
          }
          break;
        case 1:  // a serpentine of corridors with one gap per wall
          // Odd rows are black walls with a single gap, alternating between the right end and the
          // left end, so the fill winds through every corridor.
          if (y % 2 == 1 && x != ((y / 2) % 2 == 0 ? w - 1 : 0)) {
            c = 0xFF000000u;
          }
          break;
        case 2:  // blocks of near colours
          // Blocks 5 wide and 3 high step through the near colours.
          c = near[((x / 5) * 3 + (y / 3) * 5) % std::size(near)];
          break;
        default:  // noise of near colours
          c = near[random() % std::size(near)];
          break;
      }
      bm.SetPixel(x, y, c);
    }
  }
  return bm;
}

TEST(FloodFill, RegionSpansEqualTheLiteralOnesInOrder) {
  // With tolerance -1 no neighbour opens, but the seed's span is still reported as a single pixel.
  const std::int32_t tolerances[] = {-1, 0, 1, 2, 3, 10, 60, 255, 1000};
  std::mt19937 random(13);
  for (int round = 0; round < 400; ++round) {
    // Widths up to 150 give runs longer than a 64-bit word of visited bits; swapping and width 1
    // add tall and single-column pictures.
    std::int32_t w = 1 + static_cast<std::int32_t>(random() % 150);
    std::int32_t h = 1 + static_cast<std::int32_t>(random() % 12);
    if (round % 7 == 0) {
      std::swap(w, h);
    }
    if (round % 11 == 0) {
      w = 1;
    }
    const int kind = round % 4;
    const TBitmap32 source = RegionPicture(random, w, h, kind);
    const auto x = static_cast<std::int32_t>(random() % (w + 2)) - 1;
    const auto y = static_cast<std::int32_t>(random() % (h + 2)) - 1;
    const std::int32_t tolerance = tolerances[random() % std::size(tolerances)];
    const bool coloronly = random() % 2 == 0;
    // The caller may change the pixels it is given, here to a colour that may match again.
    const bool repaint = round % 3 != 0;
    const auto run = [&](auto region) {
      TBitmap32 bm = source;
      std::vector<TReportedSpan> spans;
      region(bm, x, y, tolerance, coloronly,
             [&](std::int32_t first, std::int32_t last, std::int32_t row) {
               spans.push_back({first, last, row});
               for (std::int32_t px = first; repaint && px <= last; ++px) {
                 bm.SetPixel(px, row, (round % 2 == 0) ? 0xFF203040u : 0xFF000000u);
               }
             });
      return std::pair{spans, bm.s_data};
    };
    const auto fast = run([](const TBitmap32& bm, std::int32_t px, std::int32_t py, std::int32_t t,
                             bool c, const auto& span) { FloodRegion(bm, px, py, t, c, span); });
    const auto literal =
        run([](const TBitmap32& bm, std::int32_t px, std::int32_t py, std::int32_t t, bool c,
               const auto& span) { LiteralFloodRegion(bm, px, py, t, c, span); });
    ASSERT_EQ(fast.first, literal.first)
        << "round " << round << ", " << w << "x" << h << ", kind " << kind << ", tolerance "
        << tolerance << ", coloronly " << coloronly;
    ASSERT_EQ(fast.second, literal.second) << "round " << round;
  }
}

TEST(FloodFill, FillsEqualTheLiteralFillWithEveryBlendMode) {
  std::mt19937 random(17);
  for (int round = 0; round < 120; ++round) {
    const auto w = static_cast<std::int32_t>(1 + random() % 90);
    const auto h = static_cast<std::int32_t>(1 + random() % 9);
    TBitmap32 bm = RegionPicture(random, w, h, round % 4);
    TBitmap32 literal = bm;
    const auto x = static_cast<std::int32_t>(random() % w);
    const auto y = static_cast<std::int32_t>(random() % h);
    TDrawSettings s = Pen(1, false, round % 2 == 0 ? 0x80FF0000u : 0xFF203040u);
    // Mode 8 is no mode: the picture stays as it is.
    s.blendMode = static_cast<std::int32_t>(round % 9);
    const std::int32_t tolerance = static_cast<std::int32_t>(random() % 4) * 5;
    const bool coloronly = random() % 2 == 0;
    EXPECT_EQ(FloodFill(bm, x, y, tolerance, coloronly, s),
              LiteralFill(literal, x, y, tolerance, coloronly, s))
        << round;
    EXPECT_EQ(bm.s_data, literal.s_data) << round;
  }
}

}  // namespace
}  // namespace imaging
