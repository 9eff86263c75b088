/*
 * Keeps an imported sound file's bytes together with how the game should treat them, and moves
 * them between the project record stream, a disk file and another CSound. LoadFromStream accepts
 * the current record layout and two older ones, while SaveToStream always writes the current one.
 * File imports go through ReplaceDataFromFile, and LoadFromFile adds the file name and the kind to
 * what it takes.
 */
#include "model/Sound_Class.h"

#include "platform/Support_FileName.h"

namespace model {

namespace {

// 800 and 600 share one field layout and differ only in how the data block is read. 440 has its
// own shorter layout.
constexpr std::int32_t kVersion = 800;
constexpr std::int32_t kCompressedVersion = 600;
constexpr std::int32_t kOldVersion = 440;

constexpr int kMaxSafeExtension = 16;

bool IsAsciiLetterOrDigit(QChar c) {
  return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
         (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
         (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

std::unique_ptr<CStream> ReadFile(const QString& fname) {
  auto data = std::make_unique<CStream>();
  if (!data->LoadFromFile(fname)) {
    return nullptr;
  }
  return data;
}

}  // namespace

void CSound::Clear() {
  s_kind = kNormal;
  s_extension.clear();
  s_effects = 0;
  s_origname.clear();
  s_volume = 1.0;
  s_pan = 0.0;
  s_preload = true;
  s_sound.reset();
}

void CSound::Assign(const CSound& snd) {
  s_kind = snd.s_kind;
  s_extension = snd.s_extension;
  s_origname = snd.s_origname;
  // The copy gets its own stream object built from the source's bytes, so the two sounds never own
  // the same stream.
  s_sound = snd.s_sound ? std::make_unique<CStream>(snd.s_sound->Bytes()) : nullptr;
  s_effects = snd.s_effects;
  s_volume = snd.s_volume;
  s_pan = snd.s_pan;
  s_preload = snd.s_preload;
}

bool CSound::LoadFromStream(CStream& str) {
  // Clearing first gives the fields an older layout lacks (original name, effects, volume, pan)
  // their defaults. An unknown version leaves the sound cleared.
  Clear();
  const std::int32_t version = str.ReadInteger();
  // The kind stored by this layout is used only to decide whether data follows. The kind itself is
  // recomputed from the extension. The boolean and the integer read next are skipped, and the
  // preload flag is stored inverted.
  if (version == kOldVersion) {
    const std::int32_t storedKind = str.ReadInteger();
    s_extension = str.ReadString();
    // A negative kind marked a sound that was never loaded: no data block follows.
    if (storedKind >= 0) {
      s_sound = std::make_unique<CStream>(str.ReadStreamC());
    }
    s_kind = KindFromExtension(s_extension);
    str.ReadBoolean();
    str.ReadInteger();
    s_preload = !str.ReadBoolean();
    return true;
  }
  if (version != kVersion && version != kCompressedVersion) {
    return false;
  }
  s_kind = str.ReadInteger();
  s_extension = str.ReadString();
  s_origname = str.ReadString();
  if (str.ReadBoolean()) {
    s_sound = std::make_unique<CStream>(version == kVersion ? str.ReadStream() : str.ReadStreamC());
  }
  s_effects = str.ReadInteger();
  s_volume = str.ReadReal();
  s_pan = str.ReadReal();
  s_preload = str.ReadBoolean();
  return true;
}

bool CSound::SaveToStream(CStream& str, bool /*exemode*/) {
  str.WriteInteger(kVersion);
  str.WriteInteger(s_kind);
  str.WriteString(s_extension);
  str.WriteString(s_origname);
  // The flag written before the block is what lets LoadFromStream leave s_sound empty for a sound
  // without data.
  str.WriteBoolean(HasData());
  if (HasData()) {
    str.WriteStream(*s_sound);
  }
  str.WriteInteger(s_effects);
  str.WriteReal(s_volume);
  str.WriteReal(s_pan);
  str.WriteBoolean(s_preload);
  return true;
}

std::unique_ptr<CRecord> CSound::Clone() const {
  auto copy = std::make_unique<CSound>();
  copy->Assign(*this);
  return copy;
}

bool CSound::LoadFromFile(const QString& fname) {
  if (!ReplaceDataFromFile(fname)) {
    return false;
  }
  // s_extension was just set by ReplaceDataFromFile, so the kind follows the new file. For
  // "C:/snd/Boom.WAV" the kind is kNormal.
  s_origname = platform::ExtractFileName(fname);
  s_kind = KindFromExtension(s_extension);
  return true;
}

bool CSound::SaveToFile(const QString& fname) const {
  return !HasData() || s_sound->SaveToFile(fname);
}

bool CSound::ReplaceDataFromFile(const QString& fname) {
  // The file is read into a separate stream first, so a failed read leaves the bytes and the
  // extension untouched.
  auto data = ReadFile(fname);
  if (!data) {
    return false;
  }
  s_sound = std::move(data);
  s_extension = platform::ExtractFileExt(fname);
  return true;
}

// The stored extension ".ogg" gives ".ogg", and ".a/b" gives ".a". Both "./x" and "ogg" give an
// empty string.
QString CSound::SafeExtension() const {
  if (!s_extension.startsWith(QLatin1Char('.'))) {
    return {};
  }
  int length = 1;
  // The test length <= 16 lets length reach 17 at most, so the result is "." plus at most 16
  // characters.
  while (length < s_extension.size() && length <= kMaxSafeExtension &&
         IsAsciiLetterOrDigit(s_extension.at(length))) {
    ++length;
  }
  return length > 1 ? s_extension.left(length) : QString();
}

std::int32_t CSound::KindFromExtension(const QString& extension) {
  if (platform::SameFileExt(extension, QStringLiteral(".wav"))) {
    return kNormal;
  }
  if (platform::SameFileExt(extension, QStringLiteral(".mid"))) {
    return kBackgroundMusic;
  }
  return kMultimedia;
}

}  // namespace model
