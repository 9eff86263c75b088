#pragma once

#include "model/Support_Record.h"
#include "model/Support_Stream.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace model {

// A sound resource: the bytes of an imported sound file, kept exactly as they were (the program
// never decodes them here), and how the game is to treat them. Playing the sound in the editor
// belongs to the shell's preview engine, which takes the bytes, kind, effects, volume and pan
// from here.
class CSound final : public CRecord {
 public:
  enum Kind : std::int32_t {
    kNormal = 0,
    kBackgroundMusic = 1,
    kThreeD = 2,
    kMultimedia = 3,
  };
  // The effect bits the sound window offers; other bits may be stored and are kept.
  enum Effect : std::int32_t {
    kChorus = 0x01,
    kEcho = 0x02,
    kFlanger = 0x04,
    kGargle = 0x08,
    kReverb = 0x10,
  };

  std::int32_t s_kind = kNormal;
  QString s_extension;
  std::int32_t s_effects = 0;
  QString s_origname;
  double s_volume = 1.0;
  double s_pan = 0.0;
  bool s_preload = true;
  // The file's bytes; none for a sound that was never loaded.
  std::unique_ptr<CStream> s_sound;

  bool HasData() const { return s_sound != nullptr; }

  void Clear() override;
  void Assign(const CSound& snd);
  // Versions 800 (plain data), 600 (compressed data) and 440.
  bool LoadFromStream(CStream& str) override;
  // Version 800; the executable form is the same.
  bool SaveToStream(CStream& str, bool exemode) override;
  std::unique_ptr<CRecord> Clone() const override;

  // Takes the whole file as the data, its extension and name part, and the kind its extension
  // implies; effects, volume, pan and preload stay. False, with the sound as it was, when the
  // file cannot be read or is larger than a 32-bit size can hold.
  bool LoadFromFile(const QString& fname);
  // Writes the data unchanged. A sound without data writes nothing and succeeds.
  bool SaveToFile(const QString& fname) const;
  // Takes the bytes an outside editor left in `fname` as the new data and extension, keeping
  // the kind and the original name the user chose. False, with the sound as it was, when the
  // file cannot be read.
  bool ReplaceDataFromFile(const QString& fname);

  // The extension for a file of this sound's bytes in the temporary folder: "." and at most 16
  // letters or digits of the stored extension, so that a name taken from a project can never
  // point outside that folder. Empty when the stored extension does not start that way.
  QString SafeExtension() const;

  // 0 for ".wav", 1 for ".mid", 3 for anything else, regardless of case.
  static std::int32_t KindFromExtension(const QString& extension);
};

}  // namespace model
