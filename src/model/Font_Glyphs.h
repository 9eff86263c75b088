#pragma once

#include "model/Support_Stream.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace model {

// The character codes a font's atlas can hold: one byte.
constexpr int kCharacterCount = 256;
// The largest atlas, in both directions.
constexpr int kMaxAtlasSide = 2048;
// The point sizes a font can have; larger ones would ask the engine for glyphs of many
// megapixels each.
constexpr int kMinFontSize = 1;
constexpr int kMaxFontSize = 99;

// What a glyph engine tells about one character. Coordinates follow the platform's glyph
// metrics: the origin is the pen position on the baseline, y grows upwards.
struct RGlyph {
  // False when the engine has no pixels for the character (a blank); the box and coverage are
  // then empty, but the advance still counts.
  bool hasBitmap = false;
  std::int32_t blackBoxX = 0;
  std::int32_t blackBoxY = 0;
  // The left edge of the black box right of the pen position, and its top edge above the
  // baseline.
  std::int32_t originX = 0;
  std::int32_t originY = 0;
  std::int32_t advance = 0;
  // blackBoxX × blackBoxY levels, rows top to bottom, each from 0 to MaxCoverageLevel of the
  // anti-aliasing setting.
  std::vector<std::uint8_t> coverage;
};

struct RFontMetrics {
  std::int32_t ascent = 0;
  std::int32_t height = 0;
  std::int32_t averageCharWidth = 0;
  std::int32_t maxCharWidth = 0;
};

// A glyph engine opened on one font description and one anti-aliasing setting.
class CGlyphRasterizer {
 public:
  virtual ~CGlyphRasterizer() = default;
  virtual RFontMetrics Metrics() const = 0;
  virtual RGlyph Glyph(char16_t character) = 0;
};

// The highest coverage level of an anti-aliasing setting (0..3): 1 (one bit), 4, 16 or 64.
int MaxCoverageLevel(int antiAlias);

// A platform character set: the name the font window lists, its number, the name shown beside
// it, its code page (0: the default code page) and the fontconfig language whose faces cover
// it (empty when any face will do).
struct RCharset {
  const char* entry;
  int number;
  const char* shown;
  int codePage;
  const char* language;
};
// Every set the font window offers, in its order.
const std::array<RCharset, 19>& Charsets();
// The position of DEFAULT_CHARSET in Charsets().
inline constexpr int kDefaultCharsetIndex = 1;
// The set of that number; DEFAULT_CHARSET for numbers not in the list.
const RCharset& CharsetOf(int number);
// The code page of a platform character-set number; 0 (the default code page) for sets
// without their own.
int CodePageOfCharset(int charset);

// The family fontconfig gives for a face name (as the glyph atlas and the windows draw it), and
// whether that is the named face itself rather than a substitute. Generic names such as
// "Monospace" count as not installed: they always stand for another face.
QString MatchedFontFamily(const QString& name);
bool FontInstalled(const QString& name);
// How windows show a face name: the name itself when installed, else
// "<name> (not installed: shown as <substitute>)".
QString FaceCaption(const QString& name);

// The engine over FreeType, with the face chosen by fontconfig from the face name, style and
// the language of the character set, so that common face names reach metric-compatible faces.
// Pixels per em come from the point size (clamped to the sizes above) at 96 dots per inch. Null
// when no face can be opened.
std::unique_ptr<CGlyphRasterizer> OpenFontRasterizer(const QString& name, int size, bool bold,
                                                     bool italic, int charset, int antiAlias);

// A font in the form the runner draws text from: per character code its box in the atlas, its
// advance (`s_shift`) and horizontal offset, and the atlas of coverage bytes.
struct RGlyphAtlas {
  std::array<std::int32_t, kCharacterCount> s_x{};
  std::array<std::int32_t, kCharacterCount> s_y{};
  std::array<std::int32_t, kCharacterCount> s_w{};
  std::array<std::int32_t, kCharacterCount> s_h{};
  std::array<std::int32_t, kCharacterCount> s_shift{};
  std::array<std::int32_t, kCharacterCount> s_offset{};
  // The UTF-16 code unit each code stands for in the font's character set.
  std::array<char16_t, kCharacterCount> s_chr{};
  std::int32_t s_bw = 1;
  std::int32_t s_bh = 1;
  // s_bw × s_bh bytes, rows top to bottom.
  ByteBuffer s_bytes = ByteBuffer(1, 0);
};

// One glyph box to lay out.
struct RGlyphBox {
  int code = 0;
  std::int32_t w = 0;
  std::int32_t h = 0;
};

// The atlas size: 2048 × 2048 halved in turn, height first, for as long as the boxes still fit,
// laid out in rows with 2 pixels between boxes and between rows. The halving stops at the first
// size that fails, even when a later one would fit again, and at 1 × 1. When not even
// 2048 × 2048 holds the boxes, that size.
struct RAtlasSize {
  std::int32_t width = kMaxAtlasSide;
  std::int32_t height = kMaxAtlasSide;
};
RAtlasSize ChooseAtlasSize(const std::vector<RGlyphBox>& boxes);

// Builds the glyph data of codes `first`..`last` (clamped to 0..255; an empty range gives no
// glyphs and a 1 × 1 atlas). Boxes that do not fit into a 2048 × 2048 atlas are left out: they
// keep their advance and offset so that text still moves on, but get an empty box at 0, 0.
RGlyphAtlas BuildGlyphAtlas(CGlyphRasterizer& rasterizer, int first, int last, int charset,
                            int antiAlias);

// The six Integers of every code, the atlas size and the atlas as a plain sub-stream. Takes the
// atlas over, so that its bytes are freed once written.
void WriteGlyphAtlas(CStream& str, RGlyphAtlas atlas);
// What WriteGlyphAtlas wrote (the characters' code units are not stored). False when the sizes
// and the bytes disagree or a box lies outside the atlas.
bool ReadGlyphAtlas(CStream& str, RGlyphAtlas& atlas);

}  // namespace model
