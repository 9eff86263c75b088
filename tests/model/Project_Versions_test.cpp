/*
 * Checks that project files of every supported version load into a CProject as expected, save
 * back, and reload unchanged. It also checks that truncated files, files with out-of-range counts
 * or versions, and files with records for kinds that have no record class are all refused. Rich
 * and Small build a Content, ProjectFile turns it into the bytes of version v, and Load writes
 * those bytes to disk and runs LoadProject. Observed then reads the project into a Model, while
 * Expected works out what that version can hold. Both are rendered by Describe as one line per
 * fact, so a mismatch shows as the lines that differ. The clock is fixed in SetUp, so every time
 * the loader stamps equals Now().
 */
#include "model/Project_File.h"

#include "model/Legacy_Writers.h"
#include "model/Project.h"
#include "model/Project_Writer.h"
#include "model/Script_Class.h"
#include "model/Support_Stream.h"
#include "platform/Platform_RecordingUi.h"
#include "platform/Support_DateTime.h"
#include "support/TestFiles.h"

#include <QDateTime>
#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace model {
namespace {

using namespace legacy_writers;
using namespace project_writer;
using testing_support::FreshFolder;
using testing_support::WriteWholeFile;

// The only message a refused load may show, as ExpectRefused requires.
const QString kCorrupted = QStringLiteral("Error Loading: File seems to be corrupted.");
// The fixed clock that SetUp installs; Expected uses it through Now() for every time a file older
// than 800 does not store.
const QDateTime kClock(QDate(2025, 6, 30), QTime(8, 15));

platform::TDateTime Now() {
  return platform::DateTimeFromQDateTime(kClock);
}

// What a project is compared by: the settings as one line a field.
struct Model : Sections {
  // Built by SettingsLines, so settings are compared field by field through the text of Fields()
  // and not as a struct.
  QStringList settings;
};

CTrigger MakeTrigger(const QString& name, const QString& condition, std::int32_t moment,
                     const QString& constname) {
  CTrigger trigger;
  trigger.i_name = name;
  trigger.i_condition = condition;
  trigger.i_moment = moment;
  trigger.i_constname = constname;
  return trigger;
}

CDataFile MakeIncludedFile(const QString& name, const QString& path, std::int32_t size,
                           const QByteArray& stored) {
  CDataFile file;
  file.s_filename = name;
  file.s_origname = path;
  file.s_exists = true;
  file.s_size = size;
  // The data counts as stored only when bytes are given, so an empty `stored` makes a reference
  // with no data.
  file.s_store = !stored.isEmpty();
  file.s_data = CStream(stored.constData(), static_cast<std::size_t>(stored.size()));
  return file;
}

// Something in every section, deleted slots included, and every settings field away from its
// new-project value.
Content Rich() {
  Content c;
  c.gameId = 246813579;
  for (std::size_t i = 0; i < c.guid.size(); ++i) {
    // Gives every guid byte a different value, for example 3, 20, 37; at i = 15 the value 258
    // wraps to 2 in the byte cast.
    c.guid[i] = static_cast<std::uint8_t>(17 * i + 3);
  }
  c.settings = Sample();
  // The empty middle slot stands for a deleted trigger, and the non-ASCII name checks UTF-8
  // strings.
  c.triggers = {MakeTrigger("enemy_near", "instance_number(obj_enemy) > 3", 1, "ev_enemy_near"),
                std::nullopt,
                MakeTrigger(QString::fromUtf8("boss_\xC3\xA4"), "boss.hp < 10", 2, "ev_boss")};
  c.triggersTime = 44100.5;
  c.constants = {{"MAX_LIVES", "3"}, {"TITLE", QString::fromUtf8("\"Vorzel \xC3\xA4\"")}};
  c.constantsTime = 44200.75;
  // Only scripts get filled slots, because a filled slot of another kind is written as a script
  // record, which the loader refuses. Backgrounds have no slots at all, so a zero count is
  // written.
  c.lists = {{kKindSounds, {std::nullopt, std::nullopt}},
             {kKindSprites, {std::nullopt}},
             {kKindBackgrounds, {}},
             {kKindPaths, {std::nullopt}},
             {kKindScripts,
              {Slot{"scr_main", 44300.5, "x = 1;\r\ny = 2;"}, std::nullopt,
               Slot{QString::fromUtf8("scr_helper_\xC3\xA4"), 44301.25, "return argument0 * 2;"}}},
             {kKindFonts, {std::nullopt}},
             {kKindTimeLines, {std::nullopt}},
             {kKindObjects, {std::nullopt, std::nullopt, std::nullopt}},
             {kKindRooms, {std::nullopt}}};
  // These are written only for versions before 540, in the fonts' place. The second file's empty
  // data is written as a false flag with no data.
  c.dataFiles = {DataFile{"intro", "intro.mid", "MThd and some music"}, std::nullopt,
                 DataFile{"readme", "readme.txt", {}}};
  c.lastInstanceId = 100042;
  c.lastTileId = 10000077;
  // The export options differ from the defaults, so a loader that ignored them would be caught.
  IncludedFile stored{MakeIncludedFile("level1.txt", "C:\\data\\level1.txt", 11, "first level"),
                      44400.5};
  stored.file.s_exportaction = 3;
  stored.file.s_exportdir = "levels";
  stored.file.s_overwrite = true;
  stored.file.s_freedata = false;
  stored.file.s_removeend = false;
  c.includedFiles = {stored,
                     {MakeIncludedFile("music.ogg", "C:\\data\\music.ogg", 123456, {}), 44401.5}};
  // Only "Effects" passes Installed, so "Gone" makes the loader report a missing package for
  // versions from 620.
  c.extensions = {"Effects", "Gone"};
  CGameInformation& info = c.gameInfo;
  info.rtf = "{\\rtf1\\ansi Welcome to the game.\\par}";
  info.backgroundColor = platform::TColor::FromInt32(0x00FFEECC);
  info.inGameWindow = false;
  info.caption = "About the game";
  info.left = 10;
  info.top = 20;
  info.width = 640;
  info.height = 480;
  info.showBorder = false;
  info.sizeable = false;
  info.stayOnTop = true;
  info.pauseGame = false;
  info.SetTime(44500.5);
  c.libraryCodes = {"var lib_ready;", "lib_ready = true;"};
  // The entries follow kTreeOrder, and the script leaves point at slots 0 and 2, skipping the
  // deleted slot 1.
  c.tree = {
      Entry(CResource::kTopLevel, kKindSprites, "Sprites", {Group(kKindSprites, "backdrops")}),
      Entry(CResource::kTopLevel, kKindSounds, "Sound Effects"),
      Entry(CResource::kTopLevel, kKindBackgrounds, "Backgrounds"),
      Entry(CResource::kTopLevel, kKindPaths, "Paths"),
      Entry(CResource::kTopLevel, kKindScripts, "Scripts",
            {Group(kKindScripts, "utilities",
                   {Leaf(kKindScripts, 2, QString::fromUtf8("scr_helper_\xC3\xA4"))}),
             Leaf(kKindScripts, 0, "scr_main")}),
      Entry(CResource::kTopLevel, kKindFonts, "Fonts", {Group(kKindFonts, "titles")}),
      Entry(CResource::kTopLevel, kKindTimeLines, "Time Lines"),
      Entry(CResource::kTopLevel, kKindObjects, "Objects",
            {Group(kKindObjects, "enemies", {Group(kKindObjects, "flying")})}),
      Entry(CResource::kTopLevel, kKindRooms, "Rooms", {Group(kKindRooms, "levels")}),
      Entry(CResource::kLeaf, kKindGameInfo, "Game Information"),
      // Whatever was stored, this entry is given its caption.
      Entry(CResource::kLeaf, kKindSettings, "Game Options"),
      Entry(CResource::kLeaf, kKindExtensions, "Extensions"),
  };
  // Written in place of the fonts' entry when the tree version is below 540.
  c.dataFilesTree = Entry(CResource::kTopLevel, 5, "Data Files", {Leaf(5, 0, "intro")});
  // The fillers and key are written only for versions 701 to 799, which are scrambled with the
  // key.
  c.fillersBefore = 123;
  c.fillersAfter = 101;
  c.key = 20250630;
  return c;
}

// One of everything that has a count or a record, small enough to be cut at every byte.
Content Small() {
  // Starts from Rich so the game id, guid, times and top-level captions are kept, then cuts the
  // rest down to one item each to keep the file short for byte-by-byte truncation.
  Content c = Rich();
  c.settings = CGameSettings();
  c.settings.gameicon = "ico";
  c.settings.author = "A";
  c.triggers = {MakeTrigger("t", "c", 0, "k")};
  c.constants = {{"N", "1"}};
  // Clears the slots but keeps every kind as a key, because Describe looks each kind up with no
  // check.
  for (auto& [kind, entries] : c.lists) {
    entries.clear();
  }
  c.lists[kKindScripts] = {Slot{"s", 1.5, "x"}};
  c.lists[kKindRooms] = {std::nullopt};
  c.dataFiles = {DataFile{"d", "d.txt", "data"}};
  c.includedFiles = {{MakeIncludedFile("f", "f", 1, "F"), 2.5}};
  c.extensions = {"Effects"};
  c.gameInfo.caption = "i";
  c.gameInfo.rtf = "r";
  c.libraryCodes = {"l"};
  for (Node& entry : c.tree) {
    entry.children.clear();
  }
  // The tree vector is indexed by the kind's position in kTreeOrder.
  c.tree[TreePosition(kKindScripts)].children = {
      Group(kKindScripts, "g", {Leaf(kKindScripts, 0, "s")})};
  c.fillersBefore = 1;
  c.fillersAfter = 2;
  return c;
}

// --- What a version keeps of the content, and what a project holds ---

QStringList SettingsLines(const CGameSettings& g, int layout) {
  // Any field newer than `layout` is printed with its new-project value, since a file of that
  // layout cannot hold it. With layout 600, a field whose `since` is 700 shows the default.
  const CGameSettings defaults;
  QStringList lines;
  for (const Field& field : Fields()) {
    lines << QStringLiteral("settings %1 = %2")
                 .arg(QString::fromLatin1(field.name),
                      field.text(layout >= field.since ? g : defaults));
  }
  return lines;
}

bool Installed(const QString& name) {
  return name == QStringLiteral("Effects");
}

// Builds the model that a project loaded from a file of version `v` should match, starting from
// everything in `c` and taking away what that version does not keep.
Model Expected(const Content& c, std::int32_t v) {
  Model m;
  // Copies only the Sections part of the Content.
  static_cast<Sections&>(m) = c;
  m.settings = SettingsLines(c.settings, SettingsLayout(v));
  const platform::TDateTime now = Now();
  // Files before 800 hold no triggers and no times, so every time becomes the time of loading.
  if (v < 800) {
    // Times the file does not hold are those of loading.
    m.triggers.clear();
    m.triggersTime = now;
    m.constantsTime = now;
    for (auto& [kind, entries] : m.lists) {
      for (std::optional<Slot>& slot : entries) {
        if (slot) {
          slot->time = now;
        }
      }
    }
    for (IncludedFile& included : m.includedFiles) {
      included.time = now;
    }
    m.gameInfo.SetTime(now);
  }
  // Constants are kept only from 530 on.
  if (v < 530) {
    m.constants.clear();
  }
  if (v < 540) {
    m.lists[kKindFonts].clear();
  }
  // Before 541 there are no included files at all. From 541 to 619 only the paths listed in the
  // legacy settings survive, rebuilt with the export options of a default LegacyExtras.
  if (v < 541) {
    m.includedFiles.clear();
  } else if (v < 620) {
    // Paths alone, none of which exists here: references with the settings' export options.
    const LegacyExtras written;
    for (IncludedFile& included : m.includedFiles) {
      CDataFile referenced;
      referenced.s_filename = included.file.s_filename;
      referenced.s_origname = included.file.s_origname;
      referenced.s_exists = true;
      // Only an export mode of 1 sets an export action; any other mode leaves the default.
      if (written.exportMode == 1) {
        referenced.s_exportaction = 1;
      }
      referenced.s_overwrite = written.overwrite;
      referenced.s_removeend = written.removeEnd;
      included.file = referenced;
    }
  }
  // Extensions are kept only from 620 on, and their order is preserved.
  m.extensions.clear();
  if (v >= 620) {
    std::ranges::copy(c.extensions, std::back_inserter(m.extensions));
  }
  // Before 600 only the colour, the in-window flag and the RTF text are stored, so every other
  // game-information field keeps its new-project value.
  if (v < 600) {
    CGameInformation info;
    info.backgroundColor = c.gameInfo.backgroundColor;
    info.inGameWindow = c.gameInfo.inGameWindow;
    info.rtf = c.gameInfo.rtf;
    info.SetTime(now);
    m.gameInfo = info;
  }
  // TreeVersion clamps to the range 500 to 700, so v = 530 gives 530. In that case the data-files
  // entry is replaced by an empty Fonts entry.
  if (TreeVersion(v) < 540) {
    m.tree[TreePosition(kKindFonts)] = Entry(CResource::kTopLevel, kKindFonts, "Fonts");
  }
  // Trees before 700 store no extensions entry, so the loader supplies one with this caption.
  if (TreeVersion(v) < 700) {
    m.tree[TreePosition(kKindExtensions)] =
        Entry(CResource::kLeaf, kKindExtensions, "Extension Packages");
  }
  // The settings entry always gets this caption, whatever caption was stored.
  m.tree[TreePosition(kKindSettings)].text = QStringLiteral("Global Game Settings");
  return m;
}

// Copies the node and its subtree recursively into the plain Node form.
Node Observed(const CTreeNode& node) {
  Node observed{node.res.rtype, node.res.rkind, node.res.index, node.text, {}};
  for (int i = 0; i < node.ChildCount(); ++i) {
    observed.children.push_back(Observed(*node.Child(i)));
  }
  return observed;
}

Model Observed(CProject& p) {
  Model m;
  m.gameId = p.gameId;
  m.guid = p.guid;
  // Uses kCurrentOnly so that every field is printed from the project itself.
  m.settings = SettingsLines(p.settings, kCurrentOnly);
  for (int i = 0; i < p.triggers.Count(); ++i) {
    // A deleted trigger slot becomes an empty optional, matching how Content marks one.
    m.triggers.push_back(p.triggers.Exists(i) ? std::optional(*p.triggers.Get(i)) : std::nullopt);
  }
  m.triggersTime = p.triggers.Time();
  m.constants = p.constants.All();
  m.constantsTime = p.constants.Time();
  for (const ListKind& kind : kLists) {
    const CResourceList* list = p.List(kind.kind);
    Slots& entries = m.lists[kind.kind];
    for (int i = 0; i < list->Count(); ++i) {
      if (!list->Exists(i)) {
        entries.emplace_back();
        continue;
      }
      // Only scripts have text to compare; every other kind shows "?".
      const QString text =
          kind.kind == kKindScripts ? list->GetAs<CScript>(i)->Text() : QStringLiteral("?");
      entries.push_back(Slot{list->NameOf(i), list->TimeOf(i), text});
    }
  }
  m.lastInstanceId = p.lastInstanceId;
  m.lastTileId = p.lastTileId;
  for (int i = 0; i < p.includedFiles.Count(); ++i) {
    m.includedFiles.push_back({*p.includedFiles.Get(i), p.includedFiles.TimeOf(i)});
  }
  m.extensions = p.extensions.names;
  m.gameInfo = p.gameInfo;
  // A kind with no top-level entry shows as a default Node, so the positions still line up with
  // kTreeOrder.
  for (const int kind : kTreeOrder) {
    const CTreeNode* entry = p.tree.TopLevel(kind);
    m.tree.push_back(entry != nullptr ? Observed(*entry) : Node{});
  }
  return m;
}

// Each level of depth adds two spaces of indentation, so nesting shows in the diff.
void Describe(const Node& node, const QString& indent, QStringList& lines) {
  lines << QStringLiteral("tree %1%2 %3 %4 %5")
               .arg(indent)
               .arg(node.rtype)
               .arg(node.rkind)
               .arg(node.index)
               .arg(node.text);
  for (const Node& child : node.children) {
    Describe(child, indent + QStringLiteral("  "), lines);
  }
}

// One line a fact, so that a difference shows as the lines that differ.
std::string Describe(const Model& m) {
  QStringList lines;
  lines << QStringLiteral("game id %1, guid %2")
               .arg(m.gameId)
               .arg(Text(QByteArray(reinterpret_cast<const char*>(m.guid.data()), 16)));
  lines << m.settings;
  for (std::size_t i = 0; i < m.triggers.size(); ++i) {
    const std::optional<CTrigger>& t = m.triggers[i];
    lines << QStringLiteral("trigger %1: %2")
                 .arg(static_cast<qsizetype>(i))
                 .arg(t ? QStringList{Text(t->i_name), Text(t->i_condition), Text(t->i_moment),
                                      Text(t->i_constname)}
                              .join(' ')
                        : QStringLiteral("none"));
  }
  lines << QStringLiteral("triggers time %1").arg(Text(m.triggersTime));
  for (const CConstants::Constant& constant : m.constants) {
    lines << QStringLiteral("constant %1 = %2").arg(Text(constant.name), Text(constant.value));
  }
  lines << QStringLiteral("constants time %1").arg(Text(m.constantsTime));
  for (const ListKind& kind : kLists) {
    // Every kind in kLists must be a key of m.lists; Observed creates all of them, and Rich and
    // Small keep all of them.
    const auto found = m.lists.find(kind.kind);
    const Slots& entries = found->second;
    const QString name = QString::fromLatin1(kind.name);
    lines << QStringLiteral("%1: %2 slots").arg(name).arg(static_cast<qsizetype>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const std::optional<Slot>& slot = entries[i];
      lines << QStringLiteral("%1 %2: %3")
                   .arg(name)
                   .arg(static_cast<qsizetype>(i))
                   .arg(slot ? QStringList{Text(slot->name), Text(slot->time), Text(slot->text)}
                                   .join(' ')
                             : QStringLiteral("none"));
    }
  }
  lines << QStringLiteral("last instance %1, last tile %2").arg(m.lastInstanceId).arg(m.lastTileId);
  for (const IncludedFile& included : m.includedFiles) {
    const CDataFile& f = included.file;
    lines << QStringLiteral("included file ") +
                 QStringList{Text(f.s_filename),     Text(f.s_origname),  Text(f.s_exists),
                             Text(f.s_size),         Text(f.s_store),     Text(Bytes(f.s_data)),
                             Text(f.s_exportaction), Text(f.s_exportdir), Text(f.s_overwrite),
                             Text(f.s_freedata),     Text(f.s_removeend), Text(included.time)}
                     .join(' ');
  }
  lines << QStringLiteral("extensions %1").arg(m.extensions.join(','));
  const CGameInformation& info = m.gameInfo;
  lines << QStringLiteral("game information ") +
               QStringList{Text(info.rtf),          Text(info.backgroundColor),
                           Text(info.inGameWindow), Text(info.caption),
                           Text(info.left),         Text(info.top),
                           Text(info.width),        Text(info.height),
                           Text(info.showBorder),   Text(info.sizeable),
                           Text(info.stayOnTop),    Text(info.pauseGame),
                           Text(info.Time())}
                   .join(' ');
  for (const Node& entry : m.tree) {
    Describe(entry, QString(), lines);
  }
  // Joins with newlines so a failed comparison shows the differing lines.
  return lines.join('\n').toStdString();
}

// --- The tests ---

class ProjectVersions : public ::testing::Test {
 protected:
  // Only "Effects" is reported as installed.
  ProjectVersions() { m_context.isPackageInstalled = Installed; }
  void SetUp() override {
    // Every time stamped while loading or saving then equals kClock; TearDown puts back the
    // default with an empty function.
    platform::SetClock([] { return kClock; });
  }
  void TearDown() override { platform::SetClock({}); }

  // Loads the bytes through the load driver, from a file of their own.
  bool Load(const CStream& file, CProject& project) {
    // Every load overwrites the same file in this test's fresh folder.
    const QString path = m_folder + QStringLiteral("project.vz81");
    WriteWholeFile(path, Bytes(file));
    // Clears the messages so only those of this load are checked.
    m_ui.Clear();
    return LoadProject(path, project, m_context);
  }

  // A failed load shows the corruption message alone and leaves the empty new project.
  void ExpectRefused(const CStream& file) {
    CProject project;
    // Adds a script first, so the test can see that a refused load resets the project instead of
    // leaving it as it was.
    project.scripts.Add();
    EXPECT_FALSE(Load(file, project));
    EXPECT_EQ(m_ui.Messages(), QStringList{kCorrupted});
    CProject fresh;
    Model observed = Observed(project);
    // The game id and guid are taken from `fresh`, so only the other fields must match a new
    // project.
    observed.gameId = fresh.gameId;
    observed.guid = fresh.guid;
    EXPECT_EQ(Describe(observed), Describe(Observed(fresh)));
    EXPECT_EQ(project.fileVersion, kProjectVersion);
    EXPECT_FALSE(project.Changed());
  }

  platform::RecordingUi m_ui;
  platform::ScopedUi m_installed{m_ui};
  ProjectFileContext m_context;
  QString m_folder = FreshFolder();
};

// The file versions covered, including the first and last of each range where the layout changes.
constexpr std::int32_t kVersions[] = {500, 520, 530, 540, 541, 542, 600, 619,
                                      620, 700, 701, 702, 710, 799, 800, 810};

TEST_F(ProjectVersions, EveryVersionLoadsWhatItHoldsAndSavesItBackUnchanged) {
  // When this environment variable is set, each version's bytes are also written there as
  // project-<v>.vz81.
  const QString corpus = qEnvironmentVariable("VORZEL_WRITE_CORPUS");
  const Content content = Rich();
  for (const std::int32_t v : kVersions) {
    SCOPED_TRACE(v);
    const CStream file = ProjectFile(content, v);
    if (!corpus.isEmpty()) {
      ASSERT_TRUE(QDir().mkpath(corpus));
      WriteWholeFile(corpus + QStringLiteral("/project-%1.vz81").arg(v), Bytes(file));
    }
    CProject loaded;
    ASSERT_TRUE(Load(file, loaded)) << m_ui.Messages().join('\n').toStdString();
    // Only files from 620 on hold extensions, and "Gone" is not installed.
    const QStringList missing =
        v >= 620 ? QStringList{QStringLiteral("Cannot find extension package: Gone")}
                 : QStringList{};
    EXPECT_EQ(m_ui.Messages(), missing);
    EXPECT_EQ(loaded.fileVersion, v);
    EXPECT_FALSE(loaded.Changed());
    EXPECT_EQ(Describe(Observed(loaded)), Describe(Expected(content, v)));

    // Saving stamps the settings' last-changed time, in memory as in the file.
    const QString saved = m_folder + QStringLiteral("saved.vz81");
    // Saving writes the current version, so reloading must give back exactly what was loaded.
    ASSERT_TRUE(SaveProject(saved, loaded, m_context, {}));
    EXPECT_EQ(loaded.settings.lastchanged, Now());
    m_ui.Clear();
    CProject reloaded;
    ASSERT_TRUE(LoadProject(saved, reloaded, m_context));
    EXPECT_EQ(m_ui.Messages(), missing) << "a missing package's name is kept in the file";
    EXPECT_EQ(reloaded.fileVersion, kProjectVersion);
    EXPECT_EQ(Describe(Observed(reloaded)), Describe(Observed(loaded)));
  }
}

TEST_F(ProjectVersions, EveryTruncationIsRefused) {
  const Content content = Small();
  for (const std::int32_t v : {530, 710, 810}) {
    const CStream whole = ProjectFile(content, v);
    // Tries every prefix of the file, from no bytes up to one byte short of the whole.
    for (std::size_t cut = 0; cut < whole.Size(); ++cut) {
      SCOPED_TRACE(testing::Message() << v << " cut at " << cut);
      ExpectRefused(CStream(whole.Data(), cut));
      // Stops at the first failure so one fault does not report thousands of cuts.
      if (HasFailure()) {
        return;
      }
    }
  }
}

TEST_F(ProjectVersions, AbsurdCountsAndWrongVersionsAreRefused) {
  const Content content = Small();
  constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
  for (const std::int32_t v : {530, 620, 710, 810}) {
    std::set<std::string> places;
    // Writes the file only to collect the names of every place that can be overridden.
    ProjectFile(content, v, {}, &places);
    for (const std::string& place : places) {
      const bool count = place.ends_with(" count");
      ASSERT_TRUE(count || place.ends_with(" version")) << place;
      const std::vector<std::int32_t> values =
          count ? std::vector<std::int32_t>{-1, kMost, kMost / 4 + 1}
                : std::vector<std::int32_t>{-1, 0, 499, 703};
      for (const std::int32_t value : values) {
        SCOPED_TRACE(testing::Message() << v << ": " << place << " " << value);
        ExpectRefused(ProjectFile(content, v, {{place, value}}));
      }
    }
  }
}

TEST_F(ProjectVersions, RecordsOfKindsWithoutRecordClassAreRefused) {
  for (const ListKind& kind : kLists) {
    if (kind.kind == kKindScripts) {
      continue;
    }
    for (const std::int32_t v : {600, 810}) {
      SCOPED_TRACE(testing::Message() << kind.name << " in " << v);
      Content content = Small();
      // The filled slot has an empty record, so it is written as a script record; the loader must
      // refuse it for any kind other than scripts, in both the uncompressed 600 form and the
      // compressed 810 form.
      content.lists[kind.kind] = {std::nullopt, Slot{"thing", 3.5, "what this kind would hold"}};
      ExpectRefused(ProjectFile(content, v));
    }
  }
}

}  // namespace
}  // namespace model
