#include "model/Font_Class.h"

#include "model/Font_Glyphs.h"
#include "model/Support_Stream.h"

#include <algorithm>

namespace model {

namespace {

constexpr std::int32_t kVersion = 800;
// Before the character set and anti-aliasing were packed beside the first code.
constexpr std::int32_t kOldVersion = 540;

constexpr std::int32_t kDefaultCharset = 1;
constexpr std::int32_t kMaxAntiAlias = 3;
constexpr std::int32_t kDefaultAntiAlias = 3;

// Bits 0..15 the first code, 16..23 the character set (the default set as 0), 24..31 the
// anti-aliasing plus one, so that 0 there marks a file from before the packing.
std::int32_t Packed(std::int32_t first, std::int32_t charset, std::int32_t antiAlias) {
  const std::uint32_t set = charset == kDefaultCharset ? 0U : static_cast<std::uint32_t>(charset);
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(first) & 0xFFFFU) |
                                   ((set & 0xFFU) << 16) |
                                   ((static_cast<std::uint32_t>(antiAlias) + 1U) << 24));
}

}  // namespace

void CFont::SetSize(std::int32_t size) {
  s_size = std::clamp(size, kMinFontSize, kMaxFontSize);
}

void CFont::SetFirst(std::int32_t first) {
  s_first = std::clamp(first, 0, kCharacterCount - 1);
}

// Only the low 16 bits of the last code are stored, so a negative one would come back as a
// large code: it is held at 0 like every other value outside the codes.
void CFont::SetLast(std::int32_t last) {
  s_last = std::clamp(last, 0, kCharacterCount - 1);
}

void CFont::SetCharset(std::int32_t charset) {
  s_charset = std::clamp(charset, 0, 255);
}

void CFont::SetAntiAlias(std::int32_t antiAlias) {
  s_AntiAlias = std::clamp(antiAlias, 0, kMaxAntiAlias);
}

QFont CFont::Font() const {
  QFont font(s_name);
  font.setPointSize(s_size);
  font.setBold(s_bold);
  font.setItalic(s_italic);
  return font;
}

void CFont::Clear() {
  *this = CFont();
}

void CFont::Assign(const CFont& obj) {
  *this = obj;
}

bool CFont::LoadFromStream(CStream& str) {
  const std::int32_t version = str.ReadInteger();
  if (version != kVersion && version != kOldVersion) {
    return false;
  }
  s_name = str.ReadString();
  SetSize(str.ReadInteger());
  s_bold = str.ReadBoolean();
  s_italic = str.ReadBoolean();
  const auto packed = static_cast<std::uint32_t>(str.ReadInteger());
  SetFirst(static_cast<std::int32_t>(packed & 0xFFFFU));
  const auto set = static_cast<std::int32_t>((packed >> 16) & 0xFFU);
  SetCharset(set != 0 ? set : kDefaultCharset);
  const auto antiAlias = static_cast<std::int32_t>(packed >> 24);
  SetAntiAlias(antiAlias != 0 ? antiAlias - 1 : kDefaultAntiAlias);
  SetLast(str.ReadInteger());
  return true;
}

void CFont::WriteDescription(CStream& str) const {
  str.WriteInteger(kVersion);
  str.WriteString(s_name);
  str.WriteInteger(s_size);
  str.WriteBoolean(s_bold);
  str.WriteBoolean(s_italic);
  str.WriteInteger(Packed(s_first, s_charset, s_AntiAlias));
  str.WriteInteger(s_last & 0xFFFF);
}

bool CFont::SaveToStream(CStream& str, bool exemode) {
  if (!exemode) {
    WriteDescription(str);
    return true;
  }
  const std::unique_ptr<CGlyphRasterizer> rasterizer =
      OpenFontRasterizer(s_name, s_size, s_bold, s_italic, s_charset, s_AntiAlias);
  if (rasterizer == nullptr) {
    return false;
  }
  SaveExecutable(str, *rasterizer);
  return true;
}

void CFont::SaveExecutable(CStream& str, CGlyphRasterizer& rasterizer) const {
  WriteDescription(str);
  WriteGlyphAtlas(str, BuildGlyphAtlas(rasterizer, s_first, s_last, s_charset, s_AntiAlias));
}

bool CFont::LoadFromExeStream(CStream& str) {
  auto atlas = std::make_shared<RGlyphAtlas>();
  if (!LoadFromStream(str) || !ReadGlyphAtlas(str, *atlas)) {
    return false;
  }
  s_atlas = std::move(atlas);
  return true;
}

std::unique_ptr<CRecord> CFont::Clone() const {
  auto copy = std::make_unique<CFont>();
  copy->Assign(*this);
  return copy;
}

}  // namespace model
