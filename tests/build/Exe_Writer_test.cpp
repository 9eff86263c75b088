// The executable writer on a small runner packed by the same code as the real one: a shell
// script stands in for the runner's ELF, so the layout's figures can be small and the written
// game can even be started.

#include "build/Exe_Writer.h"
#include "Game_Fixture.h"
#include "build/Exe_Reader.h"
#include "model/Settings_Class.h"
#include "model/Support_Stream.h"
#include "platform/Platform_RecordingUi.h"
#include "platform/Support_Random.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

namespace build {
namespace {

using model::CStream;
using testing_support::FreshFolder;
using testing_support::ReadWholeFile;
using testing_support::WriteWholeFile;

// The small layout used by most tests here; the release figures appear only in the first test.
constexpr RRunnerLayout kLayout{400000, 616000};
// The written file must begin with these bytes, and the resource area's elfLength must equal their
// size.
const QByteArray kScript = "#!/bin/sh\nexit 0\n";

// Reads a little-endian 32-bit word at a byte offset with no bounds check, so at + 4 must stay
// within bytes.
std::uint32_t WordAt(const QByteArray& bytes, qsizetype at) {
  return qFromLittleEndian<std::uint32_t>(bytes.constData() + at);
}

// The raw UTF-16 code units of text, two bytes each in host order, used to search the version
// block for a key.
QByteArray Utf16(const QString& text) {
  return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

class ExeWriter : public build_testing::RRecordClasses, public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed seed makes each run of a test draw the same filler and scrambling.
    platform::SeedRandom(20261213);
    Pack(kLayout);
    build_testing::MakeSmallGame(m_project);
  }

  void Pack(const RRunnerLayout& layout) {
    QString error;
    const std::optional<std::int32_t> checkSum =
        PackRunnerFiles(kScript, model::CGameSettings::DefaultGameIcon(), layout,
                        m_folder + "rundata", m_folder + "dxdata", error);
    ASSERT_TRUE(checkSum) << error.toStdString();
    m_runner = {m_folder + "rundata", m_folder + "dxdata", *checkSum, layout};
  }

  // The layout of a written game, step by step from the start of the file.
  void CheckLayout(const RRunnerLayout& layout);

  // Built anew on each call, so changes a test makes to m_runner, m_project or m_projectFile after
  // SetUp are seen.
  RGameSource Source() { return {m_project, m_context, m_projectFile, m_runner}; }

  // Returns BuildGameExecutable's code, which is kExeWritten on success.
  int Build(const QString& fileName, bool debug = false, bool testRun = false) {
    RGameSource game = Source();
    return BuildGameExecutable(fileName, debug, testRun, game);
  }

  // The files in the output folder, so that a failure is seen to leave none.
  QStringList OutputFiles() const {
    // Hidden files are listed as well, so a hidden leftover from a failed write would also show
    // up.
    return QDir(m_out).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  }

  platform::RecordingUi m_ui;
  platform::ScopedUi m_installed{m_ui};
  QString m_folder = FreshFolder();
  QString m_out = FreshFolder();
  QString m_projectFile = m_folder + "game.vz81";
  RRunnerFiles m_runner;
  model::CProject m_project;
  model::ProjectFileContext m_context;
};

// With the small layout of these tests and with the release runner's figures, whose first filler
// integer is at 3800004.
TEST_F(ExeWriter, TheFileHoldsTheImageTheFillerTheMarkersAndTheHeaderWhereTheRunnerLooks) {
  // SCOPED_TRACE labels any failure with the image size of the layout that produced it.
  for (const RRunnerLayout& layout : {kLayout, RRunnerLayout{3584000, 3800000}}) {
    SCOPED_TRACE(layout.imageSize);
    Pack(layout);
    CheckLayout(layout);
  }
}

void ExeWriter::CheckLayout(const RRunnerLayout& layout) {
  const QString exe = m_out + "game.exe";
  ASSERT_EQ(Build(exe), kExeWritten);
  EXPECT_TRUE(QFileInfo(exe).isExecutable());
  const QByteArray file = ReadWholeFile(exe);

  EXPECT_TRUE(file.startsWith(kScript));
  // The resource area is read at layout.AreaStart() of the written file.
  const std::optional<CResourceArea> area = CResourceArea::Read(
      reinterpret_cast<const std::uint8_t*>(file.constData()),
      static_cast<std::size_t>(file.size()), static_cast<std::size_t>(layout.AreaStart()));
  ASSERT_TRUE(area);
  EXPECT_EQ(area->elfLength, static_cast<std::uint32_t>(kScript.size()));
  EXPECT_EQ(MainIconFiles(*area).size(), 1U);
  // The image keeps its size, then zeros to the floor, then the filler from floor + 4.
  const qsizetype d = layout.dataFloor + 4;
  EXPECT_EQ(file.mid(layout.imageSize, d - layout.imageSize),
            QByteArray(d - layout.imageSize, '\0'));
  qsizetype marker = d;
  // Every filler byte is checked to be below 128, so no filler word can have 0xF7 in its top byte.
  // The first word that does is marker A.
  while ((WordAt(file, marker) >> 24) != 0xF7) {
    for (int byte = 0; byte < 4; ++byte) {
      ASSERT_LT(static_cast<std::uint8_t>(file[marker + byte]), 128) << "filler at " << marker;
    }
    marker += 4;
  }
  // The count is the low byte of marker A plus the second byte of marker B. For n = 779:
  // 0xF700000B gives 0x0B, and 0x140367 & 0xFF00 gives 0x0300, so 0x30B = 779.
  const std::uint32_t n = (WordAt(file, marker) & 0xFF) | (WordAt(file, marker + 4) & 0xFF00);
  EXPECT_GE(n, 13U);
  EXPECT_LE(n, 779U);
  // There are n + 1 filler words before the marker. With kLayout and n = 13, marker A sits at
  // 616004 + 56 = 616060.
  EXPECT_EQ(marker, d + 4 * (qsizetype{n} + 1)) << "n + 1 filler integers";
  // The header starts after the two markers: base holds the game id, base + 4 the CRC, and base +
  // 8 the count XORed with 0x6557.
  const qsizetype base = marker + 8;
  EXPECT_EQ(static_cast<std::int32_t>(WordAt(file, base)), m_project.gameId);
  EXPECT_EQ(WordAt(file, base + 8), n ^ 0x6557);

  // Unscrambled, the CRC holds and the day, debug flag and second of a stand-alone game are 0.
  CStream str(file.constData(), static_cast<std::size_t>(file.size()));
  // DecryptWad works in the stream's own copy of the file from base onward. The CRC is then taken
  // over every byte from base + 12 to the end and compared with the stored one.
  str.DecryptWad(static_cast<std::int32_t>(base));
  EXPECT_EQ(
      CStream::CalcCRC(str.Data() + base + 12, static_cast<std::int32_t>(file.size() - base - 12)),
      WordAt(file, base + 4));
  str.SetPosition(static_cast<std::size_t>(base) + 12);
  EXPECT_EQ(str.ReadInteger(), 0);
  EXPECT_FALSE(str.ReadBoolean());
  EXPECT_EQ(str.ReadInteger(), 0);
}

TEST_F(ExeWriter, MarkersCarryTheFillerCount) {
  const struct {
    std::uint32_t n, a, b;
  } rows[] = {{13, 0xF700000D, 0x140067}, {779, 0xF700000B, 0x140367}, {256, 0xF7000000, 0x140167}};
  for (const auto& row : rows) {
    EXPECT_EQ(MarkersOf(row.n).a, row.a) << row.n;
    EXPECT_EQ(MarkersOf(row.n).b, row.b) << row.n;
  }
}

TEST_F(ExeWriter, TheRunnersReaderGetsBackEverySectionOfTheGame) {
  const QString exe = m_out + "game.exe";
  RGameSource game = Source();
  // Debug and test-run are both on, so unlike the stand-alone file checked in CheckLayout, the
  // header carries a real day and debug true.
  ASSERT_EQ(BuildGameExecutable(exe, true, true, game), kExeWritten);
  CStream file;
  ASSERT_TRUE(file.LoadFromFile(exe));
  model::CProject read;
  RGameFile info;
  QStringList trace;
  const RGameFileResult result = ReadGameExecutable(
      file, kLayout, read, info, [&trace](const QString& line) { trace << line; });
  ASSERT_EQ(result.code, kRunnerStarted) << result.message.toStdString() << "\n"
                                         << trace.join('\n').toStdString();
  EXPECT_TRUE(info.debug);
  // A day count since the epoch, as BuildTimeOf gives it; a build made now lies well above 40000.
  EXPECT_GT(info.buildDay, 40000);
  EXPECT_EQ(info.gameId, m_project.gameId);
  EXPECT_EQ(read.guid, m_project.guid);
  EXPECT_EQ(read.rooms.Count(), 1);
  EXPECT_EQ(read.tree.RoomOrder(), m_project.tree.RoomOrder());
  EXPECT_EQ(read.rooms.GetAs<model::CRoom>(0)->r_caption, QStringLiteral("The first room"));
  // The reader's last trace line is the junk after the final section, so every section was read.
  EXPECT_TRUE(trace.last().startsWith(QStringLiteral("junk ("))) << trace.join('\n').toStdString();

  // A byte changed anywhere in the game data is caught by the CRC.
  QByteArray damaged = ReadWholeFile(exe);
  // Flipping bit 0x40 of a byte 100 from the end touches only scrambled game data, so the CRC is
  // the first check that fails.
  damaged[damaged.size() - 100] = static_cast<char>(damaged[damaged.size() - 100] ^ 0x40);
  CStream broken(damaged.constData(), static_cast<std::size_t>(damaged.size()));
  model::CProject none;
  RGameFile noInfo;
  EXPECT_EQ(ReadGameExecutable(broken, kLayout, none, noInfo, {}).code, kRunnerBadCrc);
}

// Each layer the runner undoes is checked, and a damaged one gives its own exit code. Damage
// behind the CRC is sealed again (unscrambled, changed, CRC stored, scrambled), so that the
// layer itself is what refuses it.
TEST_F(ExeWriter, TheRunnerRefusesEachDamagedLayerWithItsOwnCode) {
  const QString exe = m_out + "game.exe";
  ASSERT_EQ(Build(exe), kExeWritten);
  const QByteArray good = ReadWholeFile(exe);
  // The same marker walk as in CheckLayout, without the filler check, since the file is known to
  // be good.
  qsizetype marker = kLayout.dataFloor + 4;
  while ((WordAt(good, marker) >> 24) != 0xF7) {
    marker += 4;
  }
  const qsizetype base = marker + 8;
  // The byte is changed at offset bytes past base + 12 in the unscrambled copy. The CRC is
  // recomputed and stored little-endian at base + 4, so the CRC passes and only the changed field
  // is wrong.
  const auto sealed = [&](qsizetype offset, char value) {
    CStream str(good.constData(), static_cast<std::size_t>(good.size()));
    str.DecryptWad(static_cast<std::int32_t>(base));
    str.Data()[base + 12 + offset] = static_cast<std::uint8_t>(value);
    const std::uint32_t crc =
        CStream::CalcCRC(str.Data() + base + 12, static_cast<std::int32_t>(str.Size() - base - 12));
    qToLittleEndian(crc, str.Data() + base + 4);
    str.DecryptWad(static_cast<std::int32_t>(base));
    return QByteArray(reinterpret_cast<const char*>(str.Data()),
                      static_cast<qsizetype>(str.Size()));
  };
  // Changes one byte with XOR 0x11 and does not reseal, so checks ahead of the CRC see the damage.
  const auto flipped = [&](qsizetype at) {
    QByteArray bytes = good;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x11);
    return bytes;
  };
  const struct {
    const char* name;
    QByteArray file;
    int code;
  } rows[] = {
      {"the resource area", flipped(kLayout.AreaStart()), kRunnerNoResources},
      {"marker B", flipped(marker + 6), kRunnerNoMarkers},
      {"the count's copy", flipped(base + 8), kRunnerBadCount},
      {"a byte of the game data", flipped(good.size() - 100), kRunnerBadCrc},
      {"the settings' version", sealed(12, 0x7F), kRunnerBadSettings},
      {"the runner the data were made for", flipped(2), kRunnerBadDxData},
      {"the file cut short", good.left(base + 40), kRunnerBadCrc},
      {"no game data at all", good.left(kLayout.dataFloor), kRunnerNoMarkers},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CStream file(row.file.constData(), static_cast<std::size_t>(row.file.size()));
    model::CProject project;
    RGameFile info;
    QStringList trace;
    const RGameFileResult result = ReadGameExecutable(
        file, kLayout, project, info, [&trace](const QString& line) { trace << line; });
    EXPECT_EQ(result.code, row.code) << result.message.toStdString();
    EXPECT_FALSE(result.message.isEmpty());
    // Every refusal gets a non-empty message, and the trace ends with a line starting "failed: ".
    EXPECT_TRUE(trace.last().startsWith(QStringLiteral("failed: ")))
        << trace.join('\n').toStdString();
  }
}

TEST_F(ExeWriter, VersionNumbersAndTextsGoIntoThePlaceholders) {
  // One character outside the Basic Multilingual Plane, so it takes two UTF-16 units.
  const QString pair = QString::fromUtf16(u"\U0001F600");
  struct Row {
    std::int32_t major, minor, release, build;
    QString company;
    QString text;             // the version text expected
    std::uint8_t fixed[4];    // low bytes of minor, major, build, release
    QString companyExpected;  // what the company field holds
  };
  const Row rows[] = {
      {1, 2, 3, 4, "Maker", "1.2.3.4", {2, 1, 4, 3}, "Maker"},
      {123, 2, 3, 4, "", "23.2.3.4", {2, 0x7B, 4, 3}, ""},
      {-1, 0, 0, 0, QString(70, 'c'), "99.0.0.0", {0, 0xFF, 0, 0}, QString(64, 'c')},
      {1,
       0,
       0,
       0,
       QString::fromUtf16(u"Ma\u0142y \u30B2\u30FC\u30E0"),
       "1.0.0.0",
       {0, 1, 0, 0},
       QString::fromUtf16(u"Ma\u0142y \u30B2\u30FC\u30E0")},
      // A pair that the cut at 64 would split is left out whole.
      {1, 0, 0, 0, QString(63, 'x') + pair, "1.0.0.0", {0, 1, 0, 0}, QString(63, 'x')},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text.toStdString());
    // The 100 leading bytes make PatchVersionInfo find the block by searching rather than at
    // offset 0, and the last check shows the image's size does not change.
    QByteArray image = QByteArray(100, 'z') + PlaceholderVersionBlock();
    model::CGameSettings settings;
    settings.versionmajor = row.major;
    settings.versionminor = row.minor;
    settings.versionrelease = row.release;
    settings.versionbuild = row.build;
    settings.versioncompany = row.company;
    settings.versionproduct = QStringLiteral("Product");
    PatchVersionInfo(image, settings);
    const qsizetype p = image.indexOf(Utf16(QStringLiteral("VS_VERSION_INFO")));
    ASSERT_GE(p, 0);
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(static_cast<std::uint8_t>(image[p + 42 + 2 * i]), row.fixed[i % 4]) << i;
      EXPECT_EQ(static_cast<std::uint8_t>(image[p + 43 + 2 * i]), 0) << "high bytes stay";
    }
    // VersionString is given the block from six bytes before the key.
    const QByteArray block = image.mid(p - 6);
    EXPECT_EQ(VersionString(block, QStringLiteral("CompanyName")), row.companyExpected);
    EXPECT_EQ(VersionString(block, QStringLiteral("ProductName")), QStringLiteral("Product"));
    EXPECT_EQ(VersionString(block, QStringLiteral("FileDescription")), QString());
    EXPECT_EQ(VersionString(block, QStringLiteral("FileVersion")), row.text);
    EXPECT_EQ(VersionString(block, QStringLiteral("ProductVersion")), row.text);
    EXPECT_EQ(image.size(), 100 + PlaceholderVersionBlock().size());
  }
  // Patched once, the block holds no placeholder any more and is left alone.
  QByteArray image = PlaceholderVersionBlock();
  model::CGameSettings settings;
  // Default settings are enough to replace the placeholder; the second patch then must change
  // nothing.
  PatchVersionInfo(image, settings);
  const QByteArray once = image;
  settings.versionmajor = 7;
  PatchVersionInfo(image, settings);
  EXPECT_EQ(image, once);
}

TEST_F(ExeWriter, AnIconThatFailsTheCheckOrDoesNotFitIsNotUsed) {
  const QByteArray good = model::CGameSettings::DefaultGameIcon();
  QByteArray reserved = good;
  reserved[0] = 1;
  QByteArray cursor = good;
  cursor[2] = 2;
  QByteArray noImages = good;
  noImages[4] = 0;
  QByteArray outside = good;
  // Sets the first directory entry's image offset, at 6 + 12, to the file's size, so the image
  // would start past the end.
  qToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(good.size()), outside.data() + 6 + 12);
  QByteArray overflow = good;
  // Sets the entry's image size, at 6 + 8, high enough that offset plus size overflows 32 bits.
  qToLittleEndian<std::uint32_t>(0xFFFFFFF0u, overflow.data() + 6 + 8);
  // An image larger than the room between the resource area and the floor.
  QByteArray huge = good;
  const QByteArray padding(kLayout.dataFloor - kLayout.AreaStart() + 1000, 'p');
  huge.append(padding);
  // The size field covers the whole remainder after the 6-byte header and one 16-byte entry, so
  // the image is valid but 1000 bytes larger than the room for it.
  qToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(good.size() - 22 + padding.size()),
                                 huge.data() + 6 + 8);
  const struct {
    const char* name;
    QByteArray ico;
    bool used;
  } rows[] = {{"the default icon", good, true},    {"too short", good.left(5), false},
              {"reserved not 0", reserved, false}, {"a cursor", cursor, false},
              {"no images", noImages, false},      {"image outside", outside, false},
              {"size overflows", overflow, false}, {"too large", huge, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Messages are cleared per row, so each row sees only its own.
    m_ui.Clear();
    m_project.settings.gameicon = row.ico;
    const QString exe = m_out + "game.exe";
    ASSERT_EQ(Build(exe), kExeWritten) << "a bad icon never stops the game";
    EXPECT_EQ(m_ui.Messages(),
              row.used ? QStringList() : QStringList{QStringLiteral("Failed to replace the icon")});
    const QByteArray file = ReadWholeFile(exe);
    const std::optional<CResourceArea> area = CResourceArea::Read(
        reinterpret_cast<const std::uint8_t*>(file.constData()),
        static_cast<std::size_t>(file.size()), static_cast<std::size_t>(kLayout.AreaStart()));
    ASSERT_TRUE(area);
    const std::vector<QByteArray> icons = MainIconFiles(*area);
    ASSERT_EQ(icons.size(), 1U);
    // The runner's own icon is the default one too, so both cases show the same picture; the
    // group is rewritten in language 1033 either way.
    EXPECT_EQ(icons.front(), good);
  }
}

// The second image copies the first but claims 16×16. IconFileBytes turns the pair into an icon
// file.
TEST_F(ExeWriter, AnIconWithSeveralImagesReplacesTheGroupAndNumbersThemFromOne) {
  const std::optional<RIconFile> one = ParseIconFile(model::CGameSettings::DefaultGameIcon());
  ASSERT_TRUE(one);
  RIconFile two = *one;
  two.images.push_back(one->images.front());
  two.images.back().width = 16;
  two.images.back().height = 16;
  m_project.settings.gameicon = IconFileBytes(two);
  ASSERT_EQ(Build(m_out + "game.exe"), kExeWritten);
  const QByteArray file = ReadWholeFile(m_out + "game.exe");
  const std::optional<CResourceArea> area = CResourceArea::Read(
      reinterpret_cast<const std::uint8_t*>(file.constData()),
      static_cast<std::size_t>(file.size()), static_cast<std::size_t>(kLayout.AreaStart()));
  ASSERT_TRUE(area);
  EXPECT_EQ(MainIconFiles(*area).size(), 2U);
  ASSERT_NE(area->Find(kResourceIcon, 1), nullptr);
  ASSERT_NE(area->Find(kResourceIcon, 2), nullptr);
  EXPECT_EQ(area->Find(kResourceIcon, 3), nullptr);
  EXPECT_EQ(area->Find(kResourceIcon, 2)->language, kLanguageUsEnglish);
  const RResource* group = area->Find(kResourceGroupIcon, QStringLiteral("MAINICON"));
  ASSERT_NE(group, nullptr);
  // A group of a 6-byte header and one 14-byte entry per image; two images give 34 bytes.
  EXPECT_EQ(group->data.size(), 6 + 2 * 14);
}

TEST_F(ExeWriter, EachFailureHasItsCodeAndMessageAndLeavesNoFile) {
  const QString exe = m_out + "game.exe";
  struct Row {
    const char* name;
    std::function<void(RRunnerFiles&, QString& target)> arrange;
    int code;
    const char* message;
  };
  const Row rows[] = {
      {"no rundata", [](RRunnerFiles& r, QString&) { r.rundata += "-gone"; }, kExeNoRunnerData,
       "Error Creating Stand-Alone: Cannot find valid runner data."},
      {"wrong checksum", [](RRunnerFiles& r, QString&) { r.checkSum += 1; }, kExeNoRunnerData,
       "Error Creating Stand-Alone: Cannot find valid runner data."},
      {"another image size", [](RRunnerFiles& r, QString&) { r.layout.imageSize += 4; },
       kExeNoRunnerData, "Error Creating Stand-Alone: Cannot find valid runner data."},
      {"no dxdata", [](RRunnerFiles& r, QString&) { r.dxdata += "-gone"; }, kExeNoDlls,
       "Error Creating Stand-Alone: Cannot find the required dlls."},
      {"a folder where the output's folder goes",
       [this](RRunnerFiles&, QString& target) {
         // A plain file named "blocked" stands where the output's folder would have to be made.
         WriteWholeFile(m_out + "blocked", "file");
         target = m_out + "blocked/game.exe";
       },
       kExeNoDirectory, "Error Creating Stand-Alone: Cannot create the required directory."},
      {"the open project", [this](RRunnerFiles&, QString& target) { target = m_projectFile; },
       kExeNoGameFile, "Error Creating Stand-Alone: Cannot save the game file."},
      {"a package in use (no package can be written yet)",
       [this](RRunnerFiles&, QString&) { m_project.extensions.names << "Some Package"; },
       kExeNoGameData, "Error Creating Stand-Alone: Cannot save the game data."},
      {"a folder of the output's name",
       [](RRunnerFiles&, QString& target) { QDir().mkpath(target); }, kExeNoGameFile,
       "Error Creating Stand-Alone: Cannot save the game file."},
  };
  WriteWholeFile(m_projectFile, "the project");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh folder per row; the lambdas capturing this read m_out when called, so they see this
    // folder.
    m_out = FreshFolder();
    QString target = m_out + "game.exe";
    const RRunnerFiles saved = m_runner;
    row.arrange(m_runner, target);
    const QStringList before = OutputFiles();
    m_ui.Clear();
    RGameSource game = Source();
    EXPECT_FALSE(WriteGameExecutable(target, false, false, game));
    EXPECT_EQ(m_ui.Messages(), QStringList{QString::fromUtf8(row.message)});
    EXPECT_EQ(OutputFiles(), before);
    // The row whose target is the project file must leave its content untouched.
    EXPECT_EQ(ReadWholeFile(m_projectFile), QByteArray("the project"));
    m_runner = saved;
    m_project.extensions.names.clear();
    // With the runner and packages restored, a build succeeds again. The project-file row builds
    // to game.exe instead of over the project.
    EXPECT_EQ(Build(target == m_projectFile ? exe : m_out + "fine.exe"), kExeWritten);
  }
  // Code 9 is expected to give the same text as kExeNoRunnerData.
  EXPECT_EQ(ExeErrorMessage(9), ExeErrorMessage(kExeNoRunnerData));
}

TEST_F(ExeWriter, AnOutputInAMissingFolderMakesTheFolder) {
  const QString exe = m_out + "new/deeper/game.exe";
  ASSERT_EQ(Build(exe), kExeWritten);
  EXPECT_TRUE(QFileInfo(exe).isFile());
}

TEST_F(ExeWriter, TwoExecutablesOfOneProjectDifferInFillerAndScrambling) {
  ASSERT_EQ(Build(m_out + "a.exe"), kExeWritten);
  ASSERT_EQ(Build(m_out + "b.exe"), kExeWritten);
  const QByteArray a = ReadWholeFile(m_out + "a.exe");
  const QByteArray b = ReadWholeFile(m_out + "b.exe");
  // The runner image up to imageSize is identical in both files. From the floor on, the second
  // build draws different random values from the seeded source, so the data differ.
  EXPECT_EQ(a.left(kLayout.imageSize), b.left(kLayout.imageSize));
  EXPECT_NE(a.mid(kLayout.dataFloor), b.mid(kLayout.dataFloor));
}

TEST(BuildTime, DaysAreWholeDaysSinceTheEpochAndSecondsStayInTheDay) {
  const struct {
    double time;
    std::int32_t day, second;
  } rows[] = {{45000.0, 45000, 0},
              {45000.75, 45000, 64800},
              {45000.6, 45000, 51840},  // an afternoon is still the same day
              {45000.999999999, 45000, 86399},
              {-0.25, -1, 64800}};
  for (const auto& row : rows) {
    const RBuildTime time = BuildTimeOf(row.time);
    EXPECT_EQ(time.day, row.day) << row.time;
    EXPECT_EQ(time.second, row.second) << row.time;
  }
}

}  // namespace
}  // namespace build
