/*
 * Exercises the binary reading and writing of scripts, included files, triggers, constants and
 * game information through CStream. Helpers build streams by running a writer and rewinding, wrap
 * raw bytes, and compare records field by field. FixedClock pins the platform clock so that times
 * stamped by edits, or by reading versions that carry no time, can be checked. Tests round-trip
 * each section in its project form, compare the executable form (saved with the flag true) against
 * it, and load older version numbers. A final group feeds every reader unknown versions,
 * impossible counts and each truncated prefix, and requires each of them to fail.
 */
#include "model/Constant_Class.h"
#include "model/DataNew_Class.h"
#include "model/GameInfo_Class.h"
#include "model/Script_Class.h"
#include "model/Support_Stream.h"
#include "model/Trigger_Class.h"
#include "platform/Platform_RecordingUi.h"
#include "platform/Support_DateTime.h"
#include "support/TestFiles.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>

namespace model {
namespace {

using testing_support::FreshFolder;
using testing_support::ReadWholeFile;
using testing_support::WriteWholeFile;

// The instant FixedClock answers with; tests compare against FixedClock::Now() so both sides use
// the same converted form.
const QDateTime kClockTime(QDate(2024, 3, 1), QTime(10, 30));

// Pins Now() to kClockTime for the scope.
class FixedClock {
 public:
  // Installs a clock that always returns kClockTime, so anything stamped while this object lives
  // gets a predictable time.
  FixedClock() {
    platform::SetClock([] { return kClockTime; });
  }
  // Hands SetClock an empty function on scope exit, so the pinned clock is cleared when the test
  // ends.
  ~FixedClock() { platform::SetClock({}); }
  // A copy's destructor would clear the clock while the original still expects it pinned, so
  // copying is disabled.
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;

  // Converts the pinned time into TDateTime, the form that Time() and TimeOf() return, so
  // expectations compare like with like.
  static platform::TDateTime Now() { return platform::DateTimeFromQDateTime(kClockTime); }
};

using Reader = std::function<bool(CStream&)>;

// Gives two hex characters per byte in stream order; an Integer is four little-endian bytes, so
// 800 (0x320) shows as "20030000".
QString Hex(const CStream& stream) {
  return stream.ConvertToString();
}

// Runs a writer on a fresh stream and rewinds it, so the result can be read at once or copied as a
// finished section.
CStream Written(const std::function<void(CStream&)>& write) {
  CStream stream;
  write(stream);
  // Without rewinding, a reader handed this stream would start at the end and fail on its first
  // read.
  stream.SetPosition(0);
  return stream;
}

// Wraps a byte array as a stream by pointer and length, so raw RTF can be written with
// WriteStream.
CStream Bytes(const QByteArray& bytes) {
  return CStream(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Copies the whole buffer, whatever the current position, so payloads compare against literals.
QByteArray Content(const CStream& stream) {
  return QByteArray(reinterpret_cast<const char*>(stream.Data()),
                    static_cast<qsizetype>(stream.Size()));
}

// A reader that must fail on `bytes`, by returning false or by a StreamError.
bool Refuses(const Reader& read, const CStream& bytes) {
  // Reading a rewound copy leaves the caller's stream and position untouched, so the same bytes
  // can be tried many times.
  CStream copy = bytes;
  copy.SetPosition(0);
  try {
    // A false return and a StreamError both count as refusal; any other exception propagates and
    // fails the test.
    return !read(copy);
  } catch (const StreamError&) {
    return true;
  }
}

// Sets only the four fields that ExpectSameTrigger compares.
CTrigger MakeTrigger(const char* name, const char* condition, const char* constname,
                     std::int32_t moment) {
  CTrigger trigger;
  trigger.i_name = QString::fromUtf8(name);
  trigger.i_condition = QString::fromUtf8(condition);
  trigger.i_constname = QString::fromUtf8(constname);
  trigger.i_moment = moment;
  return trigger;
}

// Three triggers with the middle one deleted.
CTriggerList TriggersWithGap() {
  // Ends with slots 0 to 2, slot 1 empty; Count stays 3 because a deleted trigger keeps its slot.
  CTriggerList list;
  // Add returns the new index and Get turns it into a pointer, so the prepared trigger is assigned
  // into the list's own slot.
  list.Get(list.Add())
      ->Assign(MakeTrigger("jump", "return keyboard_check(vk_up);\r\n", "ev_jump",
                           CTrigger::kBeginOfStep));
  // The middle slot keeps its defaults; it exists only to be deleted below.
  list.Add();
  list.Get(list.Add())
      ->Assign(MakeTrigger("fall", "return y > room_height;", "ev_fall", CTrigger::kEndOfStep));
  list.Delete(1);
  // Set last because Add and Delete restamp the time, as AddAndDeleteMarkTheSectionChanged shows;
  // 45000.25 is what later copies and reads must keep.
  list.SetTime(45000.25);
  return list;
}

// Triggers are compared field by field because the tests hold copies from different lists.
void ExpectSameTrigger(const CTrigger& actual, const CTrigger& expected) {
  EXPECT_EQ(actual.i_name, expected.i_name);
  EXPECT_EQ(actual.i_condition, expected.i_condition);
  EXPECT_EQ(actual.i_constname, expected.i_constname);
  EXPECT_EQ(actual.i_moment, expected.i_moment);
}

// A record with its data held in memory: three bytes "abc" with size 3, used as the expected value
// for both the 800 and 620 forms.
CDataFile StoredDataFile() {
  CDataFile file;
  file.s_filename = QStringLiteral("level.dat");
  file.s_origname = QStringLiteral("/home/me/level.dat");
  file.s_exists = true;
  file.s_store = true;
  // Written rewinds s_data, so saving and Hex see the three bytes from the start.
  file.s_data = Written([](CStream& s) { s.WriteBytes("abc", 3); });
  file.s_size = 3;
  file.s_exportaction = 3;
  file.s_exportdir = QStringLiteral("data");
  file.s_overwrite = true;
  file.s_freedata = false;
  file.s_removeend = false;
  return file;
}

// The same record as an older version writes it: the data compressed.
CStream StoredDataFile620() {
  // Same field order as version 800 (see ClearedRecordWritesExactBytes), but the data goes through
  // WriteStreamC rather than the plain stream.
  return Written([](CStream& s) {
    s.WriteInteger(620);
    s.WriteString(QStringLiteral("level.dat"));
    s.WriteString(QStringLiteral("/home/me/level.dat"));
    s.WriteBoolean(true);
    s.WriteInteger(3);
    s.WriteBoolean(true);
    s.WriteStreamC(Written([](CStream& d) { d.WriteBytes("abc", 3); }));
    s.WriteInteger(3);
    s.WriteString(QStringLiteral("data"));
    s.WriteBoolean(true);
    s.WriteBoolean(false);
    s.WriteBoolean(false);
  });
}

// Data is compared through Hex, so only byte content counts, not stream position or identity.
void ExpectSameDataFile(const CDataFile& actual, const CDataFile& expected) {
  EXPECT_EQ(actual.s_filename, expected.s_filename);
  EXPECT_EQ(actual.s_origname, expected.s_origname);
  EXPECT_EQ(actual.s_exists, expected.s_exists);
  EXPECT_EQ(actual.s_size, expected.s_size);
  EXPECT_EQ(actual.s_store, expected.s_store);
  EXPECT_EQ(Hex(actual.s_data), Hex(expected.s_data));
  EXPECT_EQ(actual.s_exportaction, expected.s_exportaction);
  EXPECT_EQ(actual.s_exportdir, expected.s_exportdir);
  EXPECT_EQ(actual.s_overwrite, expected.s_overwrite);
  EXPECT_EQ(actual.s_freedata, expected.s_freedata);
  EXPECT_EQ(actual.s_removeend, expected.s_removeend);
}

// Each window option here differs from what a new record writes (see
// ExecutableFormOfANewProjectLeavesOutTheTime), so tests can tell which values came from the
// stream.
CGameInformation SomeGameInformation() {
  CGameInformation info;
  info.rtf = QByteArrayLiteral("{\\rtf1\\ansi Press F1\\par}");
  info.backgroundColor = platform::TColor(0x20, 0x40, 0x80);
  info.inGameWindow = false;
  info.caption = QStringLiteral("Help");
  info.left = 10;
  info.top = 20;
  info.width = 300;
  info.height = 200;
  info.showBorder = false;
  info.sizeable = false;
  info.stayOnTop = true;
  info.pauseGame = false;
  info.SetTime(45123.5);
  return info;
}

// --- Scripts ---

TEST(ScriptRecord, ReadsBothVersionsAndWritesTheNewest) {
  // Both versions hold only a version Integer and the text, so reading either must consume the
  // stream exactly.
  for (const std::int32_t version : {400, 800}) {
    SCOPED_TRACE(version);
    CStream stored = Written([&](CStream& s) {
      s.WriteInteger(version);
      s.WriteString(QStringLiteral("return argument0 * 2;\r\n"));
    });
    CScript script;
    ASSERT_TRUE(script.LoadFromStream(stored));
    EXPECT_EQ(script.Text(), QStringLiteral("return argument0 * 2;\r\n"));
    EXPECT_EQ(stored.Remaining(), 0u);

    // The encoding of the text alone; the saved record must be version 800 ("20030000") followed
    // by exactly these bytes.
    const QString text = Hex(Written([&](CStream& s) { s.WriteString(script.Text()); }));
    // The executable flag makes no difference to a script's bytes; both forms must match.
    for (const bool exemode : {false, true}) {
      CStream written;
      ASSERT_TRUE(script.SaveToStream(written, exemode));
      EXPECT_EQ(Hex(written), QStringLiteral("20030000") + text);
    }
  }
}

// --- Included files ---

TEST(IncludedFileRecord, ClearedRecordWritesExactBytes) {
  // Pins the defaults of a new record and shows that, when stored is false, no data stream follows
  // the stored flag.
  CDataFile file;
  CStream written;
  ASSERT_TRUE(file.SaveToStream(written, false));
  // Every field takes four bytes here; an empty string is just a zero length Integer.
  EXPECT_EQ(Hex(written), QStringLiteral("20030000"     // 800
                                         "00000000"     // file name
                                         "00000000"     // source path
                                         "00000000"     // exists: false
                                         "00000000"     // size 0
                                         "00000000"     // stored: false
                                         "02000000"     // export to the game's folder
                                         "00000000"     // export folder
                                         "00000000"     // overwrite: false
                                         "01000000"     // free after export
                                         "01000000"));  // remove at game end
}

// In the executable form, stored data comes from memory and unstored data is read from disk at
// save time; with no source chosen, size is 0 and no data follows.
TEST(IncludedFileRecord, ExecutableFormCarriesTheDataFromWhereTheyAre) {
  const QString folder = FreshFolder();
  struct Case {
    const char* name;
    bool chosen;
    bool store;
    QByteArray onDiskAtBuild;  // written over the source after it was chosen
    std::optional<QByteArray> data;
  };
  const Case cases[] = {
      {"stored: taken from memory", true, true, QByteArrayLiteral("changed later"),
       QByteArrayLiteral("chosen")},
      {"not stored: read from disk now", true, false, QByteArrayLiteral("changed later"),
       QByteArrayLiteral("changed later")},
      {"no source chosen: no data", false, false, QByteArray(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first six characters of each case name ("stored", "not st", "no sou") keep the three
    // source files apart in one folder.
    const QString source = folder + QString::fromUtf8(c.name).left(6) + QStringLiteral(".bin");
    // Each source holds "chosen" when ChangeFile reads it.
    WriteWholeFile(source, QByteArrayLiteral("chosen"));
    CDataFile file;
    file.s_filename = QStringLiteral("out.bin");
    if (c.chosen) {
      ASSERT_TRUE(file.ChangeFile(source, c.store));
      // Overwriting after the choice shows which copy a save uses: the memory snapshot when
      // stored, the current disk content otherwise.
      WriteWholeFile(source, c.onDiskAtBuild);
    }
    CStream written;
    ASSERT_TRUE(file.SaveToStream(written, true));
    written.SetPosition(0);
    EXPECT_EQ(written.ReadInteger(), 800);
    EXPECT_EQ(written.ReadString(), QStringLiteral("out.bin"));
    EXPECT_EQ(written.ReadString(), c.chosen ? source : QString());
    EXPECT_EQ(written.ReadBoolean(), c.chosen);
    // Size follows the data actually carried: 6 for "chosen", 13 for "changed later" even though
    // ChangeFile saw 6 bytes, and 0 with no source.
    EXPECT_EQ(written.ReadInteger(), c.data ? c.data->size() : 0);
    // The stored flag reads true in all three cases, while a data stream follows only where the
    // case has data.
    EXPECT_TRUE(written.ReadBoolean());
    if (c.data) {
      EXPECT_EQ(Content(written.ReadStream()), *c.data);
    }
    // Export action 2 is the default; the export folder is then skipped unchecked.
    EXPECT_EQ(written.ReadInteger(), 2);
    written.ReadString();
    // Overwrite, free-after-export and remove-at-end, each a four-byte boolean as in the cleared
    // layout.
    written.Skip(3 * 4);
    EXPECT_EQ(written.Remaining(), 0u);
  }
}

// An unstored record whose source vanished after the choice cannot be saved for a game; one
// message names the path and nothing is written.
TEST(IncludedFileRecord, MissingSourceStopsTheExecutable) {
  const QString source = FreshFolder() + QStringLiteral("music.ogg");
  WriteWholeFile(source, QByteArrayLiteral("ogg"));
  CDataFile file;
  ASSERT_TRUE(file.ChangeFile(source, false));
  QFile::remove(source);

  // RecordingUi collects messages for checking; ScopedUi makes it the active UI for this scope.
  platform::RecordingUi ui;
  platform::ScopedUi scoped(ui);
  CStream written;
  EXPECT_FALSE(file.SaveToStream(written, true));
  EXPECT_EQ(ui.Messages(), QStringList{QStringLiteral("Cannot locate include file: ") + source});
  // Size 0 shows a failed save leaves no partial record in the stream.
  EXPECT_EQ(written.Size(), 0u);
  // The project form needs only the path.
  EXPECT_TRUE(file.SaveToStream(written, false));
}

TEST(IncludedFileRecord, ReadsStoredDataPlainIn800AndCompressedIn620) {
  const CDataFile expected = StoredDataFile();
  CStream current;
  CDataFile(expected).SaveToStream(current, false);
  current.SetPosition(0);
  // The 800 bytes come from saving the expected record; the 620 bytes are built by hand with the
  // data compressed.
  const std::pair<const char*, CStream> cases[] = {{"800", current}, {"620", StoredDataFile620()}};
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    CStream stream = bytes;
    CDataFile file;
    ASSERT_TRUE(file.LoadFromStream(stream));
    ExpectSameDataFile(file, expected);
    // Nothing left over means the reader consumed the whole record, including the compressed data
    // in 620.
    EXPECT_EQ(stream.Remaining(), 0u);
  }
}

// Assign copies the data only when the source both exists and is stored; otherwise the target's
// old bytes are dropped, while the flags and export folder are copied regardless.
TEST(IncludedFileRecord, AssignCopiesDataOnlyFromAStoredSource) {
  const std::tuple<bool, bool, bool> cases[] = {
      // exists, stored, data copied
      {true, true, true},
      {true, false, false},
      {false, true, false},
  };
  for (const auto& [exists, store, copied] : cases) {
    SCOPED_TRACE(testing::Message() << "exists " << exists << ", stored " << store);
    CDataFile source = StoredDataFile();
    source.s_exists = exists;
    source.s_store = store;
    CDataFile target = StoredDataFile();
    target.s_data = Written([](CStream& s) { s.WriteBytes("old", 3); });
    target.Assign(source);
    // In the other two cases the target ends with no data, not its earlier "old".
    EXPECT_EQ(Content(target.s_data), copied ? QByteArrayLiteral("abc") : QByteArray());
    EXPECT_EQ(target.s_exists, exists);
    EXPECT_EQ(target.s_store, store);
    EXPECT_EQ(target.s_exportdir, QStringLiteral("data"));
  }
}

// ChangeFile accepts only an existing file; a missing path or a folder is refused and leaves the
// record untouched. When accepted, the size is always taken (5 here), but the data only when
// stored.
TEST(IncludedFileRecord, ChangeFileTakesDataOrSizeAndRefusesAMissingFile) {
  const QString folder = FreshFolder();
  const QString present = folder + QStringLiteral("sprite.png");
  WriteWholeFile(present, QByteArrayLiteral("12345"));
  struct Case {
    const char* name;
    QString path;
    bool store;
    bool accepted;
    QByteArray data;
  };
  const Case cases[] = {
      {"stored", present, true, true, QByteArrayLiteral("12345")},
      {"not stored", present, false, true, QByteArray()},
      {"missing file", folder + QStringLiteral("gone.png"), true, false, QByteArray()},
      {"a folder", folder, false, false, QByteArray()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDataFile file;
    file.s_origname = QStringLiteral("before");
    EXPECT_EQ(file.ChangeFile(c.path, c.store), c.accepted);
    EXPECT_EQ(file.s_origname, c.accepted ? c.path : QStringLiteral("before"));
    EXPECT_EQ(file.s_exists, c.accepted);
    EXPECT_EQ(file.s_store, c.accepted && c.store);
    EXPECT_EQ(file.s_size, c.accepted ? 5 : 0);
    EXPECT_EQ(Content(file.s_data), c.data);
  }
}

// In this list an added record is stamped with the clock without marking the list changed, whereas
// Delete, Touch and SetChanged do. Deleting compacts the list, so later indices move down.
TEST(IncludedFiles, CompactListWithNamesAndTimes) {
  FixedClock clock;
  CIncludedFiles files;
  for (const char* name : {"a.txt", "b.txt", "a.txt"}) {
    files.Get(files.Add())->s_filename = QString::fromUtf8(name);
  }
  EXPECT_EQ(files.TimeOf(0), FixedClock::Now());
  EXPECT_FALSE(files.Changed());
  // With "a.txt" at 0 and 2, the lowest index wins.
  EXPECT_EQ(files.Find(QStringLiteral("a.txt")), 0);
  EXPECT_EQ(files.Find(QStringLiteral("c.txt")), -1);

  EXPECT_TRUE(files.Delete(0));
  EXPECT_TRUE(files.Changed());
  // After compaction only indices 0 and 1 remain, so index 2 fails.
  EXPECT_FALSE(files.Delete(2));
  EXPECT_EQ(files.Count(), 2);
  EXPECT_EQ(files.NameOf(0), QStringLiteral("b.txt"));
  // The second "a.txt" moved from 2 to 1.
  EXPECT_EQ(files.Find(QStringLiteral("a.txt")), 1);
  // Out-of-range indices read as "<undefined>" and give a null record.
  EXPECT_EQ(files.NameOf(2), QStringLiteral("<undefined>"));
  EXPECT_EQ(files.Get(-1), nullptr);

  files.SetChanged(false);
  // Touch overwrites this time with the clock, so 100.0 is discarded; Touch also sets Changed.
  files.SetTime(1, 100.0);
  files.Touch(1);
  EXPECT_EQ(files.TimeOf(1), FixedClock::Now());
  EXPECT_TRUE(files.Changed());
}

// The project section holds every record and its time; reading clears Changed, and writing the
// result again gives identical bytes. The executable section holds the version, the count and each
// record in its executable form, wrapped as a stream, with no times.
TEST(IncludedFiles, SectionRoundTripAndExecutableForm) {
  CIncludedFiles files;
  files.Append(std::make_unique<CDataFile>(StoredDataFile()));
  files.Add();
  files.SetTime(0, 45000.5);
  files.SetTime(1, 45001.5);
  files.SetChanged(true);

  CStream project;
  ASSERT_TRUE(files.WriteSection(project, false));
  project.SetPosition(0);
  CIncludedFiles read;
  // Starting as changed shows that ReadSection resets the flag.
  read.SetChanged(true);
  ASSERT_TRUE(read.ReadSection(project));
  EXPECT_EQ(project.Remaining(), 0u);
  EXPECT_FALSE(read.Changed());
  ASSERT_EQ(read.Count(), 2);
  ExpectSameDataFile(*read.Get(0), StoredDataFile());
  // A record made by plain Add reads back equal to a new CDataFile.
  ExpectSameDataFile(*read.Get(1), CDataFile());
  EXPECT_EQ(read.TimeOf(0), 45000.5);
  EXPECT_EQ(read.TimeOf(1), 45001.5);
  CStream again;
  read.WriteSection(again, false);
  // Identical bytes on rewrite show nothing was lost or reordered.
  EXPECT_EQ(Hex(again), Hex(project));

  // A game gets no times, and each record is in its executable form.
  CStream exe;
  ASSERT_TRUE(files.WriteSection(exe, true));
  exe.SetPosition(0);
  EXPECT_EQ(exe.ReadInteger(), 800);
  ASSERT_EQ(exe.ReadInteger(), 2);
  for (int i = 0; i < 2; ++i) {
    // Each record in the executable section is its own stream, read with ReadStreamC.
    CStream body = exe.ReadStreamC();
    CStream expected;
    files.Get(i)->SaveToStream(expected, true);
    EXPECT_EQ(Hex(body), Hex(expected));
  }
  EXPECT_EQ(exe.Remaining(), 0u);
}

// A 620 section lists the records inline after the count, with no times; each record read is
// stamped with the clock.
TEST(IncludedFiles, Section620HoldsRecordsInlineWithoutTimes) {
  FixedClock clock;
  CStream section = Written([](CStream& s) {
    s.WriteInteger(620);
    s.WriteInteger(1);
    const CStream record = StoredDataFile620();
    // The record bytes are copied raw, not wrapped as a stream.
    s.WriteBytes(record.Data(), record.Size());
  });
  CIncludedFiles files;
  ASSERT_TRUE(files.ReadSection(section));
  ASSERT_EQ(files.Count(), 1);
  ExpectSameDataFile(*files.Get(0), StoredDataFile());
  EXPECT_EQ(files.TimeOf(0), FixedClock::Now());
}

// --- Triggers ---

TEST(TriggerList, DeletedSlotKeepsIndicesAndTheNextTriggerContinues) {
  // Indices come out consecutively from 0.
  CTriggerList list;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list.Add(), i);
  }
  ASSERT_TRUE(list.Delete(1));
  // Deleting an already empty slot reports false.
  EXPECT_FALSE(list.Delete(1));
  EXPECT_EQ(list.Count(), 3);
  EXPECT_TRUE(list.Exists(0));
  EXPECT_FALSE(list.Exists(1));
  EXPECT_TRUE(list.Exists(2));
  EXPECT_EQ(list.NameOf(1), QStringLiteral("<Deleted>"));
  // An index past the end also reads as "<Deleted>".
  EXPECT_EQ(list.NameOf(7), QStringLiteral("<Deleted>"));

  // The next trigger takes index 3 and does not reuse the empty slot 1; its default name is
  // "Trigger" plus its index.
  EXPECT_EQ(list.Add(), 3);
  EXPECT_EQ(list.NameOf(3), QStringLiteral("Trigger3"));
  // The default moment is kMiddleOfStep, which the next line pins to 0.
  EXPECT_EQ(list.Get(3)->i_moment, CTrigger::kMiddleOfStep);
  EXPECT_EQ(list.Get(3)->i_moment, 0);
}

// Each edit must both mark the list changed and restamp its time with the clock.
TEST(TriggerList, AddAndDeleteMarkTheSectionChanged) {
  FixedClock clock;
  CTriggerList list;
  // The edits run in order on one list, so the delete finds the trigger the add just made at index
  // 0.
  const std::pair<const char*, std::function<void()>> edits[] = {
      {"add", [&] { list.Add(); }},
      {"delete", [&] { list.Delete(0); }},
      {"mark", [&] { list.MarkChanged(); }},
  };
  for (const auto& [name, edit] : edits) {
    SCOPED_TRACE(name);
    // Resetting before each edit means the checks see that edit's effect alone.
    list.SetChanged(false);
    list.SetTime(1.0);
    edit();
    EXPECT_TRUE(list.Changed());
    EXPECT_EQ(list.Time(), FixedClock::Now());
  }
}

// Find matches names and FindByConstName matches constant names; both are exact and
// case-sensitive, return the lowest existing index, and never match empty text.
TEST(TriggerList, FindsExactTextAtTheLowestExistingIndex) {
  CTriggerList list;
  const CTrigger triggers[] = {MakeTrigger("gone", "", "ev_gone", 0), MakeTrigger("", "", "", 0),
                               MakeTrigger("open", "", "ev_open", 0),
                               MakeTrigger("open", "", "ev_open", 0),
                               MakeTrigger("gone", "", "ev_gone", 0)};
  for (const CTrigger& trigger : triggers) {
    list.Get(list.Add())->Assign(trigger);
  }
  // With slot 0 deleted, "gone" and "ev_gone" resolve to the duplicate at 4.
  list.Delete(0);
  const std::tuple<const char*, int, int> cases[] = {
      // text, by name, by constant name
      {"open", 2, -1},    {"ev_open", -1, 2},
      {"gone", 4, -1},  // the deleted slot 0 no longer counts
      {"ev_gone", -1, 4}, {"Open", -1, -1},
      {"", -1, -1},  // even though trigger 1 has empty texts
  };
  for (const auto& [text, byName, byConstName] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(list.Find(QString::fromUtf8(text)), byName);
    EXPECT_EQ(list.FindByConstName(QString::fromUtf8(text)), byConstName);
  }
}

// Copying takes every slot, including the empty one, and the time; later changes to the original
// leave the snapshot as it was.
TEST(TriggerList, CopyIsADeepSnapshotWithItsEmptySlots) {
  CTriggerList list = TriggersWithGap();
  list.SetChanged(true);
  const CTriggerList snapshot = list;
  list.Get(0)->i_name = QStringLiteral("renamed");
  list.Delete(2);
  list.Add();
  list.SetTime(1.0);

  list = snapshot;
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.NameOf(0), QStringLiteral("jump"));
  EXPECT_FALSE(list.Exists(1));
  EXPECT_EQ(list.NameOf(2), QStringLiteral("fall"));
  EXPECT_EQ(list.Time(), 45000.25);
  // Different pointers show the triggers were duplicated, not shared between the lists.
  EXPECT_NE(list.Get(0), snapshot.Get(0));
}

// Clear also drops empty slots, so numbering starts again at 0.
TEST(TriggerList, ClearEmptiesTheListCompletely) {
  CTriggerList list = TriggersWithGap();
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Add(), 0);
}

TEST(TriggerList, SectionRoundTripAndExecutableForm) {
  const CTriggerList list = TriggersWithGap();
  CStream project;
  list.WriteSection(project, false);
  project.SetPosition(0);

  CTriggerList read;
  // The pre-existing trigger is gone after reading (Count is 3), so ReadSection replaces the
  // contents rather than appending.
  read.Add();
  read.SetChanged(true);
  ASSERT_TRUE(read.ReadSection(project));
  EXPECT_EQ(project.Remaining(), 0u);
  EXPECT_FALSE(read.Changed());
  // The section's own time replaces the clock stamp the earlier Add made.
  EXPECT_EQ(read.Time(), 45000.25);
  ASSERT_EQ(read.Count(), 3);
  ExpectSameTrigger(*read.Get(0), *list.Get(0));
  EXPECT_FALSE(read.Exists(1));
  ExpectSameTrigger(*read.Get(2), *list.Get(2));
  CStream again;
  read.WriteSection(again, false);
  EXPECT_EQ(Hex(again), Hex(project));

  // A game gets the same slots without the section's time.
  CStream exe;
  list.WriteSection(exe, true);
  // Two hex characters per byte make 16 characters the eight-byte time that ends the project
  // section; the executable form is otherwise identical.
  EXPECT_EQ(Hex(exe), Hex(project).chopped(16));
}

// A trigger file holds version 800 and then only the existing triggers, here 2 of 3 slots, so
// reloading renumbers them 0 and 1.
TEST(TriggerFile, RoundTripAfterDeletionHasNoEmptySlots) {
  const QString fileName = FreshFolder() + QStringLiteral("set.vztrg");
  const CTriggerList list = TriggersWithGap();
  ASSERT_TRUE(list.SaveTriggerFile(fileName));

  CStream file;
  ASSERT_TRUE(file.LoadFromFile(fileName));
  EXPECT_EQ(file.ReadInteger(), 800);
  EXPECT_EQ(file.ReadInteger(), 2);

  CTriggerList loaded;
  ASSERT_TRUE(loaded.LoadTriggerFile(fileName));
  ASSERT_EQ(loaded.Count(), 2);
  ExpectSameTrigger(*loaded.Get(0), *list.Get(0));
  ExpectSameTrigger(*loaded.Get(1), *list.Get(2));
}

// Loading appends: the file's two triggers land at 3 and 4 after the three existing slots, the
// empty slot 1 stays, and the list is marked changed.
TEST(TriggerFile, LoadingAppendsAfterTheExistingTriggers) {
  const QString fileName = FreshFolder() + QStringLiteral("two.vztrg");
  ASSERT_TRUE(TriggersWithGap().SaveTriggerFile(fileName));
  CTriggerList list = TriggersWithGap();
  list.SetChanged(false);

  ASSERT_TRUE(list.LoadTriggerFile(fileName));
  ASSERT_EQ(list.Count(), 5);
  EXPECT_FALSE(list.Exists(1));
  EXPECT_EQ(list.NameOf(3), QStringLiteral("jump"));
  EXPECT_EQ(list.NameOf(4), QStringLiteral("fall"));
  EXPECT_EQ(list.Get(4)->i_constname, QStringLiteral("ev_fall"));
  EXPECT_TRUE(list.Changed());
}

TEST(TriggerFile, AnotherVersionIsRefusedWithTheMessage) {
  const QString fileName = FreshFolder() + QStringLiteral("old.vztrg");
  // A header with version 700 and a count of 0.
  WriteWholeFile(fileName, Content(Written([](CStream& s) {
                   s.WriteInteger(700);
                   s.WriteInteger(0);
                 })));
  platform::RecordingUi ui;
  platform::ScopedUi scoped(ui);
  CTriggerList list;
  list.Add();
  EXPECT_FALSE(list.LoadTriggerFile(fileName));
  EXPECT_EQ(ui.Messages(),
            QStringList{QStringLiteral("File is not created with the correct version of Vorzel.")});
  // The refused file leaves the one existing trigger alone.
  EXPECT_EQ(list.Count(), 1);
}

// Every truncated copy and a missing file are refused without a message, without appending
// anything, and without marking the list changed.
TEST(TriggerFile, DamagedOrMissingFileAppendsNothing) {
  const QString folder = FreshFolder();
  const QString whole = folder + QStringLiteral("whole.vztrg");
  ASSERT_TRUE(TriggersWithGap().SaveTriggerFile(whole));
  const QByteArray bytes = ReadWholeFile(whole);

  platform::RecordingUi ui;
  platform::ScopedUi scoped(ui);
  CTriggerList list;
  list.Add();
  list.SetChanged(false);
  const QString cut = folder + QStringLiteral("cut.vztrg");
  // Lengths 0 to one short of the whole file cover every cut point, including an empty file.
  for (qsizetype length = 0; length < bytes.size(); ++length) {
    SCOPED_TRACE(length);
    WriteWholeFile(cut, bytes.left(length));
    EXPECT_FALSE(list.LoadTriggerFile(cut));
  }
  EXPECT_FALSE(list.LoadTriggerFile(folder + QStringLiteral("missing.vztrg")));
  EXPECT_EQ(list.Count(), 1);
  EXPECT_FALSE(list.Changed());
  EXPECT_TRUE(ui.Messages().isEmpty());
}

// --- Constants ---

TEST(Constants, SectionRoundTripAndExecutableForm) {
  CConstants constants;
  // The repeated name stays a separate entry, as Name(2) shows, and the accented text checks that
  // strings round-trip.
  constants.ReplaceAll({{QStringLiteral("MAX_LIVES"), QStringLiteral("3")},
                        {QStringLiteral("title"), QStringLiteral("\"Caf\u00e9\"")},
                        {QStringLiteral("MAX_LIVES"), QStringLiteral("5 + 1")}});
  constants.SetTime(45002.75);
  CStream project;
  constants.WriteSection(project, false);
  project.SetPosition(0);

  CConstants read;
  read.Append(QStringLiteral("stale"), QStringLiteral("1"));
  read.SetChanged(true);
  ASSERT_TRUE(read.ReadSection(project));
  EXPECT_EQ(project.Remaining(), 0u);
  EXPECT_EQ(read.All(), constants.All());
  EXPECT_EQ(read.Time(), 45002.75);
  EXPECT_FALSE(read.Changed());
  EXPECT_EQ(read.Name(2), QStringLiteral("MAX_LIVES"));
  EXPECT_EQ(read.Value(2), QStringLiteral("5 + 1"));
  // Index 3 is past the three entries and gives an empty value.
  EXPECT_EQ(read.Value(3), QString());

  CStream exe;
  constants.WriteSection(exe, true);
  // As with triggers, the executable form lacks only the trailing eight-byte time.
  EXPECT_EQ(Hex(exe), Hex(project).chopped(16));
}

// --- Game information ---

TEST(GameInformation, OlderVersionsReadWhatTheyHoldAndKeepNewProjectValues) {
  FixedClock clock;
  const QByteArray rtf = QByteArrayLiteral("{\\rtf1 old}");
  const CGameInformation fresh;
  const CGameInformation some = SomeGameInformation();
  for (const std::int32_t version : {430, 600}) {
    SCOPED_TRACE(version);
    CStream section = Written([&](CStream& s) {
      s.WriteInteger(version);
      s.WriteInteger(some.backgroundColor.ToInt32());
      s.WriteBoolean(false);
      if (version == 600) {
        s.WriteString(some.caption);
        for (const std::int32_t v : {some.left, some.top, some.width, some.height}) {
          s.WriteInteger(v);
        }
        for (const bool b : {some.showBorder, some.sizeable, some.stayOnTop, some.pauseGame}) {
          s.WriteBoolean(b);
        }
      }
      // The RTF comes last in both versions, as a plain stream.
      s.WriteStream(Bytes(rtf));
    });
    // The record whose window fields the read values should match: the written ones for 600, a new
    // record's for 430.
    const CGameInformation& options = version == 600 ? some : fresh;
    CGameInformation info;
    info.SetChanged(true);
    ASSERT_TRUE(info.ReadSection(section));
    EXPECT_EQ(section.Remaining(), 0u);
    EXPECT_EQ(info.backgroundColor, some.backgroundColor);
    EXPECT_FALSE(info.inGameWindow);
    EXPECT_EQ(info.rtf, rtf);
    EXPECT_EQ(info.caption, options.caption);
    EXPECT_EQ(info.left, options.left);
    EXPECT_EQ(info.top, options.top);
    EXPECT_EQ(info.width, options.width);
    EXPECT_EQ(info.height, options.height);
    EXPECT_EQ(info.showBorder, options.showBorder);
    EXPECT_EQ(info.sizeable, options.sizeable);
    EXPECT_EQ(info.stayOnTop, options.stayOnTop);
    EXPECT_EQ(info.pauseGame, options.pauseGame);
    EXPECT_EQ(info.Time(), FixedClock::Now());
    EXPECT_FALSE(info.Changed());
  }
}

TEST(GameInformation, SectionRoundTrip) {
  const CGameInformation info = SomeGameInformation();
  CStream project;
  info.WriteSection(project, false);
  project.SetPosition(0);

  CGameInformation read;
  read.SetChanged(true);
  ASSERT_TRUE(read.ReadSection(project));
  EXPECT_EQ(project.Remaining(), 0u);
  EXPECT_FALSE(read.Changed());
  // The stored time is read back rather than replaced by a clock stamp.
  EXPECT_EQ(read.Time(), 45123.5);
  EXPECT_EQ(read.rtf, info.rtf);
  EXPECT_EQ(read.caption, QStringLiteral("Help"));
  EXPECT_TRUE(read.stayOnTop);
  CStream again;
  read.WriteSection(again, false);
  EXPECT_EQ(Hex(again), Hex(project));
}

// The executable form is version 800 and then the whole body as one stream, with no time; the body
// shows what a new record holds.
TEST(GameInformation, ExecutableFormOfANewProjectLeavesOutTheTime) {
  CGameInformation info;
  info.rtf = QByteArrayLiteral("{\\rtf1 new}");
  CStream exe;
  info.WriteSection(exe, true);
  exe.SetPosition(0);
  EXPECT_EQ(exe.ReadInteger(), 800);
  CStream body = exe.ReadStreamC();
  EXPECT_EQ(exe.Remaining(), 0u);
  EXPECT_EQ(body.ReadInteger(), -16777192);
  EXPECT_TRUE(body.ReadBoolean());
  EXPECT_EQ(body.ReadString(), QStringLiteral("Game Information"));
  // Left, top, width and height, in the order the 600 layout writes them.
  for (const std::int32_t expected : {-1, -1, 600, 400}) {
    EXPECT_EQ(body.ReadInteger(), expected);
  }
  // Show border, sizeable, stay on top and pause game, in the same order as the 600 layout.
  for (const bool expected : {true, true, false, true}) {
    EXPECT_EQ(body.ReadBoolean(), expected);
  }
  EXPECT_EQ(Content(body.ReadStream()), info.rtf);
  EXPECT_EQ(body.Remaining(), 0u);
}

// --- Every reader against bad input ---

struct ReaderCase {
  const char* name;
  Reader read;
  CStream bytes;
};

// Each reader uses a fresh object, so no state carries from one case to the next.
Reader TriggerSection() {
  return [](CStream& s) { return CTriggerList().ReadSection(s); };
}
Reader ConstantsSection() {
  return [](CStream& s) { return CConstants().ReadSection(s); };
}
Reader IncludedFilesSection() {
  return [](CStream& s) { return CIncludedFiles().ReadSection(s); };
}
Reader GameInformationSection() {
  return [](CStream& s) { return CGameInformation().ReadSection(s); };
}
Reader ScriptRecord() {
  return [](CStream& s) { return CScript().LoadFromStream(s); };
}
Reader TriggerRecord() {
  return [](CStream& s) { return CTrigger().LoadFromStream(s); };
}
Reader DataFileRecord() {
  return [](CStream& s) { return CDataFile().LoadFromStream(s); };
}

// A version Integer and then enough zero bytes that nothing but the version can fail.
CStream VersionFollowedByZeros(std::int32_t version) {
  // With a known version, zeros read as empty strings, zero counts and false flags, so the rest of
  // the input cannot make such a reader fail.
  return Written([&](CStream& s) {
    s.WriteInteger(version);
    s.SetSize(256);
  });
}

// The versions lie next to accepted ones, and 620 is refused for constants and a trigger record,
// though accepted for included files.
TEST(TextSections, UnknownVersionsAreRefused) {
  const ReaderCase cases[] = {
      {"triggers 810", TriggerSection(), VersionFollowedByZeros(810)},
      {"triggers 700", TriggerSection(), VersionFollowedByZeros(700)},
      {"constants 620", ConstantsSection(), VersionFollowedByZeros(620)},
      {"included files 700", IncludedFilesSection(), VersionFollowedByZeros(700)},
      {"game information 500", GameInformationSection(), VersionFollowedByZeros(500)},
      {"game information 810", GameInformationSection(), VersionFollowedByZeros(810)},
      {"script 500", ScriptRecord(), VersionFollowedByZeros(500)},
      {"trigger 620", TriggerRecord(), VersionFollowedByZeros(620)},
      {"included file 700", DataFileRecord(), VersionFollowedByZeros(700)},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    CStream bytes = c.bytes;
    // Called directly rather than through Refuses, so a refusal must be a false return; a
    // StreamError would escape and fail the test.
    EXPECT_FALSE(c.read(bytes));
  }
}

// Huge or negative counts must be refused even though the stream holds only 64 bytes, far fewer
// than that many records would need.
TEST(TextSections, ImpossibleCountsFailBeforeAllocating) {
  const auto countOf = [](std::int32_t version, std::int32_t count) {
    return Written([&](CStream& s) {
      s.WriteInteger(version);
      s.WriteInteger(count);
      s.SetSize(64);
    });
  };
  const ReaderCase cases[] = {
      {"triggers huge", TriggerSection(), countOf(800, std::numeric_limits<std::int32_t>::max())},
      {"triggers negative", TriggerSection(), countOf(800, -1)},
      {"constants huge", ConstantsSection(),
       countOf(800, std::numeric_limits<std::int32_t>::max())},
      {"constants negative", ConstantsSection(), countOf(800, -5)},
      {"included files huge", IncludedFilesSection(), countOf(620, 1 << 30)},
      {"included files negative", IncludedFilesSection(), countOf(800, -1)},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    CStream bytes = c.bytes;
    EXPECT_FALSE(c.read(bytes));
  }
}

TEST(TextSections, TruncationAtEveryOffsetNeverSucceeds) {
  // Turns any writer into a finished, rewound section.
  const auto section = [](auto write) { return Written([&](CStream& s) { write(s); }); };
  CIncludedFiles files;
  files.Append(std::make_unique<CDataFile>(StoredDataFile()));
  const CStream filesIn620 = Written([](CStream& s) {
    s.WriteInteger(620);
    s.WriteInteger(1);
    const CStream record = StoredDataFile620();
    s.WriteBytes(record.Data(), record.Size());
  });
  CConstants constants;
  constants.ReplaceAll({{QStringLiteral("A"), QStringLiteral("1")}});
  CScript script;
  script.SetText(QStringLiteral("x = 1;"));
  CTrigger trigger = MakeTrigger("t", "c", "k", 2);
  CDataFile dataFile = StoredDataFile();

  const ReaderCase cases[] = {
      {"triggers", TriggerSection(),
       section([](CStream& s) { TriggersWithGap().WriteSection(s, false); })},
      {"constants", ConstantsSection(),
       section([&](CStream& s) { constants.WriteSection(s, false); })},
      {"included files 800", IncludedFilesSection(),
       section([&](CStream& s) { files.WriteSection(s, false); })},
      {"included files 620", IncludedFilesSection(), filesIn620},
      {"game information 800", GameInformationSection(),
       section([](CStream& s) { SomeGameInformation().WriteSection(s, false); })},
      {"game information 430", GameInformationSection(), section([](CStream& s) {
         s.WriteInteger(430);
         s.WriteInteger(0);
         s.WriteBoolean(true);
         s.WriteStream(Bytes(QByteArrayLiteral("{\\rtf1}")));
       })},
      {"script", ScriptRecord(), section([&](CStream& s) { script.SaveToStream(s, false); })},
      {"trigger", TriggerRecord(), section([&](CStream& s) { trigger.SaveToStream(s, false); })},
      {"included file 800", DataFileRecord(),
       section([&](CStream& s) { dataFile.SaveToStream(s, false); })},
      {"included file 620", DataFileRecord(), StoredDataFile620()},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    CStream whole = c.bytes;
    whole.SetPosition(0);
    // The whole input must read first; otherwise every truncated case would pass without proving
    // anything.
    ASSERT_FALSE(Refuses(c.read, whole)) << "the whole section must read";
    for (std::size_t length = 0; length < whole.Size(); ++length) {
      SCOPED_TRACE(length);
      // Takes the first length bytes of the section; Refuses rewinds its own copy before reading.
      EXPECT_TRUE(Refuses(c.read, CStream(whole.Data(), length)));
    }
  }
}

}  // namespace
}  // namespace model
