/*
 * Turns a font description into the glyph data the runner draws text from. fontconfig picks a face
 * file for the name, style and the character set's language, and CFreeTypeRasterizer opens it in
 * FreeType at pixels per em taken from the point size, then hands out metrics and per-character
 * coverage levels. BuildGlyphAtlas maps each code through the set's code page to a character, asks
 * the rasterizer for its glyph and sizes its box. It sorts the boxes largest first, lets
 * ChooseAtlasSize and LayOut find the smallest halved atlas that holds them, and copies scaled
 * coverage into place. WriteGlyphAtlas and ReadGlyphAtlas carry the result through a CStream, and
 * reading checks every box against the atlas.
 */
#include "model/Font_Glyphs.h"

#include "platform/Support_CodePage.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

namespace model {

namespace {

constexpr int kSpaceCode = 32;
constexpr int kGlyphSpacing = 2;
constexpr int kScreenDpi = 96;
constexpr int kPointsPerInch = 72;

// 26.6 fixed point to whole pixels, halves up as the engine rounds its advances.
std::int32_t Pixels(FT_Pos value) {
  // For example, 160 (2.5 px) gives (160 + 32) >> 6 = 3, and 159 gives 191 >> 6 = 2.
  return static_cast<std::int32_t>((value + 32) >> 6);
}

// Rounded away from the baseline, as the engine rounds its own ascender and descender, so that
// the cell holds every glyph the face's metrics promise to hold.
std::int32_t PixelsUp(FT_Pos value) {
  // For example, 129 (just over 2 px) gives (129 + 63) >> 6 = 3, while exactly 128 stays 2.
  return static_cast<std::int32_t>((value + 63) >> 6);
}

using MatchedPattern = std::unique_ptr<FcPattern, void (*)(FcPattern*)>;

// The face fontconfig picks for a name, style and language (empty for any), after its
// substitutions: aliases, metric-compatible faces and defaults. Null when nothing matches.
MatchedPattern MatchFace(const QString& name, bool bold, bool italic, const char* language) {
  // Fixing the deleter here gives every return, the early failure included, the same smart-pointer
  // type; unique_ptr does not call the deleter on null.
  MatchedPattern none(nullptr, FcPatternDestroy);
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) {
    return none;
  }
  const QByteArray family = name.toUtf8();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // The caller must pass a non-null string; an empty one adds no language, so any face may match.
  if (*language != '\0') {
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
  }
  // Configuration substitutions come first and defaults second, and both come before matching; the
  // match result is a separate pattern, so the query is freed right after.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  return MatchedPattern(match, FcPatternDestroy);
}

class CFreeTypeRasterizer final : public CGlyphRasterizer {
 public:
  CFreeTypeRasterizer() = default;
  // The face is released before the library it was created in.
  ~CFreeTypeRasterizer() override {
    if (m_face != nullptr) {
      FT_Done_Face(m_face);
    }
    if (m_library != nullptr) {
      FT_Done_FreeType(m_library);
    }
  }
  CFreeTypeRasterizer(const CFreeTypeRasterizer&) = delete;
  CFreeTypeRasterizer& operator=(const CFreeTypeRasterizer&) = delete;

  bool Open(const QString& name, int size, bool bold, bool italic, int charset, int antiAlias) {
    // Stored before anything can fail, because Glyph reads it; a failed Open makes
    // OpenFontRasterizer drop the object, so Glyph never runs without a face.
    m_antiAlias = antiAlias;
    if (FT_Init_FreeType(&m_library) != 0) {
      return false;
    }
    const MatchedPattern match = MatchFace(name, bold, italic, CharsetOf(charset).language);
    // Short-circuiting means SetSize only runs once a face is open.
    return match != nullptr && OpenMatch(match.get()) && SetSize(size);
  }

  RFontMetrics Metrics() const override { return m_metrics; }

  RGlyph Glyph(char16_t character) override {
    RGlyph glyph;
    const FT_UInt index = FT_Get_Char_Index(m_face, character);
    // Mode 0 asks for loading and hinting aimed at one-bit output; any other setting asks for grey
    // output.
    const FT_Int32 target = m_antiAlias == 0 ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL;
    if (FT_Load_Glyph(m_face, index, FT_LOAD_DEFAULT | target) != 0) {
      return glyph;
    }
    FT_GlyphSlot slot = m_face->glyph;
    // Emboldening comes before the advance is read, so the advance includes the widening.
    if (m_embolden) {
      FT_GlyphSlot_Embolden(slot);
    }
    glyph.advance = Pixels(slot->advance.x);
    const FT_Render_Mode mode = m_antiAlias == 0 ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL;
    if (FT_Render_Glyph(slot, mode) != 0) {
      return glyph;
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    // Blanks such as the space return here with their advance but no bitmap, and pixel modes other
    // than mono and grey are treated as blanks.
    if (bitmap.width == 0 || bitmap.rows == 0 ||
        (!mono && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)) {
      return glyph;
    }
    glyph.hasBitmap = true;
    glyph.blackBoxX = static_cast<std::int32_t>(bitmap.width);
    glyph.blackBoxY = static_cast<std::int32_t>(bitmap.rows);
    glyph.originX = slot->bitmap_left;
    glyph.originY = slot->bitmap_top;
    glyph.coverage.resize(static_cast<std::size_t>(bitmap.width) * bitmap.rows);
    const int maxLevel = MaxCoverageLevel(m_antiAlias);
    // With anti-aliasing 2 the top level is 16 and a grey bitmap has 256 levels, so grays is 255.
    // A pixel of 128 gives (2048 + 127) / 255 = 8, and 255 gives 16. The max with 2 keeps the
    // divisor at least 1.
    const int grays = std::max(2, static_cast<int>(bitmap.num_grays)) - 1;
    std::uint8_t* out = glyph.coverage.data();
    for (unsigned int row = 0; row < bitmap.rows; ++row) {
      // The row offset is computed signed, since pitch is a signed value.
      const unsigned char* in = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
      for (unsigned int col = 0; col < bitmap.width; ++col) {
        int level = 0;
        if (mono) {
          // Mono rows pack 8 pixels per byte, most significant bit first: column 10 reads byte 1,
          // bit 5.
          level = (in[col / 8] >> (7 - col % 8)) & 1;
        } else {
          level = (in[col] * maxLevel + grays / 2) / grays;
        }
        *out++ = static_cast<std::uint8_t>(level);
      }
    }
    return glyph;
  }

 private:
  bool OpenMatch(FcPattern* match) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) {
      return false;
    }
    int index = 0;
    // Without an FC_INDEX the index stays 0, the first face in the file.
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    if (FT_New_Face(m_library, reinterpret_cast<const char*>(file), index, &m_face) != 0) {
      // Reset so the destructor does not release a face that was never opened.
      m_face = nullptr;
      return false;
    }
    // fontconfig asks for synthetic bold and slant when the family lacks the real style.
    FcBool embolden = FcFalse;
    FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
    m_embolden = embolden == FcTrue && FT_IS_SCALABLE(m_face);
    FcMatrix* matrix = nullptr;
    if (FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix != nullptr) {
      FT_Matrix transform;
      // fontconfig gives doubles and FreeType takes 16.16 fixed point: 1.0 becomes 0x10000 and 0.2
      // becomes 13107.
      transform.xx = static_cast<FT_Fixed>(matrix->xx * 0x10000);
      transform.xy = static_cast<FT_Fixed>(matrix->xy * 0x10000);
      transform.yx = static_cast<FT_Fixed>(matrix->yx * 0x10000);
      transform.yy = static_cast<FT_Fixed>(matrix->yy * 0x10000);
      FT_Set_Transform(m_face, &transform, nullptr);
    }
    return true;
  }

  // The platform's text metrics of TrueType faces come from the Windows ascent and descent of
  // the OS/2 table, which metric-compatible faces copy; other faces use their own size metrics.
  bool SetSize(int size) {
    // Rounded from points at 96 dpi: 12 pt gives (1152 + 36) / 72 = 16 px, and 10 pt gives 996 /
    // 72 = 13 px.
    const FT_UInt pixelsPerEm =
        static_cast<FT_UInt>((size * kScreenDpi + kPointsPerInch / 2) / kPointsPerInch);
    // When the face cannot be scaled, its first fixed strike is used instead.
    if (FT_Set_Pixel_Sizes(m_face, 0, pixelsPerEm) != 0) {
      if (m_face->num_fixed_sizes <= 0 || FT_Select_Size(m_face, 0) != 0) {
        return false;
      }
    }
    const FT_Size_Metrics& size_metrics = m_face->size->metrics;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(m_face, FT_SFNT_OS2));
    if (FT_IS_SCALABLE(m_face) && os2 != nullptr && os2->version != 0xFFFF) {
      const std::int32_t ascent = PixelsUp(FT_MulFix(os2->usWinAscent, size_metrics.y_scale));
      const std::int32_t descent = PixelsUp(FT_MulFix(os2->usWinDescent, size_metrics.y_scale));
      m_metrics.ascent = ascent;
      m_metrics.height = ascent + descent;
      m_metrics.averageCharWidth = Pixels(FT_MulFix(os2->xAvgCharWidth, size_metrics.x_scale));
    } else {
      m_metrics.ascent = PixelsUp(size_metrics.ascender);
      // FreeType's descender is negative, so it is negated before rounding away from the baseline.
      m_metrics.height = m_metrics.ascent + PixelsUp(-size_metrics.descender);
      // Without OS/2 data, the average width is taken as half the widest advance.
      m_metrics.averageCharWidth = Pixels(size_metrics.max_advance) / 2;
    }
    m_metrics.maxCharWidth = Pixels(size_metrics.max_advance);
    return true;
  }

  // m_metrics is filled by SetSize during Open and only returned by Metrics.
  FT_Library m_library = nullptr;
  FT_Face m_face = nullptr;
  int m_antiAlias = 0;
  bool m_embolden = false;
  RFontMetrics m_metrics;
};

// The character a code stands for in the code page; code 0 is character 0.
char16_t CharacterOf(int code, int codePage) {
  // Code 0 maps to character 0 without going through the code page.
  if (code == 0) {
    return 0;
  }
  const QString text = platform::FromCodePage(QByteArray(1, static_cast<char>(code)), codePage);
  // A byte the code page does not convert gives character 0.
  return text.isEmpty() ? char16_t{0} : text.front().unicode();
}

// The atlas value of a coverage level.
std::uint8_t AtlasValue(int level, int antiAlias) {
  // Multiplying the top level of each setting gives 255 or 256 (4 × 64, 16 × 16, 64 × 4), and the
  // min keeps full coverage at 255. The caller must pass antiAlias 0..3.
  static constexpr int kScale[] = {255, 64, 16, 4};
  return static_cast<std::uint8_t>(std::min(255, level * kScale[antiAlias]));
}

struct RPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// Rows of boxes across `width`: a box stays on the row while it ends before the width, each
// followed by the spacing; rows are as high as their tallest box plus the spacing.
struct RRows {
  std::vector<RPosition> positions;
  std::int64_t height = 0;
  bool allNarrower = true;
};

// With width 8 and three boxes 3 wide and 5 high, the first sits at 0,0. The second would end at
// 8, so it wraps to 0,7, and the third wraps to 0,14, giving a height of 14 + 5 = 19.
RRows LayOut(const std::vector<RGlyphBox>& boxes, std::int32_t width) {
  RRows rows;
  rows.positions.reserve(boxes.size());
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t rowHeight = 0;
  for (const RGlyphBox& box : boxes) {
    if (x + box.w >= width) {
      y += rowHeight + kGlyphSpacing;
      x = 0;
      rowHeight = 0;
    }
    // A box at least as wide as the atlas fits no row, so Fits rejects the whole layout.
    rows.allNarrower = rows.allNarrower && box.w < width;
    // Positions past the largest atlas are only ever looked at to be rejected.
    rows.positions.push_back({static_cast<std::int32_t>(std::min<std::int64_t>(x, width)),
                              static_cast<std::int32_t>(std::min<std::int64_t>(y, INT32_MAX))});
    // Kept in 64 bits so that wide boxes added to x cannot overflow.
    x += std::int64_t{box.w} + kGlyphSpacing;
    rowHeight = std::max<std::int64_t>(rowHeight, box.h);
  }
  // No spacing is counted below the last row.
  rows.height = y + rowHeight;
  return rows;
}

bool Fits(const std::vector<RGlyphBox>& boxes, std::int32_t width, std::int32_t height) {
  const RRows rows = LayOut(boxes, width);
  return rows.allNarrower && rows.height <= height;
}

}  // namespace

int MaxCoverageLevel(int antiAlias) {
  static constexpr int kLevels[] = {1, 4, 16, 64};
  // The clamp keeps the index inside the table for any input.
  return kLevels[std::clamp(antiAlias, 0, 3)];
}

const std::array<RCharset, 19>& Charsets() {
  static constexpr std::array<RCharset, 19> kCharsets = {{
      {"ANSI_CHARSET", 0, "Western Europe", 1252, ""},
      {"DEFAULT_CHARSET", 1, "Machine Default", 0, ""},
      {"EASTEUROPE_CHARSET", 238, "Eastern Europe", 1250, "pl"},
      {"RUSSIAN_CHARSET", 204, "Cyrillic", 1251, "ru"},
      {"SYMBOL_CHARSET", 2, "Symbol", 0, ""},
      {"SHIFTJIS_CHARSET", 128, "Japanese", 932, "ja"},
      {"HANGEUL_CHARSET", 129, "Korean (Hangul)", 949, "ko"},
      {"GB2312_CHARSET", 134, "Chinese (Simplified)", 936, "zh-cn"},
      {"CHINESEBIG5_CHARSET", 136, "Chinese (Traditionel)", 950, "zh-tw"},
      {"JOHAB_CHARSET", 130, "Korean (Johab)", 1361, "ko"},
      {"HEBREW_CHARSET", 177, "Hebrew", 1255, "he"},
      {"ARABIC_CHARSET", 178, "Arabic", 1256, "ar"},
      {"GREEK_CHARSET", 161, "Greek", 1253, "el"},
      {"TURKISH_CHARSET", 162, "Turkish", 1254, "tr"},
      {"VIETNAMESE_CHARSET", 163, "Vietnamese", 1258, "vi"},
      {"THAI_CHARSET", 222, "Thai", 874, "th"},
      {"MAC_CHARSET", 77, "Mac", 0, ""},
      {"BALTIC_CHARSET", 186, "Baltic", 1257, "lt"},
      {"OEM_CHARSET", 255, "OEM", 0, ""},
  }};
  return kCharsets;
}

const RCharset& CharsetOf(int number) {
  const auto& sets = Charsets();
  const auto* found = std::find_if(sets.begin(), sets.end(),
                                   [number](const RCharset& c) { return c.number == number; });
  // Unknown numbers fall back to DEFAULT_CHARSET, which must stay at kDefaultCharsetIndex in the
  // table.
  return found == sets.end() ? sets[kDefaultCharsetIndex] : *found;
}

int CodePageOfCharset(int charset) {
  return CharsetOf(charset).codePage;
}

QString MatchedFontFamily(const QString& name) {
  const MatchedPattern match = MatchFace(name, false, false, "");
  FcChar8* family = nullptr;
  // Without a match, the name is handed back unchanged.
  if (match == nullptr || FcPatternGetString(match.get(), FC_FAMILY, 0, &family) != FcResultMatch) {
    return name;
  }
  return QString::fromUtf8(reinterpret_cast<const char*>(family));
}

bool FontInstalled(const QString& name) {
  const MatchedPattern match = MatchFace(name, false, false, "");
  FcChar8* family = nullptr;
  // A face may carry its family name in several languages; any of them is the face.
  for (int i = 0;
       match != nullptr && FcPatternGetString(match.get(), FC_FAMILY, i, &family) == FcResultMatch;
       ++i) {
    // Each FC_FAMILY value is tried in turn until fontconfig has no more.
    if (QString::fromUtf8(reinterpret_cast<const char*>(family))
            .compare(name, Qt::CaseInsensitive) == 0) {
      return true;
    }
  }
  return false;
}

QString FaceCaption(const QString& name) {
  if (FontInstalled(name)) {
    return name;
  }
  return name + QStringLiteral(" (not installed: shown as ") + MatchedFontFamily(name) +
         QLatin1Char(')');
}

std::unique_ptr<CGlyphRasterizer> OpenFontRasterizer(const QString& name, int size, bool bold,
                                                     bool italic, int charset, int antiAlias) {
  auto rasterizer = std::make_unique<CFreeTypeRasterizer>();
  // Size and anti-aliasing are clamped here as well, so callers may pass raw values.
  if (!rasterizer->Open(name, std::clamp(size, kMinFontSize, kMaxFontSize), bold, italic, charset,
                        std::clamp(antiAlias, 0, 3))) {
    return nullptr;
  }
  return rasterizer;
}

RAtlasSize ChooseAtlasSize(const std::vector<RGlyphBox>& boxes) {
  RAtlasSize size;
  // When even the largest size fails, it is returned anyway and BuildGlyphAtlas drops the boxes
  // that do not fit.
  if (!Fits(boxes, size.width, size.height)) {
    return size;
  }
  // Halving stops before a side would reach 0, so an atlas without boxes ends at 1 × 1.
  bool halveHeight = true;
  for (;;) {
    RAtlasSize next = size;
    // One 10 × 10 box halves from 2048 × 2048 through 2048 × 1024, 1024 × 1024 and so on down to
    // 16 × 16. The next try, 16 × 8, is too low for 10 rows, so 16 × 16 is kept.
    std::int32_t& side = halveHeight ? next.height : next.width;
    if (side < 2) {
      return size;
    }
    side /= 2;
    if (!Fits(boxes, next.width, next.height)) {
      return size;
    }
    size = next;
    halveHeight = !halveHeight;
  }
}

RGlyphAtlas BuildGlyphAtlas(CGlyphRasterizer& rasterizer, int first, int last, int charset,
                            int antiAlias) {
  // The clamps keep the code indices and the scale table index in range.
  first = std::clamp(first, 0, kCharacterCount - 1);
  last = std::clamp(last, 0, kCharacterCount - 1);
  antiAlias = std::clamp(antiAlias, 0, 3);
  const int codePage = CodePageOfCharset(charset);
  const RFontMetrics metrics = rasterizer.Metrics();

  RGlyphAtlas atlas;
  std::array<RGlyph, kCharacterCount> glyphs;
  std::int32_t spaceAdvance = 0;
  for (int c = first; c <= last; ++c) {
    atlas.s_chr[c] = CharacterOf(c, codePage);
    RGlyph& glyph = glyphs[c];
    glyph = rasterizer.Glyph(atlas.s_chr[c]);
    if (c == kSpaceCode) {
      // When the engine gives the space no advance, the smaller of the average and widest widths
      // stands in.
      spaceAdvance = glyph.advance != 0 ? glyph.advance
                                        : std::min(metrics.averageCharWidth, metrics.maxCharWidth);
    }
    if (glyph.hasBitmap) {
      atlas.s_w[c] = std::max(0, glyph.blackBoxX);
      // A box is never less than empty, whatever the engine reports.
      atlas.s_h[c] = static_cast<std::int32_t>(std::clamp<std::int64_t>(
          std::int64_t{metrics.ascent} + glyph.blackBoxY - glyph.originY, 0, INT32_MAX));
      atlas.s_offset[c] = glyph.originX;
      // A negative left edge widens the advance: originX -1 with advance 7 gives a shift of 8.
      atlas.s_shift[c] = glyph.advance - std::min(glyph.originX, 0);
    }
  }
  // The space gets a box even without pixels, but only when the range includes its code.
  if (first <= kSpaceCode && kSpaceCode <= last) {
    if (atlas.s_h[kSpaceCode] == 0) {
      atlas.s_h[kSpaceCode] = metrics.height;
    }
    if (atlas.s_w[kSpaceCode] == 0) {
      atlas.s_w[kSpaceCode] = spaceAdvance;
      atlas.s_shift[kSpaceCode] = spaceAdvance;
    }
  }

  std::vector<RGlyphBox> boxes;
  for (int c = first; c <= last; ++c) {
    if (static_cast<std::int64_t>(atlas.s_w[c]) * atlas.s_h[c] != 1) {
      boxes.push_back({c, atlas.s_w[c], atlas.s_h[c]});
    }
  }
  // Largest area first; the stable sort keeps ties in code order, so the same input always gives
  // the same layout.
  std::stable_sort(boxes.begin(), boxes.end(), [](const RGlyphBox& a, const RGlyphBox& b) {
    return static_cast<std::int64_t>(a.w) * a.h > static_cast<std::int64_t>(b.w) * b.h;
  });

  const RAtlasSize size = ChooseAtlasSize(boxes);
  atlas.s_bw = size.width;
  atlas.s_bh = size.height;
  // The atlas starts zeroed, so gaps, blanks and the space read as no coverage.
  atlas.s_bytes.assign(static_cast<std::size_t>(size.width) * size.height, 0);

  // This is the same LayOut that ChooseAtlasSize used, so the positions agree with the chosen
  // size.
  const RRows rows = LayOut(boxes, size.width);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const int c = boxes[i].code;
    const RPosition at = rows.positions[i];
    if (static_cast<std::int64_t>(at.x) + atlas.s_w[c] > size.width ||
        static_cast<std::int64_t>(at.y) + atlas.s_h[c] > size.height) {
      // Such codes keep their shift and offset but get a 0 × 0 box at the default 0,0.
      atlas.s_w[c] = 0;
      atlas.s_h[c] = 0;
      continue;
    }
    atlas.s_x[c] = at.x;
    atlas.s_y[c] = at.y;
    const RGlyph& glyph = glyphs[c];
    // Reading the coverage with rows s_w[c] wide must stay inside the vector.
    const bool wholeCoverage =
        glyph.blackBoxY >= 0 &&
        glyph.coverage.size() >= static_cast<std::size_t>(atlas.s_w[c]) * glyph.blackBoxY;
    if (c == kSpaceCode || !glyph.hasBitmap || !wholeCoverage) {
      continue;
    }
    // The runner shows only the box, so rows the engine draws above it are left out rather
    // than written over the row of boxes above.
    const std::int64_t top = std::int64_t{at.y} + metrics.ascent - glyph.originY;
    for (std::int32_t row = 0; row < glyph.blackBoxY; ++row) {
      const std::int64_t y = top + row;
      if (y < at.y || y >= std::int64_t{at.y} + atlas.s_h[c]) {
        continue;
      }
      const std::uint8_t* in = glyph.coverage.data() + static_cast<std::size_t>(row) * atlas.s_w[c];
      std::uint8_t* out = atlas.s_bytes.data() + static_cast<std::size_t>(y) * size.width + at.x;
      for (std::int32_t col = 0; col < atlas.s_w[c]; ++col) {
        out[col] = AtlasValue(in[col], antiAlias);
      }
    }
  }
  return atlas;
}

// The fields must go out in this order, the six values per code, then the size, then the bytes,
// because ReadGlyphAtlas reads them back in the same order.
void WriteGlyphAtlas(CStream& str, RGlyphAtlas atlas) {
  for (int c = 0; c < kCharacterCount; ++c) {
    for (const std::int32_t value : {atlas.s_x[c], atlas.s_y[c], atlas.s_w[c], atlas.s_h[c],
                                     atlas.s_shift[c], atlas.s_offset[c]}) {
      str.WriteInteger(value);
    }
  }
  str.WriteInteger(atlas.s_bw);
  str.WriteInteger(atlas.s_bh);
  str.WriteStream(CStream(std::move(atlas.s_bytes)));
}

bool ReadGlyphAtlas(CStream& str, RGlyphAtlas& atlas) {
  for (int c = 0; c < kCharacterCount; ++c) {
    for (std::int32_t* value : {&atlas.s_x[c], &atlas.s_y[c], &atlas.s_w[c], &atlas.s_h[c],
                                &atlas.s_shift[c], &atlas.s_offset[c]}) {
      *value = str.ReadInteger();
    }
  }
  atlas.s_bw = str.ReadInteger();
  atlas.s_bh = str.ReadInteger();
  CStream bytes = str.ReadStream();
  // The byte count must equal s_bw × s_bh so that every y × s_bw + x inside a box indexes into the
  // bytes.
  if (atlas.s_bw < 1 || atlas.s_bh < 1 || atlas.s_bw > kMaxAtlasSide ||
      atlas.s_bh > kMaxAtlasSide ||
      bytes.Size() != static_cast<std::size_t>(atlas.s_bw) * static_cast<std::size_t>(atlas.s_bh)) {
    return false;
  }
  for (int c = 0; c < kCharacterCount; ++c) {
    // Summed in 64 bits so that values near INT32_MAX cannot wrap past the bounds test.
    const std::int64_t right = std::int64_t{atlas.s_x[c]} + atlas.s_w[c];
    const std::int64_t bottom = std::int64_t{atlas.s_y[c]} + atlas.s_h[c];
    if (atlas.s_x[c] < 0 || atlas.s_y[c] < 0 || atlas.s_w[c] < 0 || atlas.s_h[c] < 0 ||
        right > atlas.s_bw || bottom > atlas.s_bh) {
      return false;
    }
  }
  // The bytes are kept only after every check passes; on false the fields read so far stay in the
  // atlas, which LoadFromExeStream then discards.
  atlas.s_bytes = bytes.Bytes();
  return true;
}

}  // namespace model
