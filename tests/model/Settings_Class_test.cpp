/*
 * Tests CGameSettings: its defaults, reading every older layout from 500 to 702 and the current
 * layout 800, writing the editor and executable forms, rejecting bad input, and clamping
 * out-of-range values. Expected streams and samples come from legacy_writers. There, Fields lists
 * each field with a name, a text form and the version it first appears in, and LegacySection,
 * CurrentSection and WriteBody build sections independently of the class under test. Every test
 * runs on a fixed clock set in SetUp, so the times the class stamps equal Now(). The local Project
 * pre-fills constants and included files, so a test can see whether a read replaced them.
 */
#include "model/Settings_Class.h"

#include "model/Constant_Class.h"
#include "model/DataNew_Class.h"
#include "model/Legacy_Writers.h"
#include "model/Support_Stream.h"
#include "platform/Support_DateTime.h"
#include "support/TestFiles.h"

#include <QDateTime>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace model {
namespace {

using namespace legacy_writers;

// Any fixed instant works; what matters is that Now() converts this same one.
QDateTime FixedTime() {
  return QDateTime(QDate(2024, 5, 17), QTime(10, 30));
}

// Every test reads the same fixed clock, so "the loading time" and "now" are known values.
class SettingsFixture : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetClock(FixedTime); }
  // An empty function is passed, so the fixed clock does not outlive the test.
  void TearDown() override { platform::SetClock({}); }

  // The fixed time in the editor's date-time type, for comparing with the fields the class stamps.
  static platform::TDateTime Now() { return platform::DateTimeFromQDateTime(FixedTime()); }
};

// These fixtures add nothing to SettingsFixture; they only group the tests by subject.
class GameSettingsDefaults : public SettingsFixture {};
class GameSettingsLegacy : public SettingsFixture {};
class GameSettingsCurrent : public SettingsFixture {};
class GameSettingsExe : public SettingsFixture {};
class GameSettingsErrors : public SettingsFixture {};
class GameSettingsClamp : public SettingsFixture {};

// Compares through each field's text form, so images and icons compare like numbers, and a failure
// names the field.
void ExpectSameFields(const CGameSettings& actual, const CGameSettings& expected) {
  for (const Field& field : Fields()) {
    EXPECT_EQ(field.text(actual), field.text(expected)) << field.name;
  }
}

// The Boolean fields but showloadimage, which decides what follows it.
constexpr bool CGameSettings::*kBooleans[] = {
    &CGameSettings::fullscreen,    &CGameSettings::interpolate,     &CGameSettings::noborder,
    &CGameSettings::showcursor,    &CGameSettings::sizeable,        &CGameSettings::stayontop,
    &CGameSettings::setresolution, &CGameSettings::nobuttons,       &CGameSettings::noscreensaver,
    &CGameSettings::keyscreenmode, &CGameSettings::keyhelp,         &CGameSettings::keyquit,
    &CGameSettings::keysaveload,   &CGameSettings::keyscreenshot,   &CGameSettings::closeasesc,
    &CGameSettings::freeze,        &CGameSettings::loadtransparent, &CGameSettings::scaleprogress,
    &CGameSettings::displayerrors, &CGameSettings::writeerrors,     &CGameSettings::aborterrors,
};

// Sample() and variants whose Booleans are bit 0, 1, .. 4 of their position in kBooleans: every
// two Booleans differ in one of them, so a reader or writer that swaps two is caught.
std::vector<CGameSettings> Samples() {
  // The unchanged sample comes first, followed by one variant per bit. 21 Booleans need 5 bits,
  // since 2^5 = 32 ≥ 21.
  std::vector<CGameSettings> samples = {Sample()};
  for (std::size_t bit = 0; bit < 5; ++bit) {
    CGameSettings& g = samples.emplace_back(Sample());
    for (std::size_t i = 0; i < std::size(kBooleans); ++i) {
      // For example, entries 5 (00101) and 6 (00110) differ in bit 0, so the variant for bit 0
      // sets entry 5 true and entry 6 false.
      g.*kBooleans[i] = ((i >> bit) & 1) != 0;
    }
  }
  return samples;
}

// The project sections a settings section reads into, with something in them beforehand.
struct Project {
  CGameSettings settings;
  CConstants constants;
  CIncludedFiles includedFiles;

  // A constant "before" with time 1000, the changed flag set, and one file "before.dat": a layout
  // that carries neither list must leave all of this alone.
  Project() {
    constants.Append("before", "1");
    constants.SetChanged(true);
    constants.SetTime(1000.0);
    includedFiles.Add();
    includedFiles.Get(0)->s_filename = "before.dat";
    includedFiles.SetChanged(true);
  }

  bool Read(CStream& section) {
    // Rewinds first, because a section just written has its position at the end.
    section.SetPosition(0);
    // Constants and included files are passed in, because older layouts store them inside the
    // settings section.
    return settings.ReadSection(section, constants, includedFiles);
  }
};

// A current section is the integer 800 followed by one compressed block, with nothing after it.
// The decompressed block is returned so that it can be compared byte for byte with WriteBody.
CStream Body(CStream& section) {
  section.SetPosition(0);
  EXPECT_EQ(section.ReadInteger(), 800);
  CStream body = section.ReadStreamC();
  EXPECT_EQ(section.Remaining(), 0u);
  return body;
}

// --- Defaults ---

TEST_F(GameSettingsDefaults, NewProjectValues) {
  const CGameSettings g;
  EXPECT_FALSE(g.Changed());
  EXPECT_EQ(g.scale, -1);
  EXPECT_EQ(g.loadbarmode, 1);
  EXPECT_EQ(g.loadalpha, 255);
  EXPECT_EQ(g.errorflags, 2);
  EXPECT_EQ(g.version, QStringLiteral("100"));
  EXPECT_EQ(g.versionmajor, 1);
  EXPECT_TRUE(g.showcursor && g.noscreensaver && g.keyscreenmode && g.keyhelp && g.keyquit &&
              g.keysaveload && g.keyscreenshot && g.closeasesc && g.scaleprogress &&
              g.displayerrors);
  EXPECT_EQ(g.windowcolor, platform::TColor(0, 0, 0));
  EXPECT_TRUE(g.backimage.isNull() && g.frontimage.isNull() && g.loadimage.isNull());
  EXPECT_EQ(g.gameicon, CGameSettings::DefaultGameIcon());
  // The constructor reads the clock, so both stamps are the fixed time of SetUp.
  EXPECT_EQ(g.lastchanged, Now());
  EXPECT_EQ(g.settingschanged, Now());
}

TEST_F(GameSettingsDefaults, ClearRestoresEveryFieldAndTheFlag) {
  CGameSettings g = Sample();
  g.MarkChanged();
  g.Clear();
  // Any field Clear missed would still hold its Sample value and fail here.
  ExpectSameFields(g, CGameSettings());
  EXPECT_FALSE(g.Changed());
}

TEST_F(GameSettingsDefaults, MarkChangedStampsTheTime) {
  CGameSettings g = Sample();
  const QDateTime later = FixedTime().addSecs(3600);
  // Moving the clock an hour on shows that MarkChanged stamps the time of the call, not the time
  // of construction.
  platform::SetClock([later] { return later; });
  g.MarkChanged();
  EXPECT_TRUE(g.Changed());
  EXPECT_EQ(g.settingschanged, platform::DateTimeFromQDateTime(later));
  // SetChanged(false) clears only the flag; the stamp set above is not part of this check.
  g.SetChanged(false);
  EXPECT_FALSE(g.Changed());
}

TEST_F(GameSettingsDefaults, DefaultIconIsAValidIcoFile) {
  const QByteArray ico = CGameSettings::DefaultGameIcon();
  ASSERT_GE(ico.size(), 22);
  // ICO fields are little-endian, so word and dword put the low byte first.
  const auto byte = [&](int i) { return static_cast<std::uint8_t>(ico[i]); };
  const auto word = [&](int i) { return byte(i) | byte(i + 1) << 8; };
  const auto dword = [&](int i) { return word(i) | word(i + 2) << 16; };
  // The 6-byte header: reserved 0, type 1 for an icon, one image. The 16-byte directory entry
  // follows.
  EXPECT_EQ(word(0), 0);
  EXPECT_EQ(word(2), 1);  // icon
  EXPECT_EQ(word(4), 1);  // one image
  EXPECT_EQ(byte(6), 32);
  EXPECT_EQ(byte(7), 32);
  EXPECT_EQ(word(12), 32);  // bits per pixel
  // The image data starts at 22 = 6 + 16, right after the one entry, and offset plus size reach
  // exactly the end of the file.
  EXPECT_EQ(dword(18), 22);
  EXPECT_EQ(dword(14) + dword(18), ico.size());

  const QImage decoded = QImage::fromData(ico, "ICO");
  ASSERT_FALSE(decoded.isNull());
  EXPECT_EQ(decoded.size(), QSize(32, 32));
  // A transparent corner and opaque pixels at the centre and near the top are all checked.
  EXPECT_EQ(qAlpha(decoded.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(decoded.pixel(16, 16)), 255);
  EXPECT_EQ(qAlpha(decoded.pixel(16, 3)), 255);
}

TEST_F(GameSettingsDefaults, DefaultPicturesExistAndTheBarsMatchInSize) {
  const QImage back = CGameSettings::DefaultBackImage();
  const QImage front = CGameSettings::DefaultFrontImage();
  ASSERT_FALSE(back.isNull());
  ASSERT_FALSE(front.isNull());
  EXPECT_EQ(back.size(), front.size());
  // Same size but different content, so the two bars are not one image used twice.
  EXPECT_NE(Text(back), Text(front));
  EXPECT_FALSE(CGameSettings::DefaultLoadImage().isNull());
}

// --- Older layouts ---

TEST_F(GameSettingsLegacy, EachLayoutReadsTheFieldsItStores) {
  const CGameSettings defaults;
  for (const CGameSettings& sample : Samples()) {
    for (const int v : {500, 509, 510, 519, 520, 529, 530, 539, 540, 541, 542,
                        599, 600, 619, 620, 650, 699, 700, 701, 702, 800}) {
      SCOPED_TRACE(v);
      CStream section = v >= 800 ? CurrentSection(sample) : LegacySection(v, sample);
      Project project;
      ASSERT_TRUE(project.Read(section));
      // Each layout must be read to its last byte, and reading never leaves the changed flag set.
      EXPECT_EQ(section.Remaining(), 0u);
      EXPECT_FALSE(project.settings.Changed());
      for (const Field& field : Fields()) {
        // A field whose since version is above v is not stored in that layout, so the read must
        // leave its default.
        const CGameSettings& expected = v >= field.since ? sample : defaults;
        EXPECT_EQ(field.text(project.settings), field.text(expected)) << field.name;
      }
    }
  }
}

TEST_F(GameSettingsLegacy, ErrorFlagsTakeBitZeroFromABoolean) {
  // Only bit zero survives a 600 section: 3 (binary 11) reads as 1, and 2 (binary 10) reads as 0.
  const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 0}, {1, 1}, {2, 0}, {3, 1}};
  for (const auto& [stored, expected] : cases) {
    CGameSettings g = Sample();
    g.errorflags = stored;
    CStream section = LegacySection(600, g);
    Project project;
    ASSERT_TRUE(project.Read(section));
    EXPECT_EQ(project.settings.errorflags, expected) << stored;
  }
}

TEST_F(GameSettingsLegacy, ImageMarkersAndUndecodableImages) {
  struct Case {
    const char* name;
    std::int32_t marker;
    QByteArray bytes;
    bool decodes;
  };
  const Case cases[] = {
      {"marker 0", 0, {}, true},
      {"marker 7", 7, {}, true},
      {"marker -2", -2, {}, true},
      {"not a BMP file", 1, QByteArray("definitely not a bitmap"), false},
  };
  const CGameSettings sample = Sample();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LegacyExtras extras;
    extras.imageMarker = c.marker;
    extras.imageBytes = c.bytes;
    CStream section = LegacySection(702, sample, extras);
    Project project;
    ASSERT_TRUE(project.Read(section));
    CGameSettings expected = sample;
    if (!c.decodes) {
      expected.backimage = QImage();
      expected.frontimage = QImage();
      expected.loadimage = QImage();
    }
    // Layout 702 does not store noscreensaver or settingschanged, so they keep their defaults:
    // true and the load time.
    expected.noscreensaver = true;
    expected.settingschanged = Now();
    ExpectSameFields(project.settings, expected);
  }

  // Without back and load images, the reader must still consume the markers for the absent
  // pictures (Remaining is 0) and keep the front image and showloadimage.
  CGameSettings none = sample;
  none.backimage = QImage();
  none.loadimage = QImage();
  CStream section = LegacySection(702, none);
  Project project;
  ASSERT_TRUE(project.Read(section));
  EXPECT_EQ(section.Remaining(), 0u);
  EXPECT_TRUE(project.settings.backimage.isNull());
  EXPECT_EQ(Text(project.settings.frontimage), Text(sample.frontimage));
  EXPECT_TRUE(project.settings.loadimage.isNull());
  EXPECT_TRUE(project.settings.showloadimage);
}

TEST_F(GameSettingsLegacy, ConstantsComeFromInsideTheSectionFrom530) {
  const LegacyExtras extras;
  for (const int v : {529, 530, 600, 702}) {
    SCOPED_TRACE(v);
    CStream section = LegacySection(v, Sample(), extras);
    Project project;
    ASSERT_TRUE(project.Read(section));
    // Before 530 the project's constants stay as Project() set them, time 1000 included.
    if (v < 530) {
      ASSERT_EQ(project.constants.Count(), 1);
      EXPECT_EQ(project.constants.Name(0), QStringLiteral("before"));
      EXPECT_EQ(project.constants.Time(), 1000.0);
      continue;
    }
    // From 530 they are replaced by the section's list, stamped with the load time and not marked
    // changed.
    EXPECT_EQ(project.constants.All(), extras.constants);
    EXPECT_EQ(project.constants.Time(), Now());
    EXPECT_FALSE(project.constants.Changed());
  }
}

TEST_F(GameSettingsLegacy, IncludedFilesComeFromInsideTheSectionFrom541To619) {
  const QString folder = testing_support::FreshFolder();
  const QString present = folder + "present.txt";
  testing_support::WriteWholeFile(present, "12345");

  LegacyExtras extras;
  // A Windows path to a file that does not exist, and a real file, so the test shows that
  // existence is not checked.
  extras.includePaths = {"C:\\games\\music.mid", present};
  for (const int v : {540, 541, 600, 619, 620}) {
    SCOPED_TRACE(v);
    CStream section = LegacySection(v, Sample(), extras);
    Project project;
    ASSERT_TRUE(project.Read(section));
    if (v < 541 || v > 619) {
      ASSERT_EQ(project.includedFiles.Count(), 1);
      EXPECT_EQ(project.includedFiles.NameOf(0), QStringLiteral("before.dat"));
      continue;
    }
    EXPECT_FALSE(project.includedFiles.Changed());
    ASSERT_EQ(project.includedFiles.Count(), 2);
    const CDataFile* missing = project.includedFiles.Get(0);
    // The file name is the last part after the backslash, while the original name keeps the whole
    // path.
    EXPECT_EQ(missing->s_filename, QStringLiteral("music.mid"));
    EXPECT_EQ(missing->s_origname, extras.includePaths[0]);
    EXPECT_TRUE(missing->s_exists);
    const CDataFile* found = project.includedFiles.Get(1);
    EXPECT_EQ(found->s_filename, QStringLiteral("present.txt"));
    EXPECT_EQ(found->s_origname, present);
    EXPECT_TRUE(found->s_exists);
    for (const CDataFile* file : {missing, found}) {
      EXPECT_EQ(file->s_size, 0) << "loading does not look at the files named";
      EXPECT_FALSE(file->s_store);
      EXPECT_EQ(file->s_data.Size(), 0u);
      EXPECT_EQ(file->s_exportaction, 1);
      EXPECT_TRUE(file->s_overwrite);
      EXPECT_FALSE(file->s_removeend);
    }
  }
}

TEST_F(GameSettingsLegacy, ExportModeOtherThanOneKeepsTheDefaultAction) {
  // Modes 0, 2 and 3 all give export action 2, while overwrite and removeEnd pass through as
  // stored.
  for (const std::int32_t mode : {0, 2, 3}) {
    LegacyExtras extras;
    extras.exportMode = mode;
    extras.overwrite = false;
    extras.removeEnd = true;
    CStream section = LegacySection(600, Sample(), extras);
    Project project;
    ASSERT_TRUE(project.Read(section));
    ASSERT_EQ(project.includedFiles.Count(), 2);
    EXPECT_EQ(project.includedFiles.Get(0)->s_exportaction, 2) << mode;
    EXPECT_FALSE(project.includedFiles.Get(0)->s_overwrite);
    EXPECT_TRUE(project.includedFiles.Get(0)->s_removeend);
  }
}

// --- The current layout ---

TEST_F(GameSettingsCurrent, WriterKeepsTheFieldOrder) {
  struct Case {
    const char* name;
    std::function<void(CGameSettings&)> change;
  };
  const Case cases[] = {
      {"new project", [](CGameSettings& g) { g = CGameSettings(); }},
      {"every field set", [](CGameSettings&) {}},
      {"own bar without images writes two absent Bitmaps",
       [](CGameSettings& g) {
         g.backimage = QImage();
         g.frontimage = QImage();
       }},
      {"images stay out unless chosen",
       [](CGameSettings& g) {
         g.loadbarmode = 1;
         g.showloadimage = false;
       }},
      {"empty icon", [](CGameSettings& g) { g.gameicon.clear(); }},
  };
  for (const Case& c : cases) {
    for (const CGameSettings& sample : Samples()) {
      SCOPED_TRACE(c.name);
      CGameSettings g = sample;
      c.change(g);
      CStream section;
      ASSERT_TRUE(g.WriteSection(section, false));
      // Writing stamps lastchanged with the save time, so the expected body uses Now() for it.
      CGameSettings stamped = g;
      stamped.lastchanged = Now();
      CStream expected;
      WriteBody(expected, stamped, false);
      EXPECT_EQ(Body(section).Bytes(), expected.Bytes());
    }
  }
}

TEST_F(GameSettingsCurrent, RoundTripKeepsEveryFieldAndStampsTheSaveTime) {
  CGameSettings written = Sample();
  CStream section;
  ASSERT_TRUE(written.WriteSection(section, false));
  EXPECT_EQ(written.lastchanged, Now());

  Project project;
  // The flag is set before reading, so its being false afterwards shows that a read clears it.
  project.settings.MarkChanged();
  ASSERT_TRUE(project.Read(section));
  EXPECT_EQ(section.Remaining(), 0u);
  CGameSettings expected = Sample();
  expected.lastchanged = Now();
  ExpectSameFields(project.settings, expected);
  EXPECT_FALSE(project.settings.Changed());
  // Only older layouts carry these.
  EXPECT_EQ(project.constants.Count(), 1);
  EXPECT_EQ(project.includedFiles.Count(), 1);
}

TEST_F(GameSettingsCurrent, LaterVersionsReadTheKnownFieldsAndSkipTheRest) {
  CStream body;
  // Unknown fields are appended after the known ones, the way a later version might add them.
  WriteBody(body, Sample(), false);
  body.WriteInteger(12345);
  body.WriteString("a field of the future");
  for (const std::int32_t v : {801, 900, std::numeric_limits<std::int32_t>::max()}) {
    CStream section;
    section.WriteInteger(v);
    section.WriteStreamC(body);
    // A trailer after the section: reading it next shows the reader skips the whole block, unknown
    // fields included, and no further.
    section.WriteInteger(-7);
    Project project;
    ASSERT_TRUE(project.Read(section)) << v;
    ExpectSameFields(project.settings, Sample());
    EXPECT_EQ(section.ReadInteger(), -7);
  }
}

// --- The executable form ---

TEST_F(GameSettingsExe, CarriesTheRunnersPicturesAndLeavesOutTheEditorsFields) {
  struct Case {
    std::int32_t loadbarmode;
    bool showloadimage;
  };
  const Case cases[] = {{0, false}, {1, false}, {2, false}, {0, true}, {1, true}, {2, true}};
  for (const Case& c : cases) {
    for (const CGameSettings& sample : Samples()) {
      SCOPED_TRACE(testing::Message() << "bar " << c.loadbarmode << " image " << c.showloadimage);
      CGameSettings g = sample;
      g.loadbarmode = c.loadbarmode;
      g.showloadimage = c.showloadimage;
      CStream section;
      ASSERT_TRUE(g.WriteSection(section, true));
      // Unlike the editor form, writing for the executable leaves lastchanged as it was.
      EXPECT_EQ(g.lastchanged, sample.lastchanged);
      CStream expected;
      WriteBody(expected, g, true);
      EXPECT_EQ(Body(section).Bytes(), expected.Bytes());
    }
  }
}

// --- Failures ---

TEST_F(GameSettingsErrors, UnknownVersionsAreRejectedAndChangeNothing) {
  for (const std::int32_t v :
       {std::numeric_limits<std::int32_t>::min(), -1, 0, 499, 703, 750, 799}) {
    // A valid 702 section with only its leading version overwritten, so the version is the only
    // reason to refuse.
    CStream section = LegacySection(702, Sample());
    section.SetPosition(0);
    section.WriteInteger(v);
    Project project;
    // Settings preset to Sample, so that any partial read before the refusal would show.
    project.settings = Sample();
    EXPECT_FALSE(project.Read(section)) << v;
    ExpectSameFields(project.settings, Sample());
    EXPECT_EQ(project.constants.Count(), 1);
  }
}

TEST_F(GameSettingsErrors, ImpossibleCountsAreRejected) {
  struct Case {
    const char* name;
    std::int32_t version;
    std::int32_t count;
  };
  const Case cases[] = {
      {"negative constants", 530, -1},
      {"constants past the end", 530, 1000000},
      {"negative included files", 541, -1},
      {"included files past the end", 541, std::numeric_limits<std::int32_t>::max()},
  };
  LegacyExtras empty;
  empty.constants = {};
  empty.includePaths = {};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CStream section = LegacySection(c.version, Sample(), empty);
    // With both lists empty, in 530 the constants' count ends the section; in 541 the included
    // files' count comes last but for 12 bytes of options.
    section.SetPosition(section.Size() - (c.version == 541 ? 16 : 4));
    // Writes over the stored count: -1 is impossible, and the large counts claim more entries than
    // the section holds.
    section.WriteInteger(c.count);
    Project project;
    EXPECT_FALSE(project.Read(section));
    // A refused count must leave both lists as Project() set them.
    EXPECT_EQ(project.constants.Count(), 1);
    EXPECT_EQ(project.includedFiles.Count(), 1);
  }
}

// Cutting a section anywhere ends the read with a StreamError or false, and nothing is
// changed: not the settings, nor the constants and included files older layouts carry.
TEST_F(GameSettingsErrors, EveryTruncationFailsCleanly) {
  CGameSettings small = Sample();
  // Small pictures and no front image keep the sections short, which matters because every byte
  // position becomes a cut.
  small.backimage = Picture(1, 1, 4);
  small.frontimage = QImage();
  small.loadimage = Picture(1, 1, 5);

  std::vector<CStream> sections;
  for (const CStream& whole :
       {LegacySection(600, small), LegacySection(702, small), CurrentSection(small)}) {
    // Cuts from 0 to Size - 1 give every proper prefix, including the empty one.
    for (std::size_t cut = 0; cut < whole.Size(); ++cut) {
      sections.emplace_back(whole.Data(), cut);
    }
  }
  // Inside the current layout's block the cuts fall between and inside fields.
  CStream body;
  WriteBody(body, small, false);
  // Here the compressed wrapper is whole, and only the fields inside it end early.
  for (std::size_t cut = 0; cut < body.Size(); ++cut) {
    CStream& section = sections.emplace_back();
    section.WriteInteger(800);
    section.WriteStreamC(CStream(body.Data(), cut));
  }
  for (CStream& section : sections) {
    SCOPED_TRACE(testing::Message() << "section of " << section.Size() << " bytes");
    Project project;
    project.settings = Sample();
    bool read = true;
    // A cut may fail either way, so an exception and false both count as failure.
    try {
      read = project.Read(section);
    } catch (const StreamError&) {
      read = false;
    }
    EXPECT_FALSE(read);
    ExpectSameFields(project.settings, Sample());
    EXPECT_EQ(project.constants.Count(), 1);
    EXPECT_EQ(project.includedFiles.Count(), 1);
  }
}

// --- Clamping ---

TEST_F(GameSettingsClamp, OutOfRangeValuesAreClampedOnReading) {
  struct Case {
    const char* name;
    std::function<void(CGameSettings&)> store;
    std::function<void(CGameSettings&)> expect;
  };
  using G = CGameSettings&;
  const Case cases[] = {
      {"alpha above 255", [](G g) { g.loadalpha = 256; }, [](G g) { g.loadalpha = 255; }},
      {"alpha below 0", [](G g) { g.loadalpha = -4; }, [](G g) { g.loadalpha = 0; }},
      {"scale above 999", [](G g) { g.scale = 1000; }, [](G g) { g.scale = 999; }},
      {"scale below -1", [](G g) { g.scale = -7; }, [](G g) { g.scale = -1; }},
      {"colour depth", [](G g) { g.colordepth = 3; }, [](G g) { g.colordepth = 2; }},
      {"resolution above", [](G g) { g.resolution = 7; }, [](G g) { g.resolution = 6; }},
      {"resolution below", [](G g) { g.resolution = -1; }, [](G g) { g.resolution = 0; }},
      {"frequency", [](G g) { g.frequency = 6; }, [](G g) { g.frequency = 5; }},
      {"priority", [](G g) { g.priority = 3; }, [](G g) { g.priority = 2; }},
      {"version numbers",
       [](G g) {
         g.versionmajor = 100;
         g.versionminor = -1;
         g.versionrelease = std::numeric_limits<std::int32_t>::max();
         g.versionbuild = std::numeric_limits<std::int32_t>::min();
       },
       [](G g) {
         g.versionmajor = 99;
         g.versionminor = 0;
         g.versionrelease = 99;
         g.versionbuild = 0;
       }},
      // The stored mode decides whether bar images follow; the clamp comes after.
      {"bar mode above 2 stores no images", [](G g) { g.loadbarmode = 3; },
       [](G g) {
         g.loadbarmode = 2;
         g.backimage = QImage();
         g.frontimage = QImage();
       }},
      {"bar mode below 0", [](G g) { g.loadbarmode = -1; },
       [](G g) {
         g.loadbarmode = 0;
         g.backimage = QImage();
         g.frontimage = QImage();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGameSettings stored = Sample();
    c.store(stored);
    CGameSettings expected = Sample();
    c.expect(expected);
    // The current layout runs first, so the legacy-only changes made to expected below never reach
    // the current comparison.
    for (const bool legacy : {false, true}) {
      CStream section = legacy ? LegacySection(702, stored) : CurrentSection(stored);
      Project project;
      ASSERT_TRUE(project.Read(section));
      EXPECT_EQ(section.Remaining(), 0u);
      if (legacy) {
        expected.noscreensaver = true;
        expected.settingschanged = Now();
      }
      ExpectSameFields(project.settings, expected);
    }
  }
}

TEST_F(GameSettingsClamp, WriterNeverStoresABarModeItsImagesDisagreeWith) {
  CGameSettings g = Sample();
  g.loadbarmode = 5;
  for (const bool exemode : {false, true}) {
    CStream section;
    // The editor pass runs first and stamps g.lastchanged with Now, so Now is the right value for
    // both passes.
    ASSERT_TRUE(g.WriteSection(section, exemode));
    CGameSettings expected = g;
    // The writer stores 5 as 2, the mode that matches the images it then writes.
    expected.loadbarmode = 2;
    expected.lastchanged = Now();
    CStream body;
    WriteBody(body, expected, exemode);
    EXPECT_EQ(Body(section).Bytes(), body.Bytes()) << exemode;
  }
}

}  // namespace
}  // namespace model
