/*
 * Tests CSound: its cleared values, writing the newest layout 800 and reading layouts 800, 600 and
 * 440, refusing unknown versions and cut records, deep copies, taking sound data from files,
 * saving it back, and SafeExtension. StreamOf and Content convert between byte arrays and streams.
 * Written builds an expected stream with a lambda and rewinds it. ExpectSame compares every field
 * and the data bytes, so each test reduces to one comparison.
 */
#include "model/Sound_Class.h"
#include "model/Support_Stream.h"
#include "support/TestFiles.h"

#include <QByteArray>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace model {
namespace {

using testing_support::FreshFolder;
using testing_support::ReadWholeFile;
using testing_support::WriteWholeFile;

// The length is given because the bytes contain zeros, and a QByteArray built from a bare char
// pointer would stop at the first one.
const QByteArray kWaveBytes("RIFF\x04\x00\x00\x00WAVE\x00\xff\x01", 15);

CStream StreamOf(const QByteArray& bytes) {
  return CStream(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Takes every byte of the stream, whatever its position.
QByteArray Content(const CStream& stream) {
  return QByteArray(reinterpret_cast<const char*>(stream.Data()),
                    static_cast<qsizetype>(stream.Size()));
}

CStream Written(const std::function<void(CStream&)>& write) {
  CStream stream;
  write(stream);
  stream.SetPosition(0);
  return stream;
}

void ExpectSame(const CSound& a, const CSound& b) {
  EXPECT_EQ(a.s_kind, b.s_kind);
  EXPECT_EQ(a.s_extension, b.s_extension);
  EXPECT_EQ(a.s_origname, b.s_origname);
  EXPECT_EQ(a.s_effects, b.s_effects);
  EXPECT_EQ(a.s_volume, b.s_volume);
  EXPECT_EQ(a.s_pan, b.s_pan);
  EXPECT_EQ(a.s_preload, b.s_preload);
  // ASSERT, so the data of a sound without data is never dereferenced below.
  ASSERT_EQ(a.HasData(), b.HasData());
  if (a.HasData()) {
    EXPECT_EQ(Content(*a.s_sound), Content(*b.s_sound));
  }
}

// Every field differs from a cleared sound (kind 2, volume 0.5, preload false, data present), so a
// field a reader or writer drops shows up. The effects value 0b10101 | 0x100 = 277 has both low
// and high bits set.
CSound SampleSound() {
  CSound snd;
  snd.s_kind = CSound::kThreeD;
  snd.s_extension = QStringLiteral(".ogg");
  snd.s_origname = QStringLiteral("Wind \u00e9t\u00e9.ogg");
  snd.s_effects = 0b10101 | 0x100;
  snd.s_volume = 0.5;
  snd.s_pan = -0.25;
  snd.s_preload = false;
  snd.s_sound = std::make_unique<CStream>(StreamOf(kWaveBytes));
  return snd;
}

TEST(SoundRecord, ClearedValues) {
  CSound snd = SampleSound();
  snd.Clear();
  CSound fresh;
  ExpectSame(snd, fresh);
  EXPECT_EQ(fresh.s_kind, 0);
  EXPECT_EQ(fresh.s_volume, 1.0);
  EXPECT_TRUE(fresh.s_preload);
  EXPECT_FALSE(fresh.HasData());
}

TEST(SoundRecord, WritesTheNewestLayoutAndReadsItBackByteForByte) {
  CSound snd = SampleSound();
  CStream str;
  ASSERT_TRUE(snd.SaveToStream(str, false));

  CStream expected = Written([](CStream& s) {
    s.WriteInteger(800);
    // kThreeD is stored as 2. The data that follows is written uncompressed with WriteStream,
    // while layout 600 compresses it with WriteStreamC.
    s.WriteInteger(2);
    s.WriteString(QStringLiteral(".ogg"));
    s.WriteString(QStringLiteral("Wind \u00e9t\u00e9.ogg"));
    s.WriteBoolean(true);
    s.WriteStream(StreamOf(kWaveBytes));
    s.WriteInteger(0b10101 | 0x100);
    s.WriteReal(0.5);
    s.WriteReal(-0.25);
    s.WriteBoolean(false);
  });
  EXPECT_EQ(Content(str), Content(expected));

  CStream exeForm;
  snd.SaveToStream(exeForm, true);
  // The executable form is the same bytes as the editor form.
  EXPECT_EQ(Content(exeForm), Content(expected));

  str.SetPosition(0);
  CSound back;
  ASSERT_TRUE(back.LoadFromStream(str));
  EXPECT_EQ(str.Remaining(), 0U);
  ExpectSame(back, snd);
}

TEST(SoundRecord, WithoutDataWritesOnlyTheFlag) {
  CSound snd;
  CStream str;
  snd.SaveToStream(str, false);
  CStream expected = Written([](CStream& s) {
    s.WriteInteger(800);
    // Kind 0, empty strings and a false flag with no data after it; then effects 0, volume 1.0,
    // pan 0.0 and preload true.
    s.WriteInteger(0);
    s.WriteString({});
    s.WriteString({});
    s.WriteBoolean(false);
    s.WriteInteger(0);
    s.WriteReal(1.0);
    s.WriteReal(0.0);
    s.WriteBoolean(true);
  });
  EXPECT_EQ(Content(str), Content(expected));
}

TEST(SoundRecord, ReadsVersion600WithCompressedData) {
  CStream str = Written([](CStream& s) {
    s.WriteInteger(600);
    s.WriteInteger(1);
    s.WriteString(QStringLiteral(".mid"));
    s.WriteString(QStringLiteral("tune.mid"));
    s.WriteBoolean(true);
    s.WriteStreamC(StreamOf(kWaveBytes));
    s.WriteInteger(3);
    s.WriteReal(0.75);
    s.WriteReal(0.5);
    s.WriteBoolean(true);
  });
  CSound snd;
  ASSERT_TRUE(snd.LoadFromStream(str));
  EXPECT_EQ(snd.s_kind, 1);
  EXPECT_EQ(snd.s_origname, QStringLiteral("tune.mid"));
  ASSERT_TRUE(snd.HasData());
  EXPECT_EQ(Content(*snd.s_sound), kWaveBytes);
  EXPECT_EQ(snd.s_effects, 3);
  EXPECT_EQ(snd.s_volume, 0.75);
  EXPECT_EQ(snd.s_pan, 0.5);

  // Saved again, it takes the newest layout with the same bytes.
  CStream again;
  snd.SaveToStream(again, false);
  // Saving again writes layout 800, and reading that back must reproduce the sound read from 600.
  again.SetPosition(0);
  CSound back;
  ASSERT_TRUE(back.LoadFromStream(again));
  ExpectSame(back, snd);
}

struct OldCase {
  const char* name;
  std::int32_t storedKind;
  const char* extension;
  // The stored Boolean is the opposite of preload: true reads as preload false.
  bool inversePreload;
  std::int32_t kind;
  bool hasData;
  bool preload;
};

class SoundVersion440 : public testing::TestWithParam<OldCase> {};

TEST_P(SoundVersion440, DerivesKindAndPreload) {
  const OldCase& c = GetParam();
  CStream str = Written([&](CStream& s) {
    s.WriteInteger(440);
    s.WriteInteger(c.storedKind);
    s.WriteString(QString::fromLatin1(c.extension));
    // In layout 440, data follows only when the stored kind is 0 or more; -1 means no data.
    if (c.storedKind >= 0) {
      s.WriteStreamC(StreamOf(kWaveBytes));
    }
    // true and 77 are read past, but do not set any field: effects, volume and pan come back as 0,
    // 1.0 and 0.0.
    s.WriteBoolean(true);
    s.WriteInteger(77);
    s.WriteBoolean(c.inversePreload);
  });
  // Starting from a full sample shows that fields 440 lacks are reset, the original name included.
  CSound snd = SampleSound();
  ASSERT_TRUE(snd.LoadFromStream(str));
  EXPECT_EQ(str.Remaining(), 0U);
  EXPECT_EQ(snd.s_kind, c.kind);
  EXPECT_EQ(snd.s_extension, QString::fromLatin1(c.extension));
  EXPECT_TRUE(snd.s_origname.isEmpty());
  EXPECT_EQ(snd.HasData(), c.hasData);
  if (c.hasData) {
    EXPECT_EQ(Content(*snd.s_sound), kWaveBytes);
  }
  EXPECT_EQ(snd.s_preload, c.preload);
  EXPECT_EQ(snd.s_effects, 0);
  EXPECT_EQ(snd.s_volume, 1.0);
  EXPECT_EQ(snd.s_pan, 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundVersion440,
    testing::Values(OldCase{"WaveStoredAsMusic", 1, ".WAV", false, 0, true, true},
                    OldCase{"MidiPreloadOff", 0, ".mid", true, 1, true, false},
                    OldCase{"NeverLoaded", -1, ".mid", false, 1, false, true},
                    OldCase{"OtherExtension", 3, ".mp3", false, 3, true, true}),
    [](const testing::TestParamInfo<OldCase>& info) { return std::string(info.param.name); });

TEST(SoundRecord, RefusesUnknownVersionsAndTruncatedRecords) {
  CStream unknown = Written([](CStream& s) {
    s.WriteInteger(700);
    s.WriteInteger(0);
  });
  CSound snd;
  // 700 is not a known layout, so the load returns false without throwing.
  EXPECT_FALSE(snd.LoadFromStream(unknown));

  CStream whole;
  SampleSound().SaveToStream(whole, false);
  // Every cut, including one inside the data's length, ends in a StreamError and never in a
  // read beyond the bytes or an allocation of the claimed size.
  for (std::size_t cut = 4; cut < whole.Size(); cut += 3) {
    CStream truncated(whole.Data(), cut);
    EXPECT_THROW(snd.LoadFromStream(truncated), StreamError) << cut;
  }
  CStream absurd = Written([](CStream& s) {
    s.WriteInteger(800);
    s.WriteInteger(0);
    s.WriteString({});
    s.WriteString({});
    s.WriteBoolean(true);
    // A data length of 2^31 - 1 with no bytes after it must throw, not allocate.
    s.WriteInteger(0x7fffffff);
  });
  EXPECT_THROW(snd.LoadFromStream(absurd), StreamError);
}

TEST(SoundRecord, AssignCopiesEverythingDeeply) {
  CSound source = SampleSound();
  CSound copy;
  copy.Assign(source);
  ExpectSame(copy, source);
  // Changing the source's data afterwards must not reach the copy.
  source.s_sound->Data()[0] = 'X';
  EXPECT_EQ(Content(*copy.s_sound), kWaveBytes);

  std::unique_ptr<CRecord> clone = copy.Clone();
  ExpectSame(static_cast<CSound&>(*clone), copy);

  CSound empty;
  // Assigning from a sound without data leaves the copy without data too.
  copy.Assign(empty);
  EXPECT_FALSE(copy.HasData());
}

struct ImportCase {
  const char* file;
  std::int32_t kind;
  const char* extension;
};

class SoundImport : public testing::TestWithParam<ImportCase> {};

TEST_P(SoundImport, TakesKindExtensionAndNameFromTheFile) {
  const ImportCase& c = GetParam();
  const QString path = FreshFolder() + QString::fromLatin1(c.file);
  WriteWholeFile(path, kWaveBytes);
  CSound snd;
  // These four are set beforehand, because LoadFromFile must keep them and take only kind,
  // extension, name and data from the file.
  snd.s_effects = 9;
  snd.s_volume = 0.4;
  snd.s_pan = 0.3;
  snd.s_preload = false;
  ASSERT_TRUE(snd.LoadFromFile(path));
  EXPECT_EQ(snd.s_kind, c.kind);
  EXPECT_EQ(snd.s_extension, QString::fromLatin1(c.extension));
  EXPECT_EQ(snd.s_origname, QString::fromLatin1(c.file));
  EXPECT_EQ(Content(*snd.s_sound), kWaveBytes);
  EXPECT_EQ(snd.s_effects, 9);
  EXPECT_EQ(snd.s_volume, 0.4);
  EXPECT_EQ(snd.s_pan, 0.3);
  EXPECT_FALSE(snd.s_preload);
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundImport,
                         testing::Values(ImportCase{"Boom.WAV", 0, ".WAV"},
                                         ImportCase{"theme.mid", 1, ".mid"},
                                         ImportCase{"song.mp3", 3, ".mp3"},
                                         ImportCase{"rain.ogg", 3, ".ogg"},
                                         ImportCase{"noextension", 3, ""}));

TEST(SoundRecord, MissingFileLeavesTheSoundAsItWas) {
  CSound snd = SampleSound();
  EXPECT_FALSE(snd.LoadFromFile(FreshFolder() + QStringLiteral("absent.wav")));
  ExpectSame(snd, SampleSound());
}

TEST(SoundRecord, RefusesFilesBeyondA32BitSize) {
  // Sparse, so the test costs no disk space; refused before anything is allocated.
  const QString path = FreshFolder() + QStringLiteral("huge.wav");
  QFile huge(path);
  ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
  // 2^31 bytes, one more than the largest 32-bit signed size.
  ASSERT_TRUE(huge.resize(qint64{1} << 31));
  huge.close();
  CSound snd = SampleSound();
  EXPECT_FALSE(snd.LoadFromFile(path));
  EXPECT_FALSE(snd.ReplaceDataFromFile(path));
  ExpectSame(snd, SampleSound());
}

TEST(SoundRecord, SavesTheDataUnchangedAndNothingWithoutData) {
  const QString folder = FreshFolder();
  ASSERT_TRUE(SampleSound().SaveToFile(folder + QStringLiteral("out.ogg")));
  EXPECT_EQ(ReadWholeFile(folder + QStringLiteral("out.ogg")), kWaveBytes);

  // Without data, saving reports success but creates no file.
  EXPECT_TRUE(CSound().SaveToFile(folder + QStringLiteral("none.wav")));
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("none.wav")));

  // A folder that does not exist makes the save fail.
  EXPECT_FALSE(SampleSound().SaveToFile(folder + QStringLiteral("missing/out.ogg")));
}

TEST(SoundRecord, DataFromAnOutsideEditorKeepsKindAndName) {
  const QString path = FreshFolder() + QStringLiteral("a123.wav");
  WriteWholeFile(path, QByteArray("edited"));
  CSound snd = SampleSound();
  ASSERT_TRUE(snd.ReplaceDataFromFile(path));
  EXPECT_EQ(Content(*snd.s_sound), QByteArray("edited"));
  // The extension follows the new file, while kind and original name stay as they were.
  EXPECT_EQ(snd.s_extension, QStringLiteral(".wav"));
  EXPECT_EQ(snd.s_kind, CSound::kThreeD);
  EXPECT_EQ(snd.s_origname, QStringLiteral("Wind \u00e9t\u00e9.ogg"));

  // A missing file returns false and keeps the data read before.
  EXPECT_FALSE(snd.ReplaceDataFromFile(path + QStringLiteral(".gone")));
  EXPECT_EQ(Content(*snd.s_sound), QByteArray("edited"));
}

TEST(SoundRecord, SafeExtensionCannotLeaveTheTemporaryFolder) {
  const struct {
    const char* stored;
    const char* safe;
  } cases[] = {
      {".wav", ".wav"},
      {".MP3", ".MP3"},
      {".wav/../../etc/passwd", ".wav"},
      {"/../x", ""},
      {"wav", ""},
      {".", ""},
      {"", ""},
      {"./x", ""},
      {".abcdefghijklmnopqrstuvwxyz", ".abcdefghijklmnop"},
      {".\u00e9t\u00e9", ""},
      {".og g", ".og"},
  };
  for (const auto& c : cases) {
    CSound snd;
    snd.s_extension = QString::fromUtf8(c.stored);
    EXPECT_EQ(snd.SafeExtension(), QString::fromUtf8(c.safe)) << c.stored;
  }
}

}  // namespace
}  // namespace model
