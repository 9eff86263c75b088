#include "model/Font_Glyphs.h"

#include <QRect>

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace model {
namespace {

// A glyph engine with made-up glyphs: every pixel of a glyph has the same coverage level, and
// characters without an entry are blanks with the default advance.
class CBoxRasterizer final : public CGlyphRasterizer {
 public:
  struct RBox {
    std::int32_t w, h, originX, originY, advance;
    std::uint8_t level = 1;
  };

  explicit CBoxRasterizer(RFontMetrics metrics, std::int32_t blankAdvance = 5)
      : m_metrics(metrics), m_blankAdvance(blankAdvance) {}

  void Set(char16_t character, RBox box) { m_boxes[character] = box; }
  void SetDefault(RBox box) { m_default = box; }
  const std::vector<char16_t>& Asked() const { return m_asked; }

  RFontMetrics Metrics() const override { return m_metrics; }
  RGlyph Glyph(char16_t character) override {
    m_asked.push_back(character);
    RGlyph glyph;
    const auto found = m_boxes.find(character);
    if (found == m_boxes.end() && !m_default) {
      glyph.advance = m_blankAdvance;
      return glyph;
    }
    const RBox& box = found == m_boxes.end() ? *m_default : found->second;
    glyph.hasBitmap = true;
    glyph.blackBoxX = box.w;
    glyph.blackBoxY = box.h;
    glyph.originX = box.originX;
    glyph.originY = box.originY;
    glyph.advance = box.advance;
    glyph.coverage.assign(static_cast<std::size_t>(std::max(0, box.w)) * std::max(0, box.h),
                          box.level);
    return glyph;
  }

 private:
  RFontMetrics m_metrics;
  std::int32_t m_blankAdvance;
  std::map<char16_t, RBox> m_boxes;
  std::optional<RBox> m_default;
  std::vector<char16_t> m_asked;
};

constexpr RFontMetrics kMetrics{10, 12, 6, 9};

// A box whose bitmap fills it: top at the ascent, so h = ascent + h - ascent.
CBoxRasterizer::RBox Filled(std::int32_t w, std::int32_t h, std::uint8_t level = 1) {
  return {w, h, 0, kMetrics.ascent, w + 1, level};
}

QRect Box(const RGlyphAtlas& atlas, int c) {
  return QRect(atlas.s_x[c], atlas.s_y[c], atlas.s_w[c], atlas.s_h[c]);
}

std::uint8_t At(const RGlyphAtlas& atlas, int x, int y) {
  return atlas.s_bytes[static_cast<std::size_t>(y) * atlas.s_bw + x];
}

TEST(FontFaces, NamesThatAreNotInstalledSayWhatStandsIn) {
  // A face of the fonts the set-up installs, named in another case as projects often do.
  EXPECT_TRUE(FontInstalled(QStringLiteral("DejaVu Sans")));
  EXPECT_TRUE(FontInstalled(QStringLiteral("dejavu sans")));
  EXPECT_EQ(FaceCaption(QStringLiteral("DejaVu Sans")), QStringLiteral("DejaVu Sans"));

  for (const char* missing : {"No Such Face Here", "Monospace"}) {
    SCOPED_TRACE(missing);
    const QString name = QString::fromLatin1(missing);
    EXPECT_FALSE(FontInstalled(name));
    const QString substitute = MatchedFontFamily(name);
    EXPECT_NE(substitute, name);
    EXPECT_TRUE(FontInstalled(substitute)) << substitute.toStdString();
    EXPECT_EQ(FaceCaption(name),
              name + QStringLiteral(" (not installed: shown as ") + substitute + QLatin1Char(')'));
  }
}

TEST(FontAtlasSize, HalvesHeightAndWidthInTurnUntilTheBoxesNoLongerFit) {
  const struct {
    const char* what;
    std::vector<RGlyphBox> boxes;
    std::int32_t width, height;
  } cases[] = {
      {"no boxes", {}, 1, 1},
      {"an empty box", {{65, 0, 0}}, 1, 1},
      {"one box", {{65, 10, 10}}, 16, 16},
      // The second box needs a second row at width 16.
      {"two boxes", {{65, 10, 10}, {66, 10, 10}}, 32, 16},
      // Exactly as wide as the width does not fit: a box must end before it.
      {"a box of 16", {{65, 16, 4}}, 32, 16},
      // Halving stops at the first size that fails, though a narrower one would fit.
      {"a tall box", {{65, 2, 1500}}, 2048, 2048},
      {"too wide for the largest atlas", {{65, 2048, 1}}, 2048, 2048},
      {"too tall for the largest atlas", {{65, 1, 2049}}, 2048, 2048},
  };
  for (const auto& c : cases) {
    const RAtlasSize size = ChooseAtlasSize(c.boxes);
    EXPECT_EQ(size.width, c.width) << c.what;
    EXPECT_EQ(size.height, c.height) << c.what;
  }
}

TEST(FontAtlas, LaysOutLargestFirstInRowsOfTheFinalWidth) {
  CBoxRasterizer engine(kMetrics);
  engine.Set(u'A', Filled(10, 10));
  engine.Set(u'B', Filled(8, 12));
  engine.Set(u'C', Filled(5, 4));
  engine.Set(u'D', Filled(1, 1));
  engine.Set(u'E', Filled(10, 10));
  engine.Set(u'F', Filled(3, 7));
  const RGlyphAtlas atlas = BuildGlyphAtlas(engine, 'A', 'F', 1, 0);

  // Areas: A 100, E 100, B 96, F 21, C 20; D is a single pixel and is not placed. The sizes go
  // 2048 x 1024, 1024 x 1024, ... 64 x 32, 32 x 32, where the row ends after E (24 + 8 >= 32);
  // 32 x 16 is too low for the two rows.
  EXPECT_EQ(atlas.s_bw, 32);
  EXPECT_EQ(atlas.s_bh, 32);
  EXPECT_EQ(Box(atlas, 'A'), QRect(0, 0, 10, 10));
  EXPECT_EQ(Box(atlas, 'E'), QRect(12, 0, 10, 10));
  EXPECT_EQ(Box(atlas, 'B'), QRect(0, 12, 8, 12));
  EXPECT_EQ(Box(atlas, 'F'), QRect(10, 12, 3, 7));
  EXPECT_EQ(Box(atlas, 'C'), QRect(15, 12, 5, 4));
  EXPECT_EQ(Box(atlas, 'D'), QRect(0, 0, 1, 1));
}

TEST(FontAtlas, GlyphMetricsGiveBoxShiftAndOffset) {
  CBoxRasterizer engine(kMetrics);
  // Top 3 above the baseline, 5 high: the box reaches from the ascent line to 2 below it.
  engine.Set(u'g', {4, 5, 1, 3, 6});
  // Starts left of the pen position.
  engine.Set(u'j', {3, 9, -2, 7, 4});
  const RGlyphAtlas atlas = BuildGlyphAtlas(engine, 'g', 'j', 1, 3);
  EXPECT_EQ(atlas.s_w['g'], 4);
  EXPECT_EQ(atlas.s_h['g'], 10 + 5 - 3);
  EXPECT_EQ(atlas.s_offset['g'], 1);
  EXPECT_EQ(atlas.s_shift['g'], 6);
  EXPECT_EQ(atlas.s_h['j'], 10 + 9 - 7);
  EXPECT_EQ(atlas.s_offset['j'], -2);
  EXPECT_EQ(atlas.s_shift['j'], 4 + 2);
  // Blanks have no box and no advance of their own.
  EXPECT_EQ(atlas.s_w['h'] | atlas.s_h['h'] | atlas.s_shift['h'] | atlas.s_offset['h'], 0);

  // The bitmap of g starts ascent - originY = 7 rows into its box.
  const QRect g = Box(atlas, 'g');
  for (int y = 0; y < g.height(); ++y) {
    EXPECT_EQ(At(atlas, g.x(), g.y() + y), y >= 7 ? 4 : 0) << y;
  }
}

TEST(FontAtlas, SpaceTakesTheFontHeightAndItsAdvance) {
  const struct {
    std::int32_t advance, w;
  } cases[] = {{7, 7}, {0, 6}};  // without an advance: the smaller of average and maximum
  for (const auto& c : cases) {
    CBoxRasterizer engine(kMetrics, c.advance);
    const RGlyphAtlas atlas = BuildGlyphAtlas(engine, 32, 32, 1, 3);
    EXPECT_EQ(atlas.s_w[32], c.w);
    EXPECT_EQ(atlas.s_shift[32], c.w);
    EXPECT_EQ(atlas.s_h[32], kMetrics.height);
    // Its box is kept free but nothing is drawn.
    EXPECT_EQ(atlas.s_bw, 16);
    for (const std::uint8_t value : atlas.s_bytes) {
      EXPECT_EQ(value, 0);
    }
  }
}

TEST(FontAtlas, CoverageLevelsBecomeAtlasValues) {
  const struct {
    int antiAlias;
    std::uint8_t level, value;
  } cases[] = {
      {0, 1, 255},  {1, 1, 64},   {1, 3, 192}, {1, 4, 255},  {2, 1, 16},
      {2, 15, 240}, {2, 16, 255}, {3, 1, 4},   {3, 63, 252}, {3, 64, 255},
  };
  for (const auto& c : cases) {
    CBoxRasterizer engine(kMetrics);
    engine.Set(u'x', Filled(3, 2, c.level));
    const RGlyphAtlas atlas = BuildGlyphAtlas(engine, 'x', 'x', 1, c.antiAlias);
    EXPECT_EQ(At(atlas, 0, 0), c.value) << c.antiAlias << " " << int{c.level};
    EXPECT_EQ(At(atlas, 2, 1), c.value) << c.antiAlias << " " << int{c.level};
    EXPECT_EQ(At(atlas, 3, 0), 0);
  }
}

TEST(FontAtlas, CodesReachTheEngineThroughTheCodePageOfTheCharset) {
  const struct {
    int charset, code;
    char16_t character;
  } cases[] = {
      {1, 0x80, u'\u20AC'},    // default code page 1252: euro sign
      {0, 0xE9, u'\u00E9'},    // 1252
      {204, 0xC0, u'\u0410'},  // 1251: Cyrillic A
      {161, 0xC1, u'\u0391'},  // 1253: Greek Alpha
      {177, 0xE0, u'\u05D0'},  // 1255: Hebrew alef
      {238, 0x8A, u'\u0160'},  // 1250: S caron
      {77, 0x80, u'\u20AC'},   // a set without its own code page
      {204, 0, 0},
  };
  for (const auto& c : cases) {
    CBoxRasterizer engine(kMetrics);
    const RGlyphAtlas atlas = BuildGlyphAtlas(engine, c.code, c.code, c.charset, 3);
    ASSERT_EQ(engine.Asked().size(), 1U);
    EXPECT_EQ(engine.Asked()[0], c.character) << c.charset << " " << c.code;
    EXPECT_EQ(atlas.s_chr[c.code], c.character);
  }
}

TEST(FontAtlas, PixelsAboveTheBoxAreNotWrittenOverTheRowAbove) {
  CBoxRasterizer engine(kMetrics);
  // Reaches 4 rows above the ascent line.
  engine.Set(u'A', {6, 14, 0, 14, 7, 64});
  // Larger boxes, placed before it.
  for (char16_t c = u'B'; c <= u'Z'; ++c) {
    engine.Set(c, Filled(7, 10, 0));
  }
  const RGlyphAtlas atlas = BuildGlyphAtlas(engine, 'A', 'Z', 1, 3);
  const QRect a = Box(atlas, 'A');
  ASSERT_EQ(a.height(), 10);
  int written = 0;
  for (int y = 0; y < atlas.s_bh; ++y) {
    for (int x = 0; x < atlas.s_bw; ++x) {
      if (At(atlas, x, y) != 0) {
        EXPECT_TRUE(a.contains(x, y)) << x << "," << y;
        ++written;
      }
    }
  }
  EXPECT_EQ(written, 6 * 10);
}

// Invariants of any atlas: boxes of placed glyphs inside it and apart from each other, pixels
// only inside boxes.
void ExpectSound(const RGlyphAtlas& atlas, const std::string& what) {
  ASSERT_EQ(atlas.s_bytes.size(), static_cast<std::size_t>(atlas.s_bw) * atlas.s_bh) << what;
  const QRect whole(0, 0, atlas.s_bw, atlas.s_bh);
  std::vector<bool> covered(atlas.s_bytes.size(), false);
  for (int c = 0; c < 256; ++c) {
    const QRect box = Box(atlas, c);
    if (box.isEmpty() || box.width() * box.height() == 1) {
      continue;
    }
    ASSERT_TRUE(whole.contains(box)) << what << " code " << c;
    for (int y = box.top(); y <= box.bottom(); ++y) {
      for (int x = box.left(); x <= box.right(); ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * atlas.s_bw + x;
        ASSERT_FALSE(covered[at]) << what << " code " << c << " overlaps at " << x << "," << y;
        covered[at] = true;
      }
    }
  }
  for (std::size_t at = 0; at < atlas.s_bytes.size(); ++at) {
    ASSERT_TRUE(atlas.s_bytes[at] == 0 || covered[at]) << what << " pixel " << at;
  }
}

TEST(FontAtlas, GlyphsBeyondTheLargestAtlasAreLeftOutButKeepTheirAdvance) {
  CBoxRasterizer engine(kMetrics);
  engine.SetDefault({200, 190, 0, 0, 201, 64});
  const RGlyphAtlas atlas = BuildGlyphAtlas(engine, 0, 255, 1, 3);
  EXPECT_EQ(atlas.s_bw, 2048);
  EXPECT_EQ(atlas.s_bh, 2048);
  // Boxes of 200 x 200: ten a row and ten rows of them fit.
  int placed = 0;
  int left = 0;
  for (int c = 0; c < 256; ++c) {
    if (atlas.s_w[c] == 0) {
      ++left;
      EXPECT_EQ(atlas.s_h[c], 0);
      EXPECT_EQ(atlas.s_x[c] | atlas.s_y[c], 0);
    } else {
      ++placed;
    }
    EXPECT_EQ(atlas.s_shift[c], 201);
  }
  EXPECT_EQ(placed, 100);
  EXPECT_EQ(left, 156);
  ExpectSound(atlas, "too many");
}

TEST(FontAtlas, HostileInputStaysInsideTheArrays) {
  CBoxRasterizer engine(kMetrics);
  engine.Set(u'A', {5, 5, 0, 100000, 6, 200});    // far above the box
  engine.Set(u'B', {5, 5, 0, -100000, 6, 200});   // far below the box
  engine.Set(u'C', {-4, 5, 0, 10, 6, 1});         // a negative width
  engine.Set(u'D', {2147483647, 0, 0, 0, 6, 1});  // a width no atlas holds
  const RGlyphAtlas atlas = BuildGlyphAtlas(engine, -5, 10000, 1, 99);
  EXPECT_EQ(engine.Asked().size(), 256U);
  EXPECT_EQ(atlas.s_w['C'], 0);
  ExpectSound(atlas, "hostile");
  const RGlyphAtlas none = BuildGlyphAtlas(engine, 200, 100, 1, 3);
  EXPECT_EQ(none.s_bw, 1);
  EXPECT_EQ(none.s_bh, 1);
  EXPECT_EQ(none.s_bytes.size(), 1U);
}

// Real faces through fontconfig: the common Windows names resolve to metric-compatible faces.
TEST(FontAtlas, RealFacesGiveSoundAtlasesWithTheLevelsOfTheirSetting) {
  const struct {
    const char* face;
    int size;
    bool bold, italic;
  } faces[] = {
      {"Arial", 12, false, false},
      {"Times New Roman", 24, true, false},
      {"Courier New", 10, false, true},
      {"No Such Face Anywhere", 16, true, true},
  };
  for (const auto& f : faces) {
    for (int antiAlias = 0; antiAlias <= 3; ++antiAlias) {
      const std::string what = std::string(f.face) + " AA " + std::to_string(antiAlias);
      const auto engine =
          OpenFontRasterizer(QString::fromLatin1(f.face), f.size, f.bold, f.italic, 1, antiAlias);
      ASSERT_NE(engine, nullptr) << what;
      const RFontMetrics metrics = engine->Metrics();
      EXPECT_GT(metrics.ascent, 0) << what;
      EXPECT_GT(metrics.height, metrics.ascent) << what;
      const RGlyphAtlas atlas = BuildGlyphAtlas(*engine, 0, 255, 1, antiAlias);
      ExpectSound(atlas, what);
      EXPECT_GT(atlas.s_w['W'], atlas.s_w['i']) << what;
      EXPECT_GT(atlas.s_shift[' '], 0) << what;

      std::set<int> allowed;
      const int step = antiAlias == 0 ? 255 : 256 / MaxCoverageLevel(antiAlias);
      for (int level = 0; level <= MaxCoverageLevel(antiAlias); ++level) {
        allowed.insert(std::min(255, level * step));
      }
      std::set<int> seen;
      for (const std::uint8_t value : atlas.s_bytes) {
        seen.insert(value);
      }
      for (const int value : seen) {
        EXPECT_TRUE(allowed.contains(value)) << what << " value " << value;
      }
      EXPECT_TRUE(seen.contains(255)) << what;
    }
  }
}

// The advances of the faces' designs at 16 pixels per em (12 points at 96 dots per inch): the
// face names reach faces with the same widths.
TEST(FontAtlas, CommonFaceNamesKeepTheirWidths) {
  const struct {
    const char* face;
    int code;
    std::int32_t advance;
  } cases[] = {
      {"Arial", 'A', 11},           {"Arial", ' ', 4},           {"Arial", 'i', 4},
      {"Times New Roman", 'A', 12}, {"Times New Roman", ' ', 4}, {"Courier New", 'i', 10},
      {"Courier New", 'W', 10},
  };
  for (const auto& c : cases) {
    const auto engine = OpenFontRasterizer(QString::fromLatin1(c.face), 12, false, false, 1, 3);
    ASSERT_NE(engine, nullptr);
    const RGlyphAtlas atlas = BuildGlyphAtlas(*engine, 32, 127, 1, 3);
    EXPECT_EQ(atlas.s_shift[c.code], c.advance) << c.face << " " << char(c.code);
  }
}

TEST(FontAtlas, DigitsOfATwelvePointFaceNeedOnlyASmallAtlas) {
  const auto engine = OpenFontRasterizer(QStringLiteral("Arial"), 12, false, false, 1, 3);
  ASSERT_NE(engine, nullptr);
  const RGlyphAtlas atlas = BuildGlyphAtlas(*engine, 48, 57, 1, 3);
  EXPECT_LE(atlas.s_bw, 128);
  // Reached by halving in turn, height first.
  EXPECT_TRUE(atlas.s_bw == atlas.s_bh || atlas.s_bw == 2 * atlas.s_bh)
      << atlas.s_bw << " x " << atlas.s_bh;
  ExpectSound(atlas, "digits");
  for (int c = 48; c <= 57; ++c) {
    EXPECT_GT(atlas.s_w[c], 0);
    EXPECT_GT(atlas.s_shift[c], 0);
  }
}

TEST(FontAtlas, WrittenFormIsSixIntegersPerCodeThenTheAtlas) {
  CBoxRasterizer engine(kMetrics);
  engine.Set(u'A', Filled(3, 2, 1));
  RGlyphAtlas atlas = BuildGlyphAtlas(engine, 'A', 'A', 1, 0);
  CStream stream;
  WriteGlyphAtlas(stream, atlas);
  stream.SetPosition(0);
  for (int c = 0; c < 256; ++c) {
    const std::int32_t expected[] = {0, 0, c == 'A' ? 3 : 0, c == 'A' ? 2 : 0, c == 'A' ? 4 : 0, 0};
    for (const std::int32_t value : expected) {
      ASSERT_EQ(stream.ReadInteger(), value) << c;
    }
  }
  EXPECT_EQ(stream.ReadInteger(), 4);
  EXPECT_EQ(stream.ReadInteger(), 2);
  const CStream bytes = stream.ReadStream();
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.Data(), bytes.Data() + bytes.Size()),
            (std::vector<std::uint8_t>{255, 255, 255, 0, 255, 255, 255, 0}));
  EXPECT_EQ(stream.Remaining(), 0U);
}

}  // namespace
}  // namespace model
