#pragma once

#include "model/Support_Record.h"

#include <QFont>
#include <QString>

#include <cstdint>
#include <memory>

namespace model {

class CGlyphRasterizer;
struct RGlyphAtlas;

// A font: the description of a face, size, style, character range, character set and
// anti-aliasing. Only the executable form turns it into glyphs, an atlas the runner draws text
// from. The setters keep every value in the range the stored form and the atlas can hold, and
// reading clamps the same way, so no stored value can take the glyph arrays out of bounds.
class CFont final : public CRecord {
 public:
  CFont() = default;

  const QString& Name() const { return s_name; }
  void SetName(const QString& name) { s_name = name; }
  // Point size, 1..99.
  std::int32_t Size() const { return s_size; }
  void SetSize(std::int32_t size);
  bool Bold() const { return s_bold; }
  void SetBold(bool bold) { s_bold = bold; }
  bool Italic() const { return s_italic; }
  void SetItalic(bool italic) { s_italic = italic; }
  // The character codes, each 0..255; a range with Last below First holds no character.
  std::int32_t First() const { return s_first; }
  void SetFirst(std::int32_t first);
  std::int32_t Last() const { return s_last; }
  void SetLast(std::int32_t last);
  // The platform's character-set number, 0..255; 1 is the machine's default set.
  std::int32_t Charset() const { return s_charset; }
  void SetCharset(std::int32_t charset);
  // 0 off, 1..3 the levels of grey.
  std::int32_t AntiAlias() const { return s_AntiAlias; }
  void SetAntiAlias(std::int32_t antiAlias);

  // The glyphs a game carries; only a font read from a game has them.
  const RGlyphAtlas* Atlas() const { return s_atlas.get(); }

  // A platform font of the face, size and style, for showing text in it.
  QFont Font() const;

  void Clear() override;
  // The description only.
  void Assign(const CFont& obj);
  // Versions 540 and 800, which share one layout.
  bool LoadFromStream(CStream& str) override;
  // In executable form the glyph data follow the description. False when no face can be opened
  // for the glyphs.
  bool SaveToStream(CStream& str, bool exemode) override;
  // The executable form with the glyphs from the given engine.
  void SaveExecutable(CStream& str, CGlyphRasterizer& rasterizer) const;
  // The description and the glyph atlas.
  bool LoadFromExeStream(CStream& str) override;
  std::unique_ptr<CRecord> Clone() const override;

 private:
  void WriteDescription(CStream& str) const;

  QString s_name = QStringLiteral("Arial");
  std::int32_t s_size = 12;
  bool s_bold = false;
  bool s_italic = false;
  std::int32_t s_first = 32;
  std::int32_t s_last = 127;
  std::int32_t s_charset = 1;
  std::int32_t s_AntiAlias = 3;
  std::shared_ptr<const RGlyphAtlas> s_atlas;
};

}  // namespace model
