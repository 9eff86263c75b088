/*
 * Tests reading and writing the preferences store, an INI file handled through QSettings, with the
 * first-start mode question answered by a recording UI. Each fixture test either writes a store by
 * hand or lets WritePreferences write one. It then reads the store back with ReadPreferences for a
 * given screen size and compares whole Preferences records. The cases cover the first start,
 * falling back to the previous group, exact round trips of awkward texts, the stored key names,
 * unreadable and out-of-range values, and window bounds fitted to the screen. Further tests check
 * the recent-text histories, which keep the newest entry first.
 */
#include "platform/Platform_Preferences.h"

#include "platform/Platform_Folders.h"
#include "platform/Platform_RecordingUi.h"
#include "support/TestFiles.h"

#include <QSettings>
#include <QStringList>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

namespace platform {

// A failing comparison shows every value by its stored name.
void PrintTo(const Preferences& prefs, std::ostream* out) {
  // Each call writes into a new folder, so two printed records never share a file.
  const QString file = testing_support::FreshFolder() + QStringLiteral("printed.ini");
  WritePreferences(prefs, file);
  *out << '\n' << testing_support::ReadWholeFile(file).toStdString();
}

namespace {

using testing_support::FreshFolder;

// The question is compared as part of a list, so it must match word for word, including the double
// space.
const QString kQuestion = QStringLiteral(
    "Vorzel can run in simple mode or advanced mode. If you are an inexperienced user you better "
    "use simple mode.  The mode can be changed later in the File menu.\n\nDo you want to enable "
    "Advanced mode?");
// QSettings group paths: the previous group is read only while the current one is missing.
const QString kCurrentGroup = QStringLiteral("Software/Vorzel/Version 8.2/Preferences");
const QString kPreviousGroup = QStringLiteral("Software/Vorzel/Version 8/Preferences");
// The screen size for which the default bounds are 140, 112 and 1000 by 800, as in
// FirstStartDefaults.
constexpr QSize kScreen(1280, 1024);

// A line of the store as a user's text editor shows it: the version ("8.2" or "8") and
// "Name=value".
struct RStoredLine {
  const char* version;
  const char* line;
};

// Every test works on a store of its own and answers the mode question from a script; a
// question nobody expected fails the test.
class PreferencesStore : public ::testing::Test {
 protected:
  // A prepared reply that was never used also fails the test, so a question the reader should have
  // asked can't be skipped unnoticed.
  void TearDown() override {
    EXPECT_TRUE(ui.Unexpected().isEmpty()) << ui.Unexpected().join(u'|').toStdString();
    EXPECT_EQ(ui.UnusedReplies(), 0);
  }

  // Starts a store file of its own, written by hand as a user (or an earlier run) left it:
  // QSettings keeps the first part of the key path as the section and the rest, escaped, in
  // each line. A new file each time, so that nothing QSettings remembers of the last one counts.
  void WriteStore(const std::vector<RStoredLine>& lines) {
    // Reassigns file, so that Stored and Read work on the new store from here on.
    file = FreshFolder() + QStringLiteral("vorzel.ini");
    QByteArray text = "[Software]\n";
    for (const RStoredLine& stored : lines) {
      // For version "8" the key part reads Version%208, the escaped space that QSettings turns
      // back into the group kPreviousGroup names.
      text += QByteArray("Vorzel\\Version%20") + stored.version + "\\Preferences\\" + stored.line +
              '\n';
    }
    testing_support::WriteWholeFile(file, text);
  }

  // Opens the file afresh with its own QSettings, so it sees what is on disk after the code under
  // test has written it. An absent key gives an invalid QVariant.
  QVariant Stored(const QString& group, const QString& name) const {
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(group);
    return settings.value(name);
  }

  Preferences Read(QSize screen = kScreen) const {
    Preferences prefs;
    ReadPreferences(prefs, file, screen);
    return prefs;
  }

  // A path in a fresh folder where no file exists yet, so a test that never calls WriteStore reads
  // a first start.
  QString file = FreshFolder() + QStringLiteral("vorzel.ini");
  RecordingUi ui;
  // Routes the questions to ui for the fixture's lifetime. It is declared after ui, so it is
  // destroyed first.
  ScopedUi scopedUi{ui};
};

// What a first start holds besides the mode: the table's defaults, the folders under the
// program's folder and the bounds from the screen.
Preferences FirstStartDefaults(const QString& programFolder) {
  // Id and Advanced are left to the caller, because one is drawn at random and the other follows
  // the answer.
  Preferences prefs;
  prefs.SoundDir = programFolder + QStringLiteral("Sounds");
  prefs.SpriteDir = programFolder + QStringLiteral("Sprites");
  prefs.BackgroundDir = programFolder + QStringLiteral("Backgrounds");
  prefs.GameDir = programFolder + QStringLiteral("Examples");
  prefs.ScriptDir = programFolder + QStringLiteral("Scripts");
  prefs.TileDir = programFolder + QStringLiteral("Tiles");
  prefs.StripDir = programFolder + QStringLiteral("Strips");
  prefs.FormLeft = 140;
  prefs.FormTop = 112;
  prefs.FormWidth = 1000;
  prefs.FormHeight = 800;
  return prefs;
}

TEST_F(PreferencesStore, FirstStartAsksForTheModeAndMarksTheProgramRunning) {
  // All the folder defaults are built from this folder. It is cleared at the end, so later tests
  // see the executable's folder again.
  SetProgramFolder(QStringLiteral("/opt/vorzel"));
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    // Each pass needs a store that does not exist yet; otherwise the second pass would find the
    // stored mode and not ask.
    file = FreshFolder() + QStringLiteral("vorzel.ini");
    ui.Clear();
    // One scripted reply for the one question, and TearDown fails the test if it goes unused.
    ui.ReplyYesNo(yes);
    const Preferences read = Read();

    EXPECT_EQ(ui.Questions(), QStringList{kQuestion});
    // A first start draws a nine-digit Id, so the expected record copies it instead of fixing a
    // value.
    EXPECT_GE(read.Id, 100000000);
    EXPECT_LE(read.Id, 999999999);
    Preferences expected = FirstStartDefaults(QStringLiteral("/opt/vorzel/"));
    expected.Id = read.Id;
    expected.Advanced = yes;
    EXPECT_EQ(read, expected);
    // Reading marks the program as running and stores the program folder with its trailing slash.
    EXPECT_EQ(Stored(kCurrentGroup, QStringLiteral("VorzelRunning")).toInt(), 1);
    EXPECT_EQ(Stored(kCurrentGroup, QStringLiteral("Directory")).toString(),
              QStringLiteral("/opt/vorzel/"));
  }
  SetProgramFolder(QString());
}

TEST_F(PreferencesStore, StoredModeIsReadWithoutAsking) {
  const struct {
    const char* line;
    bool advanced;
  } cases[] = {{"Advanced=0", false},
               {"Advanced=1", true},
               {"Advanced=7", true},
               // Present but unreadable: the value's default, not the question.
               {"Advanced=yes", true}};
  // Each case writes a fresh store holding only the mode. Any nonzero number reads as advanced.
  for (const auto& [line, advanced] : cases) {
    SCOPED_TRACE(line);
    WriteStore({{"8.2", line}});
    EXPECT_EQ(Read().Advanced, advanced);
    EXPECT_THAT(ui.Questions(), ::testing::IsEmpty());
  }
}

TEST_F(PreferencesStore, PreviousVersionIsReadOnlyWhenTheCurrentGroupIsMissing) {
  WriteStore({{"8", "Advanced=0"}, {"8", "MaxBackup=7"}});
  Preferences read = Read();
  EXPECT_THAT(ui.Questions(), ::testing::IsEmpty());
  EXPECT_FALSE(read.Advanced);
  EXPECT_EQ(read.MaxBackup, 7);
  // The start is marked in the group that was read; the current one stays missing.
  EXPECT_EQ(Stored(kPreviousGroup, QStringLiteral("VorzelRunning")).toInt(), 1);
  EXPECT_FALSE(Stored(kCurrentGroup, QStringLiteral("VorzelRunning")).isValid());

  // The record came from the previous group, yet writing goes to the current group. The running
  // mark is written as 0 there, and the previous group's values stay as they were.
  read.MaxBackup = 9;
  WritePreferences(read, file);
  EXPECT_EQ(Stored(kCurrentGroup, QStringLiteral("MaxBackup")).toInt(), 9);
  EXPECT_EQ(Stored(kCurrentGroup, QStringLiteral("Advanced")).toInt(), 0);
  EXPECT_EQ(Stored(kCurrentGroup, QStringLiteral("VorzelRunning")).toInt(), 0);
  EXPECT_EQ(Stored(kPreviousGroup, QStringLiteral("MaxBackup")).toInt(), 7);

  // From now on the current group is read, whatever the previous one holds.
  EXPECT_EQ(Read().MaxBackup, 9);
}

// Texts that an INI file treats specially (commas make lists, quotes, '@', ';', '=', line
// breaks, other scripts) and numbers at their limits, including a colour with the system-colour
// byte set, must come back exactly.
TEST_F(PreferencesStore, WrittenValuesReadBackExactly) {
  Preferences written;
  written.Id = 123456789;
  for (int i = 0; i < kRecentCount; ++i) {
    // Each slot carries its index, so slots mixed up by index would not compare equal.
    written.Recent[i] = QStringLiteral("/home/jö/games, old/%1 \"x\";=@.vz81").arg(i);
  }
  for (int i = 0; i < kHistoryCount; ++i) {
    written.FindStr[i] = QStringLiteral("find %1 [a]\r\n#").arg(i);
    written.ReplStr[i] = QStringLiteral("@repl\\%1").arg(i);
  }
  for (int i = 0; i < kCodeColorCount; ++i) {
    written.CodeColor[i] = TColor(static_cast<std::uint8_t>(i), 7, 200);
  }
  // Every other colour is built from three components; this one is set from a raw 32-bit value.
  written.CodeColor[11] = TColor(0xFF00000Fu);
  written.ShowRecent = false;
  written.LoadLast = true;
  written.MaxBackup = 999999;
  written.RoomBackgroundFullColourDefault = TColor(1, 2, 3);
  written.SoundDir = QStringLiteral("/tmp/Sounds, and more");
  written.FormLeft = 10;
  written.FormTop = 20;
  written.FormWidth = 700;
  written.FormHeight = 500;
  written.FormMaximized = false;
  written.FontName = QStringLiteral("DejaVu Sans Mono");
  written.FontSize = 14;
  written.CodeEditorInternal = false;
  written.CodeEditor = QStringLiteral("/usr/bin/gedit");
  written.Advanced = false;
  // The lowest 32-bit int. It is written as a subtraction because the literal 2147483648 does not
  // fit an int before it is negated.
  written.NewsDate = -2147483647 - 1;
  written.Tutorial = false;
  // An empty text must read back as empty, not as the field's default.
  written.FontText = QString();

  WritePreferences(written, file);
  EXPECT_EQ(Read(), written);
}

TEST_F(PreferencesStore, ValuesAreStoredUnderTheirNamesAsIntegersAndTexts) {
  // A default record is enough, because only the key names and a few stored forms are checked.
  WritePreferences(Preferences(), file);

  QStringList expected = {QStringLiteral("Id")};
  for (int i = 0; i < kRecentCount; ++i) {
    expected << QStringLiteral("Recent%1").arg(i);
  }
  for (int i = 0; i < kCodeColorCount; ++i) {
    expected << QStringLiteral("CodeColor%1").arg(i);
  }
  for (int i = 0; i < kHistoryCount; ++i) {
    expected << QStringLiteral("FindStr%1").arg(i) << QStringLiteral("ReplStr%1").arg(i);
  }
  for (const char* name : {"ShowRecent",
                           "LoadLast",
                           "Backup",
                           "MaxBackup",
                           "ShowProgress",
                           "RemoveTemp",
                           "HideWait",
                           "Warning",
                           "ActionHints",
                           "RemoveOutside",
                           "RememberRoomSettings",
                           "RoomGridOnOffDefault",
                           "FillRoomWithBackground",
                           "RoomBackgroundFullColourDefault",
                           "SpriteOrigin",
                           "SoundDir",
                           "SpriteDir",
                           "BackgroundDir",
                           "GameDir",
                           "ScriptDir",
                           "TileDir",
                           "StripDir",
                           "FormLeft",
                           "FormWidth",
                           "FormTop",
                           "FormHeight",
                           "FormMaximized",
                           "ColorCode",
                           "ShowLineNumbers",
                           "ShowMatching",
                           "Snippets",
                           "CheckCode",
                           "FontName",
                           "FontSize",
                           "GroupUndo",
                           "AutomaticIndent",
                           "SmartTabs",
                           "CursorLine",
                           "MaxUndo",
                           "IndentValue",
                           "CodeEditorInternal",
                           "CodeEditorBOLD",
                           "CodeEditor",
                           "AutoCompletion",
                           "ComplDelay",
                           "DefaultObjectTab",
                           "ComplWidth",
                           "ComplHeight",
                           "ScriptWidth",
                           "ScriptHeight",
                           "ArgumentHelp",
                           "FindCase",
                           "FindWhole",
                           "ShowFind",
                           "ImageEditorInternal",
                           "ImageEditor",
                           "WaveEditor",
                           "MidiEditor",
                           "Mp3Editor",
                           "ShowDebugTrace",
                           "RoomMinimap",
                           "RecoveryInterval",
                           "Advanced",
                           "NoWebsite",
                           "NoNews",
                           "NewsBrowser",
                           "NewsDate",
                           "Tutorial",
                           "FontText",
                           "VorzelRunning"}) {
    expected << QString::fromLatin1(name);
  }
  QSettings settings(file, QSettings::IniFormat);
  settings.beginGroup(kCurrentGroup);
  QStringList stored = settings.childKeys();
  stored.sort();
  // Both lists are sorted, so the order in which the keys are written does not matter.
  expected.sort();
  EXPECT_EQ(stored, expected);

  // The raw text shows the stored forms: booleans as 1 and 0 and colours as plain decimal numbers.
  const QString text = QString::fromUtf8(testing_support::ReadWholeFile(file));
  for (const char* line :
       {"\\Preferences\\ShowRecent=1\n", "\\Preferences\\LoadLast=0\n",
        "\\Preferences\\CodeColor10=14744314\n", "\\Preferences\\FontName=Courier New\n",
        "\\Preferences\\VorzelRunning=0\n"}) {
    EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << line;
  }
}

// A store edited by hand with values of the wrong kind reads as if those values were missing.
TEST_F(PreferencesStore, UnreadableValuesGiveTheirDefaults) {
  // The baseline store holds only the mode, so neither read asks the question.
  WriteStore({{"8.2", "Advanced=1"}});
  const Preferences defaults = Read();

  // Each value fails in its own way. There is a word for a number, a fraction, a number too large
  // for 32 bits and an empty value. Two texts would come back from QSettings as a list or as a
  // rect.
  WriteStore({{"8.2", "Advanced=1"},
              {"8.2", "Id=ninety"},
              {"8.2", "ShowRecent=yes"},
              {"8.2", "FormWidth=wide"},
              {"8.2", "MaxUndo=1.5"},
              {"8.2", "NewsDate=99999999999"},
              {"8.2", "CodeColor3=green"},
              {"8.2", "RoomBackgroundFullColourDefault="},
              {"8.2", "FontName=Courier, New"},
              {"8.2", "Recent0=a, b"},
              {"8.2", "FontSize=@Rect(1 2 3 4)"}});
  Preferences read = Read();
  // An unreadable Id is drawn anew, as at a first start, so it is checked by range and then copied
  // over.
  EXPECT_GE(read.Id, 100000000);
  EXPECT_LE(read.Id, 999999999);
  read.Id = defaults.Id;
  EXPECT_EQ(read, defaults);
}

TEST_F(PreferencesStore, NumbersAreClampedToWhatTheProgramCanUse) {
  // Most fields are held between 1 and 999999, and FontSize between 1 and 999. NewsDate keeps a
  // negative value. Each case picks its field through a pointer to member, read with .*.
  const struct {
    const char* line;
    std::int32_t Preferences::*value;
    std::int32_t expected;
  } cases[] = {
      {"IndentValue=0", &Preferences::IndentValue, 1},
      {"MaxUndo=-3", &Preferences::MaxUndo, 1},
      {"MaxBackup=1000000", &Preferences::MaxBackup, 999999},
      {"ComplDelay=0", &Preferences::ComplDelay, 1},
      {"DefaultObjectTab=2000000", &Preferences::DefaultObjectTab, 999999},
      {"FontSize=0", &Preferences::FontSize, 1},
      {"FontSize=5000", &Preferences::FontSize, 999},
      {"ComplWidth=-10", &Preferences::ComplWidth, 1},
      {"ScriptHeight=0", &Preferences::ScriptHeight, 1},
      {"FormWidth=-1", &Preferences::FormWidth, 1},
      {"IndentValue=999999", &Preferences::IndentValue, 999999},
      {"NewsDate=-5", &Preferences::NewsDate, -5},
  };
  for (const auto& [line, value, expected] : cases) {
    SCOPED_TRACE(line);
    // The mode line keeps the read from asking the question.
    WriteStore({{"8.2", "Advanced=1"}, {"8.2", line}});
    EXPECT_EQ(Read().*value, expected);
  }
}

// The main window's bounds, so that a failure shows all of them at once.
struct RBounds {
  int left, top, width, height;
  bool maximized;
  // The defaulted equality compares all five fields.
  friend bool operator==(const RBounds&, const RBounds&) = default;
  friend std::ostream& operator<<(std::ostream& out, const RBounds& b) {
    return out << b.left << ',' << b.top << ' ' << b.width << 'x' << b.height
               << (b.maximized ? " maximized" : "");
  }
};

TEST_F(PreferencesStore, MainWindowBoundsFitTheScreen) {
  // By default the window is 1000 by 800 and centred: (1280 - 1000) / 2 = 140, and (1281 - 1000) /
  // 2 is still 140. On 1024 by 768 it shrinks to 964 by 708 at 30, 30. A stored left or top before
  // the screen, or beyond it, becomes 0. One that is within the screen but too near the far edge
  // moves back to 1920 - 1000 = 1720 and 1080 - 800 = 880, and a value equal to the screen size
  // counts as within.
  const struct {
    const char* what;
    QSize screen;
    std::vector<RStoredLine> lines;
    RBounds expected;
  } cases[] = {
      {"defaults", kScreen, {}, {140, 112, 1000, 800, true}},
      {"defaults on a small screen", QSize(1024, 768), {}, {30, 30, 964, 708, true}},
      {"defaults halve toward zero", QSize(1281, 1025), {}, {140, 112, 1000, 800, true}},
      {"stored bounds kept",
       QSize(1920, 1080),
       {{"8.2", "FormMaximized=0"},
        {"8.2", "FormLeft=10"},
        {"8.2", "FormTop=20"},
        {"8.2", "FormWidth=700"},
        {"8.2", "FormHeight=500"}},
       {10, 20, 700, 500, false}},
      {"above and left of the screen",
       QSize(1920, 1080),
       {{"8.2", "FormMaximized=0"}, {"8.2", "FormLeft=-50"}, {"8.2", "FormTop=-1"}},
       {0, 0, 1000, 800, false}},
      {"beyond the screen",
       QSize(1920, 1080),
       {{"8.2", "FormMaximized=0"}, {"8.2", "FormLeft=5000"}, {"8.2", "FormTop=1081"}},
       {0, 0, 1000, 800, false}},
      {"too near the right and bottom edges",
       QSize(1920, 1080),
       {{"8.2", "FormMaximized=0"}, {"8.2", "FormLeft=1800"}, {"8.2", "FormTop=1000"}},
       {1720, 880, 1000, 800, false}},
      {"on the edges",
       QSize(1920, 1080),
       {{"8.2", "FormMaximized=0"}, {"8.2", "FormLeft=1920"}, {"8.2", "FormTop=1080"}},
       {1720, 880, 1000, 800, false}},
      {"maximized windows are left alone",
       QSize(1920, 1080),
       {{"8.2", "FormMaximized=1"}, {"8.2", "FormLeft=-50"}, {"8.2", "FormTop=5000"}},
       {-50, 5000, 1000, 800, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<RStoredLine> lines = c.lines;
    // Appended to every case, so that none of them triggers the question.
    lines.push_back({"8.2", "Advanced=1"});
    WriteStore(lines);
    const Preferences read = Read(c.screen);
    EXPECT_EQ(
        (RBounds{read.FormLeft, read.FormTop, read.FormWidth, read.FormHeight, read.FormMaximized}),
        c.expected);
  }
}

TEST(PreferencesFile, LivesInTheUsersConfigFolder) {
  // The expected path is built from XDG_CONFIG_HOME as it is set while the test runs.
  EXPECT_EQ(PreferencesFile(), QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) +
                                   QStringLiteral("/vorzel/vorzel.ini"));
}

std::vector<QString> Entries(std::initializer_list<const char*> texts) {
  std::vector<QString> entries;
  for (const char* text : texts) {
    entries.push_back(QString::fromLatin1(text));
  }
  return entries;
}

TEST(PreferencesHistory, NewestFirstWithoutDuplicates) {
  // Seventeen entries make a full list, and each case starts from a copy of its list.
  const std::vector<QString> full =
      Entries({"s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9", "s10", "s11", "s12",
               "s13", "s14", "s15", "s16"});
  // AddMostRecent keeps the list's length. The text goes first, and an exactly equal entry is
  // removed; failing that, the last entry drops off. Of two equal entries the later one goes, so
  // a, x, b, x, c gives x, a, x, b, c. From a, "", "" adding b drops the last empty entry. An
  // empty text changes nothing.
  const struct {
    const char* what;
    std::vector<QString> before;
    const char* text;
    std::vector<QString> after;
  } cases[] = {
      {"entry 3 moves to the front", full, "s3",
       Entries({"s3", "s0", "s1", "s2", "s4", "s5", "s6", "s7", "s8", "s9", "s10", "s11", "s12",
                "s13", "s14", "s15", "s16"})},
      {"a new text pushes out the oldest", full, "new",
       Entries({"new", "s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9", "s10", "s11",
                "s12", "s13", "s14", "s15"})},
      {"the oldest moves to the front", full, "s16",
       Entries({"s16", "s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9", "s10", "s11",
                "s12", "s13", "s14", "s15"})},
      {"the newest stays", full, "s0", full},
      {"an empty text changes nothing", full, "", full},
      {"comparison is exact", Entries({"abc", "x", ""}), "ABC", Entries({"ABC", "abc", "x"})},
      {"of equal entries the last one leaves", Entries({"a", "x", "b", "x", "c"}), "x",
       Entries({"x", "a", "x", "b", "c"})},
      {"free entries fill from the front", Entries({"a", "", ""}), "b", Entries({"b", "a", ""})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<QString> list = c.before;
    AddMostRecent(list, QString::fromLatin1(c.text));
    EXPECT_EQ(list, c.after);
  }
}

TEST(PreferencesHistory, FindAndReplaceKeepTheirOwnLists) {
  // A default record starts with empty histories, which the counts of empty entries below depend
  // on.
  Preferences prefs;
  prefs.AddFindString(QStringLiteral("apple"));
  prefs.AddReplaceString(QStringLiteral("pear"));
  prefs.AddFindString(QStringLiteral("plum"));
  EXPECT_EQ(prefs.FindStr[0], QStringLiteral("plum"));
  EXPECT_EQ(prefs.FindStr[1], QStringLiteral("apple"));
  EXPECT_EQ(prefs.ReplStr[0], QStringLiteral("pear"));
  EXPECT_EQ(std::count(prefs.ReplStr.begin(), prefs.ReplStr.end(), QString()), kHistoryCount - 1);
  EXPECT_EQ(std::count(prefs.FindStr.begin(), prefs.FindStr.end(), QString()), kHistoryCount - 2);
}

}  // namespace
}  // namespace platform
