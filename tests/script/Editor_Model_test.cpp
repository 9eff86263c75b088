/*
 * Drives a CEditorModel only through its public calls and checks the text, cursor, selection, undo
 * history, clipboard, search, error placement, bracket matching, status texts and file handling
 * that result. Typed characters go in through HandleKeyPress and keys through HandleKeyDown. The
 * fixture gives the editor a preferences object, a name lookup over a project holding one sprite,
 * and an in-memory clipboard. Tests change preferences such as GroupUndo, MaxUndo and SmartTabs
 * between edits, and the editor reads them as it goes. The text read back ends every row, the last
 * included, with CRLF, so each expected text below ends with one.
 */
#include "script/Editor_Model.h"

#include "model/Project.h"
#include "platform/Platform_Preferences.h"
#include "platform/Platform_RecordingUi.h"
#include "script/Code_Colour.h"
#include "script/Code_Completion.h"
#include "script/Script_Names.h"
#include "support/TestFiles.h"

#include <QFile>

#include <gtest/gtest.h>

#include <random>

namespace script {
namespace {

// In-memory clipboard: copy and cut store into text and paste reads from it, so a test can set or
// inspect the clipboard directly.
class TTestClipboard final : public IClipboard {
 public:
  QString Text() const override { return text; }
  void SetText(const QString& t) override { text = t; }
  QString text;
};

class EditorModelTest : public ::testing::Test {
 protected:
  EditorModelTest() {
    // One sprite named "spr" makes that name known to the lookup given to the editor; the
    // random-edit test types "spr", and its first text ends with it.
    m_project.sprites.SetName(m_project.sprites.Add(), QStringLiteral("spr"));
    m_editor.SetNames(&m_names);
    m_editor.SetClipboard(&m_clipboard);
  }

  void Type(const QString& text) {
    // Each character is its own key press with no modifiers, so it is a separate undo step unless
    // group undo merges it.
    for (const QChar c : text) {
      m_editor.HandleKeyPress(c, {});
    }
  }
  void Key(EKey key, RKeyState state = {}) { m_editor.HandleKeyDown(key, state); }
  QString Text() const { return m_editor.GetTheText(); }

  // The declaration order is needed. m_names reads m_project, and m_editor takes m_prefs, so both
  // must be built first; the tests change m_prefs while the editor keeps using it.
  platform::Preferences m_prefs;
  model::CProject m_project;
  CProjectNames m_names{m_project};
  TTestClipboard m_clipboard;
  CEditorModel m_editor{m_prefs};
};

TEST_F(EditorModelTest, SettingAndGettingTheText) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"a", "a\r\n"},
      {"", "\r\n"},
      {"a\r\nb\rc\nd\n", "a\r\nb\r\nc\r\nd\r\n"},
      {"\n\n", "\r\n\r\n"},
      // A tab goes to the next indent stop and other control characters become blanks, so
      // words stay apart.
      {"var\tx\x01y", "var x y\r\n"},
      {"\tif", "    if\r\n"},
  };
  for (const auto& c : cases) {
    // Loading normalises every line ending to CRLF and adds one after the last row. It counts as
    // no change and leaves nothing to undo.
    m_editor.SetTheText(QString::fromLatin1(c.in));
    EXPECT_EQ(Text(), QLatin1String(c.out)) << c.in;
    EXPECT_FALSE(m_editor.Changed());
    EXPECT_FALSE(m_editor.CanUndo());
  }
}

TEST_F(EditorModelTest, GroupUndoMergesARunOfTypingInOneRow) {
  // With group undo, the three characters typed on one row undo together back to the empty text;
  // without it, only the "c" goes, leaving "ab".
  for (const bool group : {true, false}) {
    m_prefs.GroupUndo = group;
    m_editor.SetTheText(QString());
    Type(QStringLiteral("abc"));
    m_editor.Undo();
    EXPECT_EQ(Text(), group ? QStringLiteral("\r\n") : QStringLiteral("ab\r\n"));
  }
  // Typing on another row is a step of its own, even with group undo.
  m_prefs.GroupUndo = true;
  m_editor.SetTheText(QStringLiteral("x\ny"));
  Type(QStringLiteral("1"));
  // "1" was typed at row 0, column 0; moving to row 1 and typing "2" starts a new step, so one
  // undo removes only the "2".
  m_editor.ShowPosition(1, 0);
  Type(QStringLiteral("2"));
  m_editor.Undo();
  EXPECT_EQ(Text(), QStringLiteral("1x\r\ny\r\n"));
}

TEST_F(EditorModelTest, ANewChangeDiscardsWhatWasUndone) {
  m_prefs.GroupUndo = false;
  m_editor.SetTheText(QString());
  Type(QStringLiteral("abc"));
  // After "abc" and two undos only "a" is left, with two steps to redo; typing "z" drops both.
  m_editor.Undo();
  m_editor.Undo();
  EXPECT_TRUE(m_editor.CanRedo());
  Type(QStringLiteral("z"));
  EXPECT_FALSE(m_editor.CanRedo());
  EXPECT_EQ(Text(), QStringLiteral("az\r\n"));
  m_editor.Undo();
  m_editor.Undo();
  EXPECT_EQ(Text(), QStringLiteral("\r\n"));

  // A maximum of 0 keeps no steps at all, so even a single typed character cannot be undone.
  m_prefs.MaxUndo = 0;
  m_editor.SetTheText(QString());
  Type(QStringLiteral("q"));
  EXPECT_FALSE(m_editor.CanUndo());
}

TEST_F(EditorModelTest, TheHistoryKeepsAtMostItsMaximumAndOneMore) {
  m_prefs.GroupUndo = false;
  m_prefs.MaxUndo = 3;
  m_editor.SetTheText(QString());
  Type(QStringLiteral("abcdef"));
  int undone = 0;
  // Six single-character steps with a maximum of 3 leave four undoable steps. Undoing all of them
  // stops at "ab", so the two oldest steps were dropped.
  while (m_editor.CanUndo()) {
    m_editor.Undo();
    ++undone;
  }
  EXPECT_EQ(undone, 4);
  EXPECT_EQ(Text(), QStringLiteral("ab\r\n"));
}

TEST_F(EditorModelTest, EnterKeepsTheIndentation) {
  m_editor.SetTheText(QStringLiteral("    a = 1; b = 2"));
  // Column 10 is just after "a = 1;". Enter splits there, the new row gets row 0's four blanks,
  // and the blank before "b" stays: five blanks, with the cursor at column 4.
  m_editor.ShowPosition(0, 10);
  Key(EKey::Enter);
  EXPECT_EQ(Text(), QStringLiteral("    a = 1;\r\n     b = 2\r\n"));
  EXPECT_EQ(m_editor.CursorRow(), 1);
  EXPECT_EQ(m_editor.CursorCol(), 4);
  // Enter undoes in one step, selection and all.
  m_editor.SetTheText(QStringLiteral("abcd"));
  // Cursor at column 3 with the anchor at 1 selects "bc". Enter replaces it with a line break, and
  // one undo restores both the text and the selection.
  m_editor.SetCursorAndAnchor(0, 3, 0, 1);
  Key(EKey::Enter);
  EXPECT_EQ(Text(), QStringLiteral("a\r\nd\r\n"));
  m_editor.Undo();
  EXPECT_EQ(Text(), QStringLiteral("abcd\r\n"));
  EXPECT_TRUE(m_editor.HasSelection());
}

TEST_F(EditorModelTest, IndentingAndUnindentingSelectedLines) {
  m_editor.SetTheText(QStringLiteral("  a\n      b\nc"));
  m_editor.SetCursorAndAnchor(2, 0, 0, 0);  // the last row is left out at column 0
  Key(EKey::I, {.shift = true, .ctrl = true});
  EXPECT_EQ(Text(), QStringLiteral("a\r\n    b\r\nc\r\n"));
  Key(EKey::Tab);
  EXPECT_EQ(Text(), QStringLiteral("    a\r\n        b\r\nc\r\n"));
  // Nothing to take away from a row without indentation.
  m_editor.SetCursorAndAnchor(2, 1, 2, 0);
  Key(EKey::Tab, {.shift = true});
  EXPECT_EQ(Text(), QStringLiteral("    a\r\n        b\r\nc\r\n"));
}

TEST_F(EditorModelTest, TabsAndBackspaceFollowTheIndentation) {
  m_editor.SetTheText(QStringLiteral("ab"));
  // Without a selection, Tab at column 1 fills blanks up to the next indent stop, column 4.
  m_editor.ShowPosition(0, 1);
  Key(EKey::Tab);
  EXPECT_EQ(Text(), QStringLiteral("a   b\r\n"));

  m_prefs.SmartTabs = true;
  // With smart tabs, Tab moves to where the row above starts a word after a blank. In "if (x)   y
  // = 1;" that is column 3, then column 9.
  m_editor.SetTheText(QStringLiteral("if (x)   y = 1;\n\n"));
  m_editor.ShowPosition(1, 0);
  Key(EKey::Tab);
  EXPECT_EQ(m_editor.CursorCol(), 3);  // under "(x)"
  Key(EKey::Tab);
  EXPECT_EQ(m_editor.CursorCol(), 9);  // under "y"

  // Backspace at the indentation goes back to the indentation of a line indented less.
  m_editor.SetTheText(QStringLiteral("a\n  b\n      c"));
  // From column 6, the nearest row above indented less is "  b", at 2. The next Backspace goes to
  // 0, after "a". At column 0, Backspace joins the row onto the one above.
  m_editor.ShowPosition(2, 6);
  Key(EKey::Backspace);
  EXPECT_EQ(Text(), QStringLiteral("a\r\n  b\r\n  c\r\n"));
  Key(EKey::Backspace);
  EXPECT_EQ(Text(), QStringLiteral("a\r\n  b\r\nc\r\n"));
  Key(EKey::Backspace);
  EXPECT_EQ(Text(), QStringLiteral("a\r\n  bc\r\n"));
  // The nearest line above indented less may be an empty one.
  m_editor.SetTheText(QStringLiteral("    a\n\n    b"));
  // The empty row 1 has indentation 0, so Backspace from column 4 drops all four blanks at once.
  m_editor.ShowPosition(2, 4);
  Key(EKey::Backspace);
  EXPECT_EQ(Text(), QStringLiteral("    a\r\n\r\nb\r\n"));
  // Ctrl+Backspace takes the word.
  m_editor.SetTheText(QStringLiteral("x = alpha"));
  // End puts the cursor after "alpha", and Ctrl+Backspace removes that whole word but not the
  // blank before it.
  Key(EKey::End);
  Key(EKey::Backspace, {.ctrl = true});
  EXPECT_EQ(Text(), QStringLiteral("x = \r\n"));
}

TEST_F(EditorModelTest, KeysWithCtrlAndAltTogetherDoNothing) {
  m_editor.SetTheText(QStringLiteral("abc"));
  // Ctrl+Alt+A is ignored, while Ctrl+A selects all, which the "@" typed next then replaces.
  Key(EKey::A, {.ctrl = true, .alt = true});
  EXPECT_FALSE(m_editor.HasSelection());
  Key(EKey::A, {.ctrl = true});
  EXPECT_TRUE(m_editor.HasSelection());
  // AltGr characters arrive as typed text.
  m_editor.HandleKeyPress(QChar(u'@'), {.ctrl = true, .alt = true});
  EXPECT_EQ(Text(), QStringLiteral("@\r\n"));
}

TEST_F(EditorModelTest, ClipboardCopiesCutsAndPastesLines) {
  m_editor.SetTheText(QStringLiteral("one\ntwo\nthree"));
  // The anchor at (0, 1) and the cursor at (1, 2) copy "ne" and "tw" joined by CRLF; the cut
  // leaves "o" and "o" joined.
  m_editor.SetCursorAndAnchor(1, 2, 0, 1);
  m_editor.ClipboardCopy();
  EXPECT_EQ(m_clipboard.text, QStringLiteral("ne\r\ntw"));
  m_editor.ClipboardCut();
  EXPECT_EQ(Text(), QStringLiteral("oo\r\nthree\r\n"));
  // Column 5 is the end of "three". The pasted two rows go there, and the cursor ends after the
  // pasted "tw".
  m_editor.ShowPosition(1, 5);
  m_editor.ClipboardPaste();
  EXPECT_EQ(Text(), QStringLiteral("oo\r\nthreene\r\ntw\r\n"));
  EXPECT_EQ(m_editor.CursorRow(), 2);
  EXPECT_EQ(m_editor.CursorCol(), 2);
  // A trailing newline in pasted text opens a new empty row after "twx". Each paste is one undo
  // step, so two undos remove both.
  m_clipboard.text = QStringLiteral("x\n");
  m_editor.ClipboardPaste();
  EXPECT_EQ(Text(), QStringLiteral("oo\r\nthreene\r\ntwx\r\n\r\n"));
  m_editor.Undo();
  m_editor.Undo();
  EXPECT_EQ(Text(), QStringLiteral("oo\r\nthree\r\n"));
}

TEST_F(EditorModelTest, FindingRespectsCaseAndWholeWords) {
  m_editor.SetTheText(QStringLiteral("ab a+b Stra\u00DFe"));
  // Case-sensitive, whole-word search for "a": the "a" inside "ab" is skipped, and the match is
  // the lone "a" at column 3. The "a" in "Straße" sits inside a word, so there is no next match.
  m_editor.FindString(QStringLiteral("a"), true, true);
  ASSERT_TRUE(m_editor.FindFirst());
  EXPECT_EQ(m_editor.CursorCol(), 3);  // not inside "ab"
  EXPECT_FALSE(m_editor.FindNext());
  // Without case matching, "STRASSE" still misses "Straße", because "ß" is not folded to "SS".
  // "STRAßE" matches, marking its characters, from column 7, as found.
  m_editor.FindString(QStringLiteral("STRASSE"), false, false);
  EXPECT_FALSE(m_editor.FindFirst());  // no "ß" to "SS" that would shift positions
  m_editor.FindString(QStringLiteral("STRA\u00DFE"), false, false);
  EXPECT_TRUE(m_editor.FindFirst());
  EXPECT_TRUE(m_editor.Lines()[0].chars[7].search);
  // An empty search string finds nothing, and ReplaceAll then reports that it replaced nothing.
  m_editor.FindString(QString(), false, false);
  EXPECT_FALSE(m_editor.FindFirst());
  EXPECT_FALSE(m_editor.ReplaceAll(QStringLiteral("x")));
}

TEST_F(EditorModelTest, ReplacingOneOrAll) {
  m_editor.SetTheText(QStringLiteral("a a\na"));
  m_editor.FindString(QStringLiteral("a"), true, false);
  // Every "a" becomes "aa" without the inserted text being searched again, and one undo takes back
  // the whole replacement.
  ASSERT_TRUE(m_editor.ReplaceAll(QStringLiteral("aa")));
  EXPECT_EQ(Text(), QStringLiteral("aa aa\r\naa\r\n"));
  m_editor.Undo();
  EXPECT_EQ(Text(), QStringLiteral("a a\r\na\r\n"));
  // ReplaceLast replaces the last match, on row 1, and selects the new text. ReplacePrevious then
  // works back from there to the second "a" on row 0.
  ASSERT_TRUE(m_editor.ReplaceLast(QStringLiteral("b")));
  EXPECT_EQ(Text(), QStringLiteral("a a\r\nb\r\n"));
  EXPECT_EQ(m_editor.SelectedText(), QStringLiteral("b"));
  ASSERT_TRUE(m_editor.ReplacePrevious(QStringLiteral("c")));
  EXPECT_EQ(Text(), QStringLiteral("a c\r\nb\r\n"));
}

TEST_F(EditorModelTest, ErrorsArePlacedWhereTheUserLooks) {
  const struct {
    const char* code;
    std::optional<int> row;
    int col;
    const char* text;
  } cases[] = {
      {"a = 1", std::nullopt, 0, ""},
      // An error at the end of the code shows at the end of the last line.
      {"a = b +", 0, 7, " ERROR at line 1 pos 8: Unexpected symbol in expression."},
      // An error at the start of an indented row belongs to the end of the row before.
      {"a = 1 +\n    ", 0, 7, " ERROR at line 1 pos 8: Unexpected symbol in expression."},
      {"a = 1\n  b 2", 1, 4, " ERROR at line 2 pos 5: Assignment operator expected."},
  };
  for (const auto& c : cases) {
    m_editor.SetTheText(QString::fromLatin1(c.code));
    EXPECT_EQ(m_editor.CheckNow(), !c.row.has_value()) << c.code;
    EXPECT_EQ(m_editor.ErrorRow(), c.row) << c.code;
    if (c.row) {
      EXPECT_EQ(m_editor.ErrorCol(), c.col) << c.code;
    }
    EXPECT_EQ(m_editor.ErrorText(), QLatin1String(c.text)) << c.code;
  }
}

TEST_F(EditorModelTest, BracketsMatchAcrossRowsOutsideStringsAndComments) {
  m_editor.SetTheText(QStringLiteral("f(a, \")\",\n  // )\n  (b))"));
  // From the "(" at (0, 1), the partner is the last ")" at (2, 5). The ")" inside the string on
  // row 0 and in the comment on row 1 are skipped, and matching works the same way from the other
  // end.
  m_editor.ShowPosition(0, 1);
  CEditorModel::RBracketMatch match = m_editor.MatchBracket();
  ASSERT_TRUE(match.atBracket);
  ASSERT_TRUE(match.partner.has_value());
  EXPECT_EQ(*match.partner, std::make_pair(2, 5));
  m_editor.ShowPosition(2, 5);
  EXPECT_EQ(m_editor.MatchBracket().partner, std::make_pair(0, 1));
  // In "((" the cursor, after loading, is at a bracket, but no partner closes it.
  m_editor.SetTheText(QStringLiteral("(("));
  EXPECT_TRUE(m_editor.MatchBracket().atBracket);
  EXPECT_FALSE(m_editor.MatchBracket().partner.has_value());
}

TEST_F(EditorModelTest, StatusTexts) {
  m_editor.SetTheText(QStringLiteral("a\nb"));
  // Row and column are shown 1-based against the row count: (1, 1) of two rows reads "2/2" and
  // "2".
  m_editor.ShowPosition(1, 1);
  EXPECT_EQ(m_editor.PositionText(), QStringLiteral("   2/2:   2"));
  EXPECT_EQ(m_editor.ModeText(), QStringLiteral("INS"));
  // Insert toggles to overwrite mode. Loading left the text unchanged, so "Modified" appears only
  // after typing.
  Key(EKey::Insert);
  EXPECT_EQ(m_editor.ModeText(), QStringLiteral("OVR"));
  EXPECT_EQ(m_editor.ModifiedText(), QString());
  Type(QStringLiteral("x"));
  EXPECT_EQ(m_editor.ModifiedText(), QStringLiteral("Modified"));
  // Forty presses of F8 stop the font at 32 pt, and forty of F7 stop it at 7 pt.
  for (int i = 0; i < 40; ++i) {
    Key(EKey::F8);
  }
  EXPECT_EQ(m_editor.FontText(), QStringLiteral("32 pt"));
  for (int i = 0; i < 40; ++i) {
    Key(EKey::F7);
  }
  EXPECT_EQ(m_editor.FontText(), QStringLiteral("7 pt"));
}

TEST_F(EditorModelTest, LoadingAndSavingTextFiles) {
  // The recording UI is installed for this scope. ReplyText gives the answer to the next file
  // dialog, and Messages collects what the editor reports.
  platform::RecordingUi ui;
  const platform::ScopedUi installed(ui);
  const QString folder = testing_support::FreshFolder();
  testing_support::WriteWholeFile(folder + QStringLiteral("utf8.txt"),
                                  "\xEF\xBB\xBF"
                                  "caf\xC3\xA9\r\nx");
  testing_support::WriteWholeFile(folder + QStringLiteral("old.txt"), "caf\xE9\n");
  QFile big(folder + QStringLiteral("big.txt"));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  ASSERT_TRUE(big.resize(qint64{65} * 1024 * 1024));
  big.close();

  ui.ReplyText(folder + QStringLiteral("utf8.txt"));
  // The file's leading UTF-8 byte order mark is dropped, and the text is read as UTF-8.
  m_editor.Load();
  EXPECT_EQ(Text(), QString::fromUtf8("caf\xC3\xA9\r\nx\r\n"));
  ui.ReplyText(folder + QStringLiteral("old.txt"));
  // "old.txt" is not valid UTF-8, and its byte is read as the Latin-1 "é". Loading is one undo
  // step, so Undo brings back the text loaded before.
  m_editor.Load();
  EXPECT_EQ(Text(), QString::fromUtf8("caf\xC3\xA9\r\n"));
  m_editor.Undo();
  EXPECT_EQ(Text(), QString::fromUtf8("caf\xC3\xA9\r\nx\r\n"));
  ui.ReplyText(folder + QStringLiteral("big.txt"));
  // A file over 64 MB is refused with exactly one message, and the text stays as it was.
  m_editor.Load();
  EXPECT_EQ(Text(), QString::fromUtf8("caf\xC3\xA9\r\nx\r\n"));
  ASSERT_EQ(ui.Messages().size(), 1);
  EXPECT_TRUE(ui.Messages()[0].contains(QStringLiteral("larger than 64 MB")));

  ui.ReplyText(folder + QStringLiteral("saved"));
  // The name given without an extension is saved as "saved.txt", in UTF-8 with no byte order mark
  // and with CRLF endings.
  m_editor.Save();
  EXPECT_EQ(testing_support::ReadWholeFile(folder + QStringLiteral("saved.txt")),
            QByteArray("caf\xC3\xA9\r\nx\r\n"));
}

// Seeded random edits of every kind: after each, the colours kept up edit by edit are those of
// colouring everything; undoing everything gives back the first text and redoing everything
// the last.
TEST_F(EditorModelTest, RandomEditsKeepColoursAndUndoExact) {
  for (const bool group : {true, false}) {
    m_prefs.GroupUndo = group;
    // The maximum is set high enough that no step is ever dropped, so undoing everything can reach
    // the first text.
    m_prefs.MaxUndo = 100000;
    std::mt19937 random(group ? 11 : 12);
    const QString first = QStringLiteral("if (a) {\n  b = 'x';\n}\n/* c\nd */ e = spr");
    m_editor.SetTheText(first);
    const QStringList typed{"/*", "*/", "'", "\"", "x", " ", "(", ")", "{", "spr", "1.5", "//"};
    // Registers one snippet for InsertSnippet(m_editor, 0). Snippets outlive this editor, so they
    // are cleared after the loop.
    SetSnippets({{QStringLiteral("block"), QStringLiteral("/* |a|#*/ b = '#'")}});
    for (int step = 0; step < 1500; ++step) {
      // Even an empty text has one row, so LineCount is at least 1 and the modulo is defined. The
      // column may equal the row length, which is the end of the row.
      const int row = static_cast<int>(random() % m_editor.LineCount());
      const int col = static_cast<int>(random() % (m_editor.GetLine(row).size() + 1));
      switch (random() % 12) {
        case 0:
          m_editor.PlaceCursor(row, col, random() % 2 == 0);
          break;
        case 1:
          Type(typed[static_cast<qsizetype>(random() % typed.size())]);
          break;
        case 2:
          Key(EKey::Enter);
          break;
        case 3:
          Key(EKey::Backspace, {.ctrl = random() % 4 == 0});
          break;
        case 4:
          Key(EKey::Delete);
          break;
        case 5:
          m_clipboard.text = random() % 2 ? QStringLiteral("p*/\r\nq /*") : QStringLiteral("r");
          m_editor.ClipboardPaste();
          break;
        case 6:
          Key(EKey::Tab, {.shift = random() % 2 == 0});
          break;
        case 7:
          m_editor.FindString(QStringLiteral("x"), true, false);
          m_editor.ReplaceAll(QStringLiteral("'"));
          break;
        case 8:
          if (m_editor.HasSelection()) {
            m_editor.BeginTextDrag();
            m_editor.DragSelectionTo(row, col, random() % 2 == 0);
          }
          break;
        case 9:
          if (random() % 2 == 0) {
            m_editor.Undo();
          } else {
            InsertSnippet(m_editor, 0);
          }
          break;
        case 10:
          m_editor.Redo();
          break;
        default:
          Key(random() % 2 ? EKey::Up : EKey::Right, {.shift = random() % 2 == 0});
          break;
      }
      RLines all = m_editor.Lines();
      // Colouring a copy from scratch and comparing each row's text, its end colour (the state
      // carried into the next row) and every character's kind shows whether the colours updated
      // per edit drifted.
      RecolorAll(all, static_cast<int>(all.size()) - 1, m_names);
      for (std::size_t r = 0; r < all.size(); ++r) {
        const RLine& kept = m_editor.Lines()[r];
        ASSERT_EQ(kept.theline, all[r].theline);
        ASSERT_EQ(kept.endcolor, all[r].endcolor) << "step " << step << " row " << r;
        for (std::size_t c = 0; c < all[r].chars.size(); ++c) {
          ASSERT_EQ(kept.chars[c].kind, all[r].chars[c].kind)
              << "step " << step << " row " << r << " col " << c;
        }
      }
    }
    // Redoing whatever the random steps left undone first fixes the last text the history can
    // reach.
    while (m_editor.CanRedo()) {
      m_editor.Redo();
    }
    const QString final = Text();
    while (m_editor.CanUndo()) {
      m_editor.Undo();
    }
    // A new editor loaded with the first text gives its CRLF form, which is what undoing every
    // step must yield.
    CEditorModel fresh(m_prefs);
    fresh.SetTheText(first);
    EXPECT_EQ(Text(), fresh.GetTheText()) << "group " << group;
    while (m_editor.CanRedo()) {
      m_editor.Redo();
    }
    EXPECT_EQ(Text(), final) << "group " << group;
  }
  // Clears the shared snippet list so that later tests do not see the one registered here.
  SetSnippets({});
}

}  // namespace
}  // namespace script
