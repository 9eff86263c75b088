/*
 * Tests how action libraries are read from their binary format and how CLibraryTable manages them.
 * Versions 500 to 520 are accepted, definitions are clamped to eight argument slots, and truncated
 * or oversized input is rejected. A TableFixture test gets fresh library and extension folders and
 * a recording UI for its messages. Those tests cover sorted start-up loading, the hundred-library
 * limit, replacing only the extension libraries, finding definitions across libraries that share
 * an id, and laying out palette tabs.
 */
#include "behaviour/Action_Library.h"

#include "behaviour/Library_Writer.h"
#include "model/Support_Bmp.h"
#include "model/Support_Stream.h"
#include "platform/Platform_RecordingUi.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace behaviour {
namespace {

using testing_support::FreshFolder;

// Reads from a copy of the bytes, so the caller's stream position is left alone. Both a false
// return and a StreamError count as failure, so truncated input can be checked either way.
std::optional<CActionLibrary> Read(const model::CStream& bytes) {
  model::CStream s(bytes.Bytes());
  CActionLibrary library;
  try {
    if (library.LoadFromStream(s)) {
      return library;
    }
  } catch (const model::StreamError&) {
  }
  return std::nullopt;
}

TEST(ActionLibrary, ReadsEveryFieldOfItsVersions) {
  // 500, 519 and 520 cover the oldest version, the last one without the extra definition Boolean,
  // and the newest.
  for (const std::int32_t version : {500, 519, 520}) {
    SCOPED_TRACE(version);
    Lib lib;
    lib.version = version;
    // Definition 8 is a label, used at the end to check that labels get no picture.
    lib.defs = {Def{.id = 7, .version = version}, Def{.id = 8, .kind = kActionLabel}};
    const std::optional<CActionLibrary> library = Read(WriteLib(lib));
    ASSERT_TRUE(library);
    EXPECT_EQ(library->s_caption, QStringLiteral("move"));
    EXPECT_EQ(library->s_id, 20001);
    EXPECT_EQ(library->s_version, 101);
    EXPECT_EQ(library->s_lastchanged, 45000.5);
    EXPECT_EQ(library->s_initcode, QStringLiteral("init of move"));
    EXPECT_EQ(library->s_maxid, 99);
    ASSERT_EQ(library->Count(), 2);
    const CActionDefinition& move = library->s_actions[0];
    EXPECT_EQ(move.s_id, 7);
    EXPECT_EQ(move.s_shortdesc, QStringLiteral("Hint 7"));
    EXPECT_TRUE(move.s_question);
    EXPECT_FALSE(move.s_applyto);
    // Two argument records fill slots 0 and 1. Slot 2 falls back to the generated name, a default
    // of "0" and the stock menu.
    EXPECT_EQ(move.ArgumentCount(), 2);
    EXPECT_EQ(move.GetArgName(1), QStringLiteral("arg1"));
    EXPECT_EQ(move.GetArgKind(1), kArgMenu);
    EXPECT_EQ(move.GetArgMenu(1), QStringLiteral("a|b"));
    EXPECT_EQ(move.GetArgName(2), QStringLiteral("Argument 3:")) << "slots not in the file";
    EXPECT_EQ(move.GetArgDefault(2), QStringLiteral("0"));
    EXPECT_EQ(move.GetArgMenu(2), QStringLiteral("item 1|item 2"));
    EXPECT_EQ(move.s_exetype, 1);
    EXPECT_EQ(move.s_functionname, QStringLiteral("action_move"));
    // The picture's bottom-left colour is its transparent colour.
    ASSERT_EQ(move.s_image.size(), QSize(24, 24));
    EXPECT_EQ(qAlpha(move.s_image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(move.s_image.pixel(12, 12)), 255);
    EXPECT_TRUE(library->s_actions[1].s_image.isNull()) << "labels have no picture";
  }
}

TEST(ActionLibrary, BadFilesFail) {
  // 499 and 521 sit just outside the accepted range, tried once on the library header and once on
  // a definition.
  for (const std::int32_t version : {499, 521}) {
    EXPECT_FALSE(Read(WriteLib({.version = version}))) << version;
    EXPECT_FALSE(Read(WriteLib({.defs = {Def{.version = version}}}))) << version;
  }
  // Nine argument records exceed the eight slots, and a negative count is rejected too.
  EXPECT_FALSE(Read(WriteLib({.defs = {Def{.argumentRecords = 9}}})));
  EXPECT_FALSE(Read(WriteLib({.defs = {Def{.argumentRecords = -1}}})));

  // The extra Boolean belongs to each record's own version, not the library's.
  EXPECT_TRUE(Read(WriteLib({.version = 520, .defs = {Def{.version = 519}}})));
  EXPECT_TRUE(Read(WriteLib({.version = 500, .defs = {Def{.version = 520}}})));

  const model::CStream whole = WriteLib({.defs = {Def{}, Def{.id = 2}}});
  // Cuts every 13 bytes, starting with an empty stream. Every prefix shorter than the whole file
  // must fail rather than read past its end.
  for (std::size_t cut = 0; cut < whole.Size(); cut += 13) {
    EXPECT_FALSE(Read(model::CStream(whole.Data(), cut))) << "cut at " << cut;
  }
  model::CStream absurd = WriteLib({.defs = {}});
  // With no definitions, the last four bytes hold the definition count. A count of 0x7FFFFFFF with
  // nothing after it must fail.
  absurd.SetPosition(absurd.Size() - 4);
  absurd.WriteInteger(0x7FFFFFFF);
  EXPECT_FALSE(Read(absurd));
}

TEST(ActionLibrary, DefinitionsWithNothingOptionalRead) {
  for (const std::int32_t version : {500, 520}) {
    model::CStream s = WriteLib({.defs = {}});
    // The same count slot is set to 1, and one hand-written definition follows.
    s.SetPosition(s.Size() - 4);
    s.WriteInteger(1);
    // Version, empty name, id, empty picture stream, hidden, advanced, [520: unused], three
    // empty texts, kind, interface, question, apply-to, relative, count, no argument records,
    // execution type and two empty texts.
    std::vector<std::int32_t> fields = {version, 0, 4, 0, 0, 0};
    // Only a version-520 definition carries the extra unused field, matching the per-record
    // version rule checked earlier.
    if (version == 520) {
      fields.push_back(0);
    }
    for (const std::int32_t v : {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0}) {
      fields.push_back(v);
    }
    for (const std::int32_t v : fields) {
      s.WriteInteger(v);
    }
    const std::optional<CActionLibrary> library = Read(s);
    ASSERT_TRUE(library) << version;
    ASSERT_EQ(library->Count(), 1);
    EXPECT_EQ(library->s_actions[0].s_id, 4);
    EXPECT_EQ(library->s_actions[0].s_image.size(), QSize(24, 24)) << "a blank picture";
  }
}

TEST(ActionLibrary, ArgumentCountsAreClampedToTheSlots) {
  // Counts are clamped to 0 through 8, so -3 gives 0 and 1000 gives 8.
  EXPECT_EQ(ArgumentSlots(-3), 0);
  EXPECT_EQ(ArgumentSlots(5), 5);
  EXPECT_EQ(ArgumentSlots(1000), 8);
  CActionDefinition def(12);
  EXPECT_EQ(def.s_name, QStringLiteral("Action 12"));
  def.s_argumentcount = 1000;
  EXPECT_EQ(def.ArgumentCount(), 8);
  // Index 8 is past the last slot, so the name is empty. A negative index still reports the
  // expression kind.
  EXPECT_EQ(def.GetArgName(8), QString());
  EXPECT_EQ(def.GetArgKind(-1), kArgExpression);
}

// Members are built in declaration order. The scoped UI needs ui, and folders needs root, so
// moving these lines would break the fixture.
struct TableFixture : ::testing::Test {
  platform::RecordingUi ui;
  platform::ScopedUi scoped{ui};
  QString root = FreshFolder();
  TLibraryFolders folders{root + QStringLiteral("lib"), root + QStringLiteral("extensions"),
                          root + QStringLiteral("user/lib"),
                          root + QStringLiteral("user/extensions")};
  CLibraryTable table;

  // All four folders exist, so a missing-folder message appears only where a test points a path
  // elsewhere.
  void SetUp() override {
    for (const QString& f :
         {folders.programLib, folders.programExtensions, folders.userLib, folders.userExtensions}) {
      QDir().mkpath(f);
    }
  }
  QStringList Captions() const {
    QStringList captions;
    for (std::int32_t i = 0; i < table.LibraryCount(); ++i) {
      captions.append(table.GetLibrary(i)->s_caption);
    }
    return captions;
  }
};

TEST_F(TableFixture, StartUpLoadsSortedAndReportsBadFiles) {
  SaveLib(folders.programLib + QStringLiteral("/b.lib"), {.caption = QStringLiteral("b")});
  SaveLib(folders.programLib + QStringLiteral("/A.LIB"), {.caption = QStringLiteral("A")});
  SaveLib(folders.userLib + QStringLiteral("/a.lib"), {.caption = QStringLiteral("user a")});
  SaveLib(folders.programLib + QStringLiteral("/c.txt"), {.caption = QStringLiteral("not one")});
  model::CStream junk;
  junk.WriteInteger(700);
  junk.SaveToFile(folders.programLib + QStringLiteral("/broken.lib"));
  junk.SaveToFile(folders.programLib + QStringLiteral("/.hidden.lib"));

  table.LoadActionLibraries(folders);
  // ".../lib/A.LIB" < ".../lib/b.lib" < ".../user/lib/a.lib" without regard to case.
  EXPECT_EQ(Captions(), (QStringList{"A", "b", "user a"}));
  // All three files loaded at start-up count as base libraries.
  EXPECT_EQ(table.BaseLibraryCount(), 3);
  EXPECT_EQ(ui.Messages(), (QStringList{"Error loading action library: .hidden.lib",
                                        "Error loading action library: broken.lib"}));
  // Init codes come out in the same sorted load order as the libraries.
  EXPECT_EQ(table.InitCodes(), (QStringList{"init of A", "init of b", "init of user a"}));
  EXPECT_EQ(table.GetLibrary(3), nullptr);
  EXPECT_EQ(table.GetLibrary(-1), nullptr);
}

TEST_F(TableFixture, NamesEqualButForCaseHaveAFixedOrder) {
  QStringList paths = {"/x/lib/a.lib", "/x/lib/B.lib", "/x/lib/A.lib", "/x/Lib/b.lib"};
  // Names equal apart from case are ordered case-sensitively, so "A" comes before "a" and "/x/Lib"
  // before "/x/lib".
  SortPathsIgnoringCase(paths);
  EXPECT_EQ(paths, (QStringList{"/x/lib/A.lib", "/x/lib/a.lib", "/x/Lib/b.lib", "/x/lib/B.lib"}));
}

TEST_F(TableFixture, MissingFoldersAndEmptyTables) {
  // With all folders empty, the one message is that nothing was found.
  table.LoadActionLibraries(folders);
  EXPECT_EQ(ui.Messages(), (QStringList{"No action libraries have been found."}));

  SaveLib(folders.programLib + QStringLiteral("/a.lib"), {});
  table.LoadActionLibraries(folders);
  ASSERT_EQ(table.LibraryCount(), 1);
  TLibraryFolders gone = folders;
  gone.programLib = root + QStringLiteral("nowhere");
  // A missing program folder is reported, and the table keeps its one library.
  table.LoadActionLibraries(gone);
  EXPECT_EQ(table.LibraryCount(), 1) << "the table stays as it was";
  // Reloading extensions also reports the missing program library folder. The second reload, with
  // only the extension folder gone, reports that folder instead.
  table.ReloadExtensionLibraries(gone, {});
  gone = folders;
  gone.programExtensions = root + QStringLiteral("nowhere");
  table.ReloadExtensionLibraries(gone, {});
  // mid(1) skips the "No action libraries" message from the first load.
  EXPECT_EQ(ui.Messages().mid(1), (QStringList{"Cannot locate action library directory.",
                                               "Cannot locate action library directory.",
                                               "Cannot locate action extension directory."}));
}

TEST_F(TableFixture, TheTableHoldsAHundredLibraries) {
  // Names are padded to three digits so that sorting matches the numbers: 000 to 100.
  for (int i = 0; i < 101; ++i) {
    SaveLib(folders.programLib + QStringLiteral("/%1.lib").arg(i, 3, 10, QLatin1Char('0')),
            {.caption = QString::number(i)});
  }
  table.LoadActionLibraries(folders);
  // 101 files, but the table stops at 100 and reports it once.
  EXPECT_EQ(table.LibraryCount(), 100);
  EXPECT_EQ(ui.Messages(), (QStringList{"Not all action libraries could be loaded."}));

  // Full at start-up: extension libraries are refused before they would overrun the table.
  SaveLib(folders.userExtensions + QStringLiteral("/ext.lib"), {});
  // With the table already full, the extension library is refused with one more message, and the
  // count stays at 100.
  table.ReloadExtensionLibraries(folders, {QStringLiteral("ext.lib")});
  EXPECT_EQ(table.LibraryCount(), 100);
  EXPECT_EQ(ui.Messages().size(), 2);

  // Exactly a hundred files load without a complaint.
  QFile::remove(folders.programLib + QStringLiteral("/100.lib"));
  ui.Messages();
  platform::RecordingUi quiet;
  platform::ScopedUi scopedQuiet(quiet);
  // A new RecordingUi is scoped so that only messages from this load are collected.
  table.LoadActionLibraries(folders);
  EXPECT_EQ(table.LibraryCount(), 100);
  EXPECT_TRUE(quiet.Messages().isEmpty());
}

TEST_F(TableFixture, ReloadReplacesOnlyTheExtensionLibraries) {
  // The base library loads first, so the reloads below must keep it.
  SaveLib(folders.programLib + QStringLiteral("/base.lib"), {.caption = QStringLiteral("base")});
  table.LoadActionLibraries(folders);
  SaveLib(folders.programExtensions + QStringLiteral("/one.lib"),
          {.caption = QStringLiteral("program copy")});
  SaveLib(folders.userExtensions + QStringLiteral("/one.lib"),
          {.caption = QStringLiteral("user copy")});
  SaveLib(folders.programExtensions + QStringLiteral("/Two.lib"),
          {.caption = QStringLiteral("two")});
  // A damaged copy in a later folder keeps the good one before it.
  model::CStream junk;
  junk.WriteInteger(520);
  junk.SaveToFile(folders.userExtensions + QStringLiteral("/Two.lib"));

  // one.lib exists in both extension folders and the user copy wins. The damaged user Two.lib
  // keeps the program copy, and missing.lib is reported.
  table.ReloadExtensionLibraries(folders, {"Two.lib", "one.lib", "missing.lib"});
  EXPECT_EQ(Captions(), (QStringList{"base", "user copy", "two"}));
  EXPECT_EQ(ui.Messages(), (QStringList{"Error loading action library: missing.lib"}));

  // An empty list drops every extension library and leaves the base one.
  table.ReloadExtensionLibraries(folders, {});
  EXPECT_EQ(Captions(), (QStringList{"base"}));
}

TEST_F(TableFixture, FindLooksThroughLibrariesOfTheSameId) {
  // Both 1.lib and 2.lib use the default id 20001. The first of the two definitions with id 1
  // wins, so the result is the default name "Move" rather than "dup".
  SaveLib(
      folders.programLib + QStringLiteral("/1.lib"),
      {.caption = QStringLiteral("first"), .defs = {Def{.id = 1}, Def{.id = 1, .name = "dup"}}});
  SaveLib(folders.programLib + QStringLiteral("/2.lib"),
          {.caption = QStringLiteral("second"), .defs = {Def{.id = 2, .name = "only here"}}});
  SaveLib(folders.programLib + QStringLiteral("/3.lib"), {.id = 20002, .defs = {Def{.id = 3}}});
  table.LoadActionLibraries(folders);
  ASSERT_NE(table.FindActionDefinition(20001, 1), nullptr);
  EXPECT_EQ(table.FindActionDefinition(20001, 1)->s_name, QStringLiteral("Move"));
  ASSERT_NE(table.FindActionDefinition(20001, 2), nullptr);
  EXPECT_EQ(table.FindActionDefinition(20001, 2)->s_name, QStringLiteral("only here"));
  // Action 3 lives only in the library with id 20002. Library id 1 does not exist.
  EXPECT_EQ(table.FindActionDefinition(20001, 3), nullptr);
  EXPECT_NE(table.FindActionDefinition(20002, 3), nullptr);
  EXPECT_EQ(table.FindActionDefinition(1, 1), nullptr);
}

TEST_F(TableFixture, PaletteLayout) {
  // The main library mixes buttons with a label, gaps, an invisible entry, a hidden one, an
  // advanced one and an id of 1000 or more. The second library is itself advanced.
  SaveLib(folders.programLib + QStringLiteral("/1.lib"),
          {.caption = QStringLiteral("main"),
           .defs = {Def{.id = 1}, Def{.id = 2, .kind = kActionLabel, .name = "Jump"}, Def{.id = 3},
                    Def{.id = 4, .kind = kActionGap}, Def{.id = 5},
                    Def{.id = 6, .kind = kActionInvisible}, Def{.id = 7, .hidden = true},
                    Def{.id = 8, .advanced = true}, Def{.id = 9, .kind = kActionGap}, Def{.id = 10},
                    Def{.id = 1999}}});
  SaveLib(folders.programLib + QStringLiteral("/2.lib"),
          {.caption = QStringLiteral("expert"), .advanced = true});
  table.LoadActionLibraries(folders);

  struct Placed {
    TPaletteItem::Kind kind;
    std::int32_t x;
    std::int32_t y;
    std::int32_t actid;
  };
  const auto placed = [](const TPaletteTab& tab) {
    std::vector<Placed> out;
    for (const TPaletteItem& item : tab.items) {
      out.push_back({item.kind, item.x, item.y, item.actid});
    }
    return out;
  };
  const auto button = TPaletteItem::Kind::Button;
  const auto label = TPaletteItem::Kind::Label;

  // Without advanced mode the advanced library has no tab, and the hidden and advanced actions are
  // left out.
  const std::vector<TPaletteTab> simple = ActionPaletteLayout(table, false);
  ASSERT_EQ(simple.size(), 1u);
  // A label in column 1 starts a new row, 2 pixels up, and takes 16 pixels; a gap in column 2
  // ends its row; an invisible entry takes no cell. Ids of 1000 and more keep their pair.
  const std::vector<Placed> expected = {{button, 0, 0, 1},    {label, 4, 30, 0},
                                        {button, 0, 46, 3},   {button, 64, 46, 5},
                                        {button, 32, 78, 10}, {button, 64, 78, 1999}};
  const std::vector<Placed> got = placed(simple[0]);
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].kind, expected[i].kind);
    EXPECT_EQ(got[i].x, expected[i].x);
    EXPECT_EQ(got[i].y, expected[i].y);
    EXPECT_EQ(got[i].actid, expected[i].actid);
  }
  // The label text is padded with one space on each side. Its line sits 6 pixels below its y, at
  // 36, and it is 88 wide, against 25 for a button.
  EXPECT_EQ(simple[0].items[1].text, QStringLiteral(" Jump "));
  EXPECT_EQ(simple[0].items[1].lineY, 36);
  EXPECT_EQ(simple[0].items[1].width, 88);
  EXPECT_EQ(simple[0].items[0].width, 25);
  EXPECT_EQ(simple[0].items[0].libid, 20001);
  EXPECT_EQ(simple[0].items[0].text, QStringLiteral("Hint 1"));

  // A gap in the last column ends its row.
  SaveLib(folders.programLib + QStringLiteral("/3.lib"),
          {.caption = QStringLiteral("gap"),
           .defs = {Def{.id = 1}, Def{.id = 2}, Def{.id = 3, .kind = kActionGap}, Def{.id = 4}}});
  table.LoadActionLibraries(folders);
  const std::vector<TPaletteTab> withGap = ActionPaletteLayout(table, false);
  const TPaletteTab& gapTab = withGap.back();
  ASSERT_EQ(gapTab.items.size(), 3u);
  EXPECT_EQ(gapTab.items[2].x, 0);
  EXPECT_EQ(gapTab.items[2].y, 32);

  // In advanced mode there are three tabs in file order, with "expert" second. The main tab gains
  // the advanced action.
  const std::vector<TPaletteTab> advanced = ActionPaletteLayout(table, true);
  ASSERT_EQ(advanced.size(), 3u);
  EXPECT_EQ(advanced[1].caption, QStringLiteral("expert"));
  EXPECT_EQ(advanced[0].items.size(), expected.size() + 1) << "the advanced action shows";
}

}  // namespace
}  // namespace behaviour
