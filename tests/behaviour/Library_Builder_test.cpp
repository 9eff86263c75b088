/*
 * Tests how a text library source becomes an action library, and how built libraries load.
 * ParseLibrarySource is fed a source text and a folder of icons, and it yields either a
 * CActionLibrary or error messages that name a line. WriteActionLibrary and LoadFromStream then
 * carry every field through the binary form and back. BuildActionLibraries turns a list of source
 * files into one .lib each in an output folder, or fails with messages. The last test loads the
 * built standard libraries into a CLibraryTable and lays them out with ActionPaletteLayout. Each
 * test calls SourceFolder first, because sources refer to icons by name inside its icons
 * subfolder.
 */
#include "behaviour/Library_Builder.h"

#include "behaviour/Action_Library.h"
#include "model/Support_Stream.h"
#include "platform/Platform_RecordingUi.h"
#include "script/Builtin_Names.h"
#include "support/TestFiles.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <set>

namespace behaviour {
namespace {

using testing_support::FreshFolder;
using testing_support::WriteWholeFile;

// kKey fills the background of the good icon and kInk fills its inner square. The round trip later
// expects the bottom-left colour, which is kKey, to become fully transparent, and the centre pixel
// to keep kInk.
constexpr QRgb kKey = 0xFFFF00FFu;
constexpr QRgb kInk = 0xFF0080FFu;

// A source folder with the pictures the cases name: a good one, one of the wrong size, one
// with see-through pixels and one cut short.
QString SourceFolder() {
  // Each call gets a fresh folder, so one test's pictures never leak into another. Icons go into
  // the icons subfolder, because that is where the parser looks, as the error "missing from icons"
  // shows.
  const QString folder = FreshFolder();
  QDir(folder).mkdir(QStringLiteral("icons"));
  // The good icon is 32 x 32. It is filled with kKey, and pixels 8..23 on both axes hold kInk, so
  // its bottom-left pixel at (0, 31) is the key colour.
  QImage good(32, 32, QImage::Format_RGB32);
  good.fill(kKey);
  for (int y = 8; y < 24; ++y) {
    for (int x = 8; x < 24; ++x) {
      good.setPixel(x, y, kInk);
    }
  }
  good.save(folder + QStringLiteral("icons/ok.png"));
  // A 16 x 16 picture drives the "is 16 x 16, not 32 x 32" case.
  QImage small(16, 16, QImage::Format_RGB32);
  small.fill(kKey);
  small.save(folder + QStringLiteral("icons/small.png"));
  // An ARGB image filled with 0 has alpha 0 on every pixel, which drives the see-through case.
  QImage clear(32, 32, QImage::Format_ARGB32);
  clear.fill(0u);
  clear.save(folder + QStringLiteral("icons/clear.png"));
  // This keeps the first half of ok.png's bytes. The file exists but fails to decode, which
  // separates "cannot be decoded" from "missing".
  QByteArray cut = testing_support::ReadWholeFile(folder + QStringLiteral("icons/ok.png"));
  cut.chop(cut.size() / 2);
  WriteWholeFile(folder + QStringLiteral("icons/cut.png"), cut);
  return folder;
}

const QString kHeader = QStringLiteral("caption t\nid 20001\n");
const QString kAction = QStringLiteral(
    "action 1\n"
    "name A\n"
    "image ok.png\n"
    "arg expression x:\n"
    "function action_set_hspeed\n");

// Holds either a library or the errors, trimmed to "line: message".
struct TParsed {
  std::optional<CActionLibrary> library;
  QStringList errors;
};

// Each call starts with an empty ids hash, so no id clash with earlier libraries can appear. The
// error prefix "<folder>t.actions:" is cut off by length, not matched, so "<folder>t.actions:3:
// msg" becomes "3: msg". This relies on every error starting with exactly that path.
TParsed Parse(const QString& folder, const QString& text) {
  TParsed parsed;
  QHash<std::int32_t, QString> ids;
  parsed.library = ParseLibrarySource(folder + QStringLiteral("t.actions"), text,
                                      script::BuiltinArgCount, ids, parsed.errors);
  for (QString& error : parsed.errors) {
    error.remove(0, folder.size() + QStringLiteral("t.actions:").size());
  }
  return parsed;
}

TEST(LibraryBuilder, ABrokenRuleNamesItsLine) {
  const QString folder = SourceFolder();
  const QString nineArguments = QStringLiteral("arg expression a:\n").repeated(9);
  const QString sevenArguments = QStringLiteral("arg expression a:\n").repeated(7);
  QStringList manyItems;
  // The items 0..64 make 65, one past the menu's limit of 64.
  for (int i = 0; i < 65; ++i) {
    manyItems.append(QString::number(i));
  }
  // Each case changes one thing in an otherwise sound source. Both the line number and the exact
  // text of the single resulting message are compared.
  const struct {
    QString source;
    const char* error;
  } cases[] = {
      {QStringLiteral("caption t\nid 20001\ncolour red\n") + kAction,
       "3: unknown library field \"colour\""},
      {QStringLiteral("caption t\nid twenty\n") + kAction, "2: \"twenty\" is not a whole number"},
      {QStringLiteral("caption t\nid 20007\n") + kAction,
       "2: library id 20007 is outside 20001..20006"},
      {QStringLiteral("caption t\nid 20001\nid 20002\n") + kAction, "3: \"id\" is given twice"},
      {QStringLiteral("id 20001\n") + kAction,
       "2: the library has no \"caption\" before its first action"},
      {QStringLiteral("caption t\nid 20001\nchanged 12.12.2026\n") + kAction,
       "3: \"12.12.2026\" is not a date of the form 2026-12-31"},
      {QStringLiteral("caption t\nid 20001\nmaxid 0\n") + kAction,
       "3: maxid 0 is below the highest action id 1"},
      {kHeader, "2: the library has no actions"},
      {kHeader + QStringLiteral("action 1000\nname A\nimage ok.png\n"),
       "3: action id 1000 is outside 0..999"},
      {kHeader + QStringLiteral("action\nname A\nimage ok.png\n"),
       "3: \"action\" needs an action id"},
      {kHeader + kAction + QStringLiteral("label 1 Twice\n"),
       "8: action id 1 is already used on line 3"},
      {kHeader + kAction + QStringLiteral("name B\n"), "8: \"name\" is given twice in this action"},
      {kHeader + kAction + QStringLiteral("caption c\n"), "8: unknown action field \"caption\""},
      {kHeader + kAction + QStringLiteral("hidden maybe\n"), "8: \"maybe\" is neither yes nor no"},
      {kHeader + kAction + QStringLiteral("kind odd\n"), "8: unknown action kind \"odd\""},
      {kHeader + kAction + QStringLiteral("short a\\qb\n"),
       "8: unknown escape \"\\q\"; use \\n, \\s, \\t or \\\\"},
      // Arguments.
      {kHeader + QStringLiteral("action 1\nname A\nimage ok.png\ninterface none\n") + nineArguments,
       "15: an action has at most 8 arguments"},
      {kHeader + QStringLiteral("action 1\nname A\nimage ok.png\n") + sevenArguments,
       "3: the argument editor shows at most 6 arguments, not 7"},
      {kHeader + kAction + QStringLiteral("arg 16 bad:\n"), "8: argument kind 16 is outside 0..15"},
      {kHeader + kAction + QStringLiteral("arg colour bad:\n"),
       "8: unknown argument kind \"colour\""},
      {kHeader + kAction + QStringLiteral("arg\n"),
       "8: \"arg\" needs an argument kind and a caption"},
      {kHeader + QStringLiteral("action 1\nname A\nimage ok.png\ndefault 0\n"),
       "6: \"default\" belongs to an argument: put an \"arg\" line before it"},
      {kHeader + kAction + QStringLiteral("default 1\ndefault 2\n"),
       "9: \"default\" is given twice for this argument"},
      {kHeader + kAction + QStringLiteral("menu a|b\n"), "8: only a menu argument has a \"menu\""},
      {kHeader + QStringLiteral("action 1\nname A\nimage ok.png\narg menu m:\ndefault 0\n"),
       "6: a menu argument needs a \"menu\" of items"},
      {kHeader + QStringLiteral("action 1\nname A\nimage ok.png\narg menu m:\nmenu\n"),
       "6: the menu has no items"},
      {kHeader + QStringLiteral("action 1\nname A\nimage ok.png\narg menu m:\nmenu ") +
           manyItems.join(QLatin1Char('|')) + QStringLiteral("\n"),
       "6: the menu has 65 items; at most 64 fit"},
      {kHeader +
           QStringLiteral("action 1\nname A\nimage ok.png\narg menu m:\nmenu a|b\ndefault 2\n"),
       "6: the default \"2\" is not an item of the menu, 0..1"},
      {kHeader +
           QStringLiteral("action 1\nname A\nimage ok.png\narg menu m:\nmenu a|b\ndefault b\n"),
       "6: the default \"b\" is not an item of the menu, 0..1"},
      // What the action runs.
      {kHeader + QStringLiteral("action 1\nname A\nimage ok.png\nfunction action_fly\n"),
       "6: \"action_fly\" is not a built-in function"},
      {kHeader + QStringLiteral("action 1\nname A\nimage ok.png\nfunction action_move\n"),
       "6: action_move takes 2 arguments, the action has 0"},
      {kHeader + QStringLiteral("action 1\nname A\nimage ok.png\nfunction\n"),
       "6: \"function\" needs the name of a built-in function"},
      {kHeader + kAction + QStringLiteral("code x = 1\n"),
       "8: an action either calls a function or runs code, not both"},
      // Pictures.
      {kHeader + QStringLiteral("action 1\nname A\nimage none.png\n"),
       "5: icon \"none.png\" is missing from icons or not a picture"},
      {kHeader + QStringLiteral("action 1\nname A\nimage cut.png\n"),
       "5: icon \"cut.png\" cannot be decoded"},
      {kHeader + QStringLiteral("action 1\nname A\nimage small.png\n"),
       "5: icon \"small.png\" is 16 x 16, not 32 x 32"},
      {kHeader + QStringLiteral("action 1\nname A\nimage clear.png\n"),
       "5: icon \"clear.png\" has see-through pixels; draw it opaque on the colour of its "
       "bottom-left pixel"},
      {kHeader + QStringLiteral("action 1\nname A\n"), "3: the action has no \"image\""},
      {kHeader + QStringLiteral("label 1 Move\nimage ok.png\n"),
       "4: gaps, invisible entries and labels have no icon"},
      {kHeader + QStringLiteral("gap 1\nimage ok.png\n"),
       "4: gaps, invisible entries and labels have no icon"},
  };
  // SCOPED_TRACE labels a failure with the expected message, since the cases have no names.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const TParsed parsed = Parse(folder, c.source);
    // A source with any error must yield no library at all, not a partial one.
    EXPECT_FALSE(parsed.library);
    // Joining all the messages means an extra second error also fails the comparison, so each case
    // must produce exactly one message.
    EXPECT_EQ(parsed.errors.join(QLatin1Char('\n')).toStdString(), c.error);
  }
  // The base of every case is itself sound.
  const TParsed good = Parse(folder, kHeader + kAction);
  EXPECT_TRUE(good.library);
  EXPECT_TRUE(good.errors.isEmpty()) << good.errors.join(QLatin1Char('\n')).toStdString();
}

TEST(LibraryBuilder, EveryFieldRoundTripsThroughTheReader) {
  const QString folder = SourceFolder();
  // The source sets every library and action field, and uses the escapes \s, \n, \t and \\.
  const QString source = QStringLiteral(
      "# A library with every field set\n"
      "caption      tab\\sone\n"
      "id           20003\n"
      "author       Someone\n"
      "version      7\n"
      "changed      2026-12-12\n"
      "information  two\\nlines\n"
      "initcode     global.a = 1;\n"
      "advanced     yes\n"
      "maxid        50\n"
      "\n"
      "label 3 First\n"
      "gap 4\n"
      "action 5\n"
      "  name       Pick\n"
      "  image      ok.png\n"
      "  hidden     yes\n"
      "  advanced   yes\n"
      "  short      Pick one\n"
      "  list       @FBPick @0\n"
      "  hint       @wpick @0 of @1#then @2\n"
      "  kind       code\n"
      "  interface  text\n"
      "  question   yes\n"
      "  applyto    no\n"
      "  relative   no\n"
      "  arg object which:\n"
      "  default    -1\n"
      "  arg menu how:\n"
      "  menu       first|second|third\n"
      "  default    2\n"
      "  arg fontstring font:\n"
      "  default    \"Sans Serif\",10,0,1,0,0,0\n"
      "  function   choose\n"
      "action 6\n"
      "  name       Run\n"
      "  image      ok.png\n"
      "  kind       12\n"
      "  interface  9\n"
      "  code       a = 1;\\tb = \\\\2\n");
  QStringList errors;
  QHash<std::int32_t, QString> ids;
  const std::optional<CActionLibrary> parsed = ParseLibrarySource(
      folder + QStringLiteral("t.actions"), source, script::BuiltinArgCount, ids, errors);
  // On failure, all parser messages are printed to show which line broke.
  ASSERT_TRUE(parsed) << errors.join(QLatin1Char('\n')).toStdString();

  // The parsed library goes through the binary writer and back through the program's own reader.
  // Remaining of 0 shows the reader consumes exactly what was written.
  model::CStream file = WriteActionLibrary(*parsed);
  CActionLibrary library;
  ASSERT_TRUE(library.LoadFromStream(file));
  EXPECT_EQ(file.Remaining(), 0u);

  // The escape \s becomes a space.
  EXPECT_EQ(library.s_caption, QStringLiteral("tab one"));
  EXPECT_EQ(library.s_id, 20003);
  EXPECT_EQ(library.s_author, QStringLiteral("Someone"));
  EXPECT_EQ(library.s_version, 7);
  // The date is stored as a day count from 1899-12-30, so 2026-12-12 is checked as that difference
  // in days.
  EXPECT_EQ(library.s_lastchanged, QDate(1899, 12, 30).daysTo(QDate(2026, 12, 12)));
  // The \n escape becomes CR LF in the stored text.
  EXPECT_EQ(library.s_information, QStringLiteral("two\r\nlines"));
  EXPECT_EQ(library.s_initcode, QStringLiteral("global.a = 1;"));
  EXPECT_TRUE(library.s_advanced);
  EXPECT_EQ(library.s_maxid, 50);
  // The library holds four entries, in source order: the label, the gap, Pick and Run.
  ASSERT_EQ(library.Count(), 4);

  const CActionDefinition& label = library.s_actions[0];
  EXPECT_EQ(label.s_id, 3);
  EXPECT_EQ(label.s_kind, kActionLabel);
  EXPECT_EQ(label.s_name, QStringLiteral("First"));
  EXPECT_TRUE(label.s_image.isNull());
  EXPECT_EQ(library.s_actions[1].s_kind, kActionGap);
  // A gap given no name takes "Action <id>", here "Action 4".
  EXPECT_EQ(library.s_actions[1].s_name, QStringLiteral("Action 4"));

  const CActionDefinition& pick = library.s_actions[2];
  EXPECT_EQ(pick.s_name, QStringLiteral("Pick"));
  EXPECT_EQ(pick.s_id, 5);
  EXPECT_TRUE(pick.s_hidden);
  EXPECT_TRUE(pick.s_advanced);
  EXPECT_EQ(pick.s_shortdesc, QStringLiteral("Pick one"));
  EXPECT_EQ(pick.s_listtext, QStringLiteral("@FBPick @0"));
  EXPECT_EQ(pick.s_hinttext, QStringLiteral("@wpick @0 of @1#then @2"));
  EXPECT_EQ(pick.s_kind, kActionCode);
  // The named interface "text" is stored as kind 6.
  EXPECT_EQ(pick.s_interface, 6);
  EXPECT_TRUE(pick.s_question);
  EXPECT_FALSE(pick.s_applyto);
  EXPECT_FALSE(pick.s_relative);
  ASSERT_EQ(pick.s_argumentcount, 3);
  EXPECT_EQ(pick.GetArgName(0), QStringLiteral("which:"));
  EXPECT_EQ(pick.GetArgKind(0), kArgObject);
  EXPECT_EQ(pick.GetArgDefault(0), QStringLiteral("-1"));
  EXPECT_EQ(pick.GetArgKind(1), kArgMenu);
  EXPECT_EQ(pick.GetArgMenu(1), QStringLiteral("first|second|third"));
  EXPECT_EQ(pick.GetArgDefault(1), QStringLiteral("2"));
  EXPECT_EQ(pick.GetArgKind(2), kArgFontString);
  EXPECT_EQ(pick.GetArgDefault(2), QStringLiteral("\"Sans Serif\",10,0,1,0,0,0"));
  // Slots past the argument count still answer, with "Argument <index+1>:". Index 3 gives
  // "Argument 4:".
  EXPECT_EQ(pick.GetArgName(3), QStringLiteral("Argument 4:")) << "slots past the count";
  // An action with "function" gets s_exetype 1, while one with "code" gets 2 (see Run below).
  EXPECT_EQ(pick.s_exetype, 1);
  EXPECT_EQ(pick.s_functionname, QStringLiteral("choose"));
  EXPECT_TRUE(pick.s_codestring.isEmpty());
  // The picture arrives whole, its bottom-left colour keyed out.
  ASSERT_EQ(pick.s_image.size(), QSize(24, 24));
  EXPECT_EQ(qAlpha(pick.s_image.pixel(0, 23)), 0);
  EXPECT_EQ(pick.s_image.pixel(12, 12), kInk);

  const CActionDefinition& run = library.s_actions[3];
  EXPECT_EQ(run.s_kind, 12);
  EXPECT_EQ(run.s_interface, 9);
  EXPECT_EQ(run.s_argumentcount, 0);
  // When "applyto" and "relative" are not given, both come back true.
  EXPECT_TRUE(run.s_applyto) << "the default";
  EXPECT_TRUE(run.s_relative) << "the default";
  EXPECT_EQ(run.s_exetype, 2);
  EXPECT_EQ(run.s_codestring, QStringLiteral("a = 1;\tb = \\2"));
  EXPECT_TRUE(run.s_functionname.isEmpty());
}

TEST(LibraryBuilder, WritesEveryLibraryOrNone) {
  const QString folder = SourceFolder();
  const QString first = folder + QStringLiteral("01_first.actions");
  const QString second = folder + QStringLiteral("02_second.actions");
  WriteWholeFile(first, (kHeader + kAction).toUtf8());
  WriteWholeFile(second, (QStringLiteral("caption u\n\nid 20001\n") + kAction).toUtf8());
  const QString out = folder + QStringLiteral("lib");

  QStringList errors;
  EXPECT_FALSE(BuildActionLibraries({first, second}, out, script::BuiltinArgCount, errors));
  EXPECT_EQ(errors, QStringList{second + QStringLiteral(":3: library id 20001 is also the id of "
                                                        "01_first.actions")});
  // Although the first file alone was sound, the output folder is not even created.
  EXPECT_FALSE(QFileInfo::exists(out)) << "a failed build writes nothing";

  errors.clear();
  EXPECT_FALSE(BuildActionLibraries({first, folder + QStringLiteral("none.actions")}, out,
                                    script::BuiltinArgCount, errors));
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].startsWith(folder + QStringLiteral("none.actions:1: cannot be read")));

  WriteWholeFile(second, (QStringLiteral("caption u\nid 20002\n") + kAction).toUtf8());
  errors.clear();
  // Once the ids differ, each source yields <basename>.lib inside out.
  ASSERT_TRUE(BuildActionLibraries({first, second}, out, script::BuiltinArgCount, errors));
  EXPECT_TRUE(errors.isEmpty());
  CActionLibrary library;
  ASSERT_TRUE(library.LoadFromFile(out + QStringLiteral("/02_second.lib")));
  EXPECT_EQ(library.s_id, 20002);
  EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/01_first.lib")));
}

TEST(StandardLibraries, LoadAsTheProgramLoadsThem) {
  platform::RecordingUi ui;
  const platform::ScopedUi scoped(ui);
  CLibraryTable table;
  TLibraryFolders folders;
  // VORZEL_BUILT_LIB is a compile-time path to the libraries the build produced.
  folders.programLib = QStringLiteral(VORZEL_BUILT_LIB);
  table.LoadActionLibraries(folders);
  // The recording UI's history is empty, which shows loading raised no message or warning.
  EXPECT_TRUE(ui.History().empty()) << ui.Messages().join(QLatin1Char('\n')).toStdString();
  ASSERT_EQ(table.LibraryCount(), 6);

  const QStringList captions = {QStringLiteral("move"),  QStringLiteral("main1"),
                                QStringLiteral("main2"), QStringLiteral("control"),
                                QStringLiteral("score"), QStringLiteral("draw")};
  int buttons = 0;
  for (std::int32_t l = 0; l < table.LibraryCount(); ++l) {
    const CActionLibrary& library = *table.GetLibrary(l);
    SCOPED_TRACE(library.s_caption.toStdString());
    // Library ids run in load order from kFirstStandardLibraryId, one apart.
    EXPECT_EQ(library.s_id, kFirstStandardLibraryId + l);
    EXPECT_EQ(library.s_caption, captions[l]);
    std::set<std::int32_t> ids;
    for (const CActionDefinition& action : library.s_actions) {
      EXPECT_TRUE(action.s_id >= 0 && action.s_id < kActionIdLimit) << action.s_id;
      // The set's insert reports false on a repeated id, which fails the check.
      EXPECT_TRUE(ids.insert(action.s_id).second) << action.s_id;
      // The lookup must return the very definition stored in the library, compared by address.
      EXPECT_EQ(table.FindActionDefinition(library.s_id, action.s_id), &action);
      if (action.HasImage()) {
        EXPECT_FALSE(action.s_image.isNull()) << action.s_name.toStdString();
        // Only visible actions with an icon count as buttons, the same set the palette should
        // place.
        buttons += action.s_hidden ? 0 : 1;
      }
    }
  }
  // The count must lie within this range, which guards against libraries that load only partly.
  EXPECT_GE(buttons, 85);
  EXPECT_LE(buttons, 110);

  // Every button sits in a cell of the three-column grid, no two in one cell.
  const std::vector<TPaletteTab> tabs = ActionPaletteLayout(table, true);
  ASSERT_EQ(tabs.size(), 6u);
  int placed = 0;
  for (const TPaletteTab& tab : tabs) {
    std::set<std::pair<std::int32_t, std::int32_t>> cells;
    for (const TPaletteItem& item : tab.items) {
      if (item.kind != TPaletteItem::Kind::Button) {
        continue;
      }
      ++placed;
      // Columns sit at multiples of kPaletteCell: 0, 1 or 2 cells.
      EXPECT_TRUE(item.x == 0 || item.x == kPaletteCell || item.x == 2 * kPaletteCell) << item.x;
      EXPECT_GE(item.y, 0);
      // A duplicate (x, y) within one tab fails, naming the button's text.
      EXPECT_TRUE(cells.insert({item.x, item.y}).second) << item.text.toStdString();
      ASSERT_NE(item.image, nullptr);
      EXPECT_FALSE(item.image->isNull());
    }
  }
  // Equality shows the palette places every counted button and nothing else.
  EXPECT_EQ(placed, buttons);
}

}  // namespace
}  // namespace behaviour
