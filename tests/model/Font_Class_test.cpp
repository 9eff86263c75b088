/*
 * Checks the font record in several ways: the stored description, the one Integer that packs first
 * code, character set and anti-aliasing, which versions load, and how stored and set values are
 * clamped. It also covers copies, the platform QFont, and the executable form that appends a glyph
 * atlas. Expected streams are built independently by Description and ExecutableForm and compared
 * byte for byte with SaveToStream's output.
 */
#include "model/Font_Class.h"

#include "model/Font_Glyphs.h"
#include "model/Support_Stream.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <vector>

namespace model {
namespace {

CStream Written(const CFont& font, bool exemode) {
  CStream stream;
  CFont copy;
  // Saving a copy made with Assign means every save comparison also covers Assign.
  copy.Assign(font);
  EXPECT_TRUE(copy.SaveToStream(stream, exemode));
  // Rewound so the result can be read or compared from its start.
  stream.SetPosition(0);
  return stream;
}

// The stored description written field by field from the record's layout, with the packed
// Integer given as a number.
CStream Description(const QString& name, std::int32_t size, bool bold, bool italic,
                    std::int32_t packed, std::int32_t last, std::int32_t version = 800) {
  // The version defaults to 800; the stream is rewound for reading.
  CStream stream;
  stream.WriteInteger(version);
  stream.WriteString(name);
  stream.WriteInteger(size);
  stream.WriteBoolean(bold);
  stream.WriteBoolean(italic);
  stream.WriteInteger(packed);
  stream.WriteInteger(last);
  stream.SetPosition(0);
  return stream;
}

CFont Read(CStream stream) {
  CFont font;
  EXPECT_TRUE(font.LoadFromStream(stream));
  // No bytes remain, so the reader took exactly one record.
  EXPECT_EQ(stream.Remaining(), 0U);
  return font;
}

TEST(FontRecord, ClearedFontWritesItsDefaults) {
  CFont font;
  font.SetName(QStringLiteral("Courier New"));
  font.SetAntiAlias(0);
  font.Clear();
  // The defaults are Arial, 12, plain, packed 67108896 (0x04000020: first code 32, the default
  // set, anti-aliasing 3) and last code 127. Clear also undoes the name and the anti-aliasing.
  EXPECT_EQ(Written(font, false).Bytes(),
            Description(QStringLiteral("Arial"), 12, false, false, 67108896, 127).Bytes());
}

TEST(FontRecord, PacksFirstCodeCharsetAndAntiAliasing) {
  // The low byte holds the first code, bits 16 to 23 the set, and the top byte anti-aliasing plus
  // one: 65, 128 and 2 give 0x03800041. Sets 0 and 1 both leave bits 16 to 23 at zero, as the
  // first two cases show.
  const struct {
    std::int32_t first, charset, antiAlias, packed;
  } cases[] = {
      {32, 1, 3, 67108896},  // 0x04000020
      {32, 0, 3, 0x04000020},    {0, 204, 0, 0x01CC0000},
      {255, 255, 1, 0x02FF00FF}, {65, 128, 2, 0x03800041},
  };
  for (const auto& c : cases) {
    CFont font;
    font.SetFirst(c.first);
    font.SetCharset(c.charset);
    font.SetAntiAlias(c.antiAlias);
    CStream stream = Written(font, false);
    EXPECT_EQ(stream.Bytes(),
              Description(QStringLiteral("Arial"), 12, false, false, c.packed, 127).Bytes())
        << c.first << " " << c.charset << " " << c.antiAlias;
  }
}

TEST(FontRecord, ReadsThePackedInteger) {
  const struct {
    std::int32_t packed, first, charset, antiAlias;
  } cases[] = {
      {67108896, 32, 1, 3},
      // A font written with set 0 has nothing to tell it from the default set.
      {0x04000041, 65, 1, 3},
      // Files from before the packing: default set and full anti-aliasing.
      {32, 32, 1, 3},
      {0x01CC0000, 0, 204, 0},
      {0x03A10030, 48, 161, 2},
      // Out of range stored values are held inside what the atlas can hold.
      {0x64002710, 255, 1, 3},
      {static_cast<std::int32_t>(0xFFFFFFFFU), 255, 255, 3},
  };
  for (const auto& c : cases) {
    const CFont font =
        Read(Description(QStringLiteral("Arial"), 12, false, false, c.packed, 127, 800));
    EXPECT_EQ(font.First(), c.first) << c.packed;
    EXPECT_EQ(font.Charset(), c.charset) << c.packed;
    EXPECT_EQ(font.AntiAlias(), c.antiAlias) << c.packed;
  }
}

TEST(FontRecord, ReadsBothVersionsAndRefusesOthers) {
  // 0x02000030 unpacks to first code 48 and anti-aliasing 1.
  for (const std::int32_t version : {540, 800}) {
    const CFont font = Read(
        Description(QStringLiteral("Times New Roman"), 20, true, true, 0x02000030, 57, version));
    EXPECT_EQ(font.Name(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(font.Size(), 20);
    EXPECT_TRUE(font.Bold());
    EXPECT_TRUE(font.Italic());
    EXPECT_EQ(font.First(), 48);
    EXPECT_EQ(font.Last(), 57);
    EXPECT_EQ(font.AntiAlias(), 1);
  }
  // Only 540 and 800 load; 0 and the neighbours of each return false.
  for (const std::int32_t version : {0, 539, 541, 799, 801}) {
    CStream stream = Description(QStringLiteral("Arial"), 12, false, false, 32, 127, version);
    CFont font;
    EXPECT_FALSE(font.LoadFromStream(stream)) << version;
  }
}

TEST(FontRecord, TruncatedRecordRaisesStreamError) {
  const CStream whole = Description(QStringLiteral("Arial"), 12, false, false, 32, 127);
  // Every prefix of the description throws StreamError rather than returning false.
  for (std::size_t size = 0; size < whole.Size(); ++size) {
    CStream cut(whole.Data(), size);
    CFont font;
    EXPECT_THROW(font.LoadFromStream(cut), StreamError) << size;
  }
}

TEST(FontRecord, HostileStoredValuesAreClampedOnReading) {
  const struct {
    // On reading, size is clamped into 1 to 99 and the last code into 0 to 255, as the setters do;
    // 0x64000000 gives anti-aliasing 3.
    std::int32_t size, last, expectedSize, expectedLast;
  } cases[] = {
      {0, 10000, 1, 255},
      {100000, -5, 99, 0},
      {-12, 65535, 1, 255},
  };
  for (const auto& c : cases) {
    const CFont font = Read(Description(QStringLiteral("Arial"), c.size, false, false,
                                        static_cast<std::int32_t>(0x64000000), c.last));
    EXPECT_EQ(font.Size(), c.expectedSize);
    EXPECT_EQ(font.Last(), c.expectedLast);
    EXPECT_EQ(font.AntiAlias(), 3);
  }
}

TEST(FontRecord, SettersClamp) {
  CFont font;
  // Setter ranges: first and last code 0 to 255, size 1 to 99, anti-aliasing 0 to 3, set 0 to 255.
  font.SetFirst(-5);
  font.SetLast(10000);
  font.SetSize(0);
  font.SetAntiAlias(99);
  font.SetCharset(300);
  EXPECT_EQ(font.First(), 0);
  EXPECT_EQ(font.Last(), 255);
  EXPECT_EQ(font.Size(), 1);
  EXPECT_EQ(font.AntiAlias(), 3);
  EXPECT_EQ(font.Charset(), 255);
  font.SetLast(-5);
  font.SetSize(100000);
  font.SetAntiAlias(-1);
  font.SetCharset(-1);
  EXPECT_EQ(font.Last(), 0);
  EXPECT_EQ(font.Size(), 99);
  EXPECT_EQ(font.AntiAlias(), 0);
  EXPECT_EQ(font.Charset(), 0);
}

TEST(FontRecord, RoundTripAndCopies) {
  CFont font;
  // A name with accented letters checks that WriteString round-trips beyond plain ASCII.
  font.SetName(QStringLiteral("Ünïcode Face"));
  font.SetSize(33);
  font.SetBold(true);
  font.SetFirst(10);
  font.SetLast(200);
  font.SetCharset(238);
  font.SetAntiAlias(2);
  const CFont back = Read(Written(font, false));
  const auto clone = font.Clone();
  // The read-back record and the Clone result are held to the same expectations.
  for (const CFont* copy : {&back, static_cast<const CFont*>(clone.get())}) {
    EXPECT_EQ(copy->Name(), font.Name());
    EXPECT_EQ(copy->Size(), 33);
    EXPECT_TRUE(copy->Bold());
    EXPECT_FALSE(copy->Italic());
    EXPECT_EQ(copy->First(), 10);
    EXPECT_EQ(copy->Last(), 200);
    EXPECT_EQ(copy->Charset(), 238);
    EXPECT_EQ(copy->AntiAlias(), 2);
  }
}

TEST(FontRecord, PlatformFontFollowsTheDescription) {
  CFont font;
  font.SetName(QStringLiteral("Courier New"));
  font.SetSize(17);
  font.SetItalic(true);
  // Font maps the name, size in points, bold and italic onto QFont.
  const QFont qfont = font.Font();
  EXPECT_EQ(qfont.family(), QStringLiteral("Courier New"));
  EXPECT_EQ(qfont.pointSize(), 17);
  EXPECT_FALSE(qfont.bold());
  EXPECT_TRUE(qfont.italic());
}

// The executable form, written independently from the record's layout: the description, six
// Integers for each of the 256 codes, the atlas size and the atlas as a plain sub-stream.
CStream ExecutableForm(const CFont& font, const RGlyphAtlas& atlas, std::int32_t packed) {
  CStream expected =
      Description(font.Name(), font.Size(), font.Bold(), font.Italic(), packed, font.Last());
  // Description leaves the stream rewound, so moving to the end makes the writes below append.
  expected.SetPosition(expected.Size());
  for (int c = 0; c < 256; ++c) {
    expected.WriteInteger(atlas.s_x[c]);
    expected.WriteInteger(atlas.s_y[c]);
    expected.WriteInteger(atlas.s_w[c]);
    expected.WriteInteger(atlas.s_h[c]);
    expected.WriteInteger(atlas.s_shift[c]);
    expected.WriteInteger(atlas.s_offset[c]);
  }
  expected.WriteInteger(atlas.s_bw);
  expected.WriteInteger(atlas.s_bh);
  // A byte count, then the bytes, with no further framing.
  expected.WriteInteger(static_cast<std::int32_t>(atlas.s_bytes.size()));
  expected.WriteBytes(atlas.s_bytes.data(), atlas.s_bytes.size());
  return expected;
}

TEST(FontRecord, ExecutableFormHoldsEveryCodeAndTheAtlas) {
  const struct {
    const char* face;
    int size;
    bool bold;
    int first, last, charset, antiAlias;
    std::int32_t packed;
  } cases[] = {
      {"Arial", 12, false, 48, 57, 1, 3, 0x04000030},
      {"Times New Roman", 20, true, 32, 127, 0, 0, 0x01000020},
      {"Courier New", 9, false, 200, 255, 204, 2, 0x03CC00C8},
  };
  for (const auto& c : cases) {
    CFont font;
    font.SetName(QString::fromLatin1(c.face));
    font.SetSize(c.size);
    font.SetBold(c.bold);
    font.SetFirst(c.first);
    font.SetLast(c.last);
    font.SetCharset(c.charset);
    font.SetAntiAlias(c.antiAlias);
    const auto rasterizer =
        OpenFontRasterizer(font.Name(), c.size, c.bold, false, c.charset, c.antiAlias);
    ASSERT_NE(rasterizer, nullptr);
    // Built with the font's own inputs, so the atlas produced by the save must match it byte for
    // byte.
    const RGlyphAtlas atlas = BuildGlyphAtlas(*rasterizer, c.first, c.last, c.charset, c.antiAlias);
    for (int code = 0; code < 256; ++code) {
      if (code < c.first || code > c.last) {
        // The OR of the six fields is zero only when each field is zero, so codes outside the
        // range have empty entries.
        EXPECT_EQ(atlas.s_x[code] | atlas.s_y[code] | atlas.s_w[code] | atlas.s_h[code] |
                      atlas.s_shift[code] | atlas.s_offset[code],
                  0)
            << c.face << " " << code;
      }
    }
    // The atlas is not empty: the range's last code has a box, and some pixel is drawn.
    EXPECT_GT(atlas.s_w[c.last] * atlas.s_h[c.last], 0) << c.face;
    EXPECT_TRUE(std::any_of(atlas.s_bytes.begin(), atlas.s_bytes.end(), [](std::uint8_t v) {
      return v != 0;
    })) << c.face;
    EXPECT_EQ(Written(font, true).Bytes(), ExecutableForm(font, atlas, c.packed).Bytes()) << c.face;
  }
}

// Stored values no setter would allow reach the glyph builder clamped, and the builder holds
// raw values inside the codes on its own as well.
TEST(FontRecord, HostileFontWritesAWholeExecutableForm) {
  // Size 100000 and last 10000 pass through the reader's clamping; 0x6400FFFB gives first code 255
  // and anti-aliasing 3.
  const CFont font = Read(Description(QStringLiteral("Arial"), 100000, false, false,
                                      static_cast<std::int32_t>(0x6400FFFB), 10000));
  ASSERT_EQ(font.First(), 255);
  ASSERT_EQ(font.Last(), 255);
  const auto rasterizer = OpenFontRasterizer(font.Name(), 100000, false, false, 1, 99);
  ASSERT_NE(rasterizer, nullptr);
  // Raw out-of-range values go straight to the builder: the atlas sides stay within kMaxAtlasSide,
  // and 'A' still gets a box.
  const RGlyphAtlas atlas = BuildGlyphAtlas(*rasterizer, -5, 10000, 1, 99);
  EXPECT_LE(atlas.s_bw, kMaxAtlasSide);
  EXPECT_LE(atlas.s_bh, kMaxAtlasSide);
  EXPECT_GT(atlas.s_w['A'], 0);

  // The saved form's atlas covers only code 255 with set 1 and anti-aliasing 3; 0x04000000 | 255
  // packs those with the set stored as zero.
  const RGlyphAtlas last = BuildGlyphAtlas(*rasterizer, 255, 255, 1, 3);
  EXPECT_EQ(Written(font, true).Bytes(), ExecutableForm(font, last, 0x04000000 | 255).Bytes());
}

}  // namespace
}  // namespace model
