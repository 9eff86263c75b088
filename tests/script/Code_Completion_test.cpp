/*
 * Tests of code completion: parsing the help list of built-in names and the snippet list,
 * expanding snippets, and the editor features built on them. Help names and snippets are
 * process-wide, set through SetHelpNames and SetSnippets, so the fixture clears both when it ends.
 * Project names reach the editor model through SetNames. CompletionList proposes names for a
 * prefix and CompletionWordAt decides whether the list shows. ReplaceCompletion and InsertSnippet
 * edit the text as one undo step, and ArgumentHelp splits a signature around the argument at the
 * cursor.
 */
#include "script/Code_Completion.h"

#include "model/Project.h"
#include "platform/Platform_Preferences.h"
#include "script/Editor_Model.h"
#include "script/Script_Names.h"

#include <gtest/gtest.h>

namespace script {
namespace {

// A name with an argument list is a function, a trailing '*' marks a variable and a trailing '#' a
// constant. As odd shows, the '#' wins over the rest of the line. Blank lines and lines starting
// with '#' or '/' are skipped, and leading blanks are trimmed. Each list sorts ignoring case, and
// functionArgs stays parallel to functions.
TEST(HelpNames, SortedIgnoringCaseAndSortedIntoTheirLists) {
  const RHelpNames names = ParseHelpNames(
      QStringLiteral("  draw_text(x,y,string)\n# a comment\n/ another\n\nc_red#\nBeta*\nalpha\n"
                     "Draw_a(x)\nodd#(x)*\n"));
  EXPECT_EQ(names.functions, (QStringList{"Draw_a", "draw_text"}));
  EXPECT_EQ(names.functionArgs, (QStringList{"(x)", "(x,y,string)"}));
  EXPECT_EQ(names.variables, (QStringList{"alpha", "Beta"}));
  EXPECT_EQ(names.constants, (QStringList{"c_red", "odd"}));
}

// Each line, ended by LF or CR LF, gives a snippet: the text before ':' is its name and the rest
// its body, while a line without ':' is all body. A caption doubles '&', turns '#' into a blank,
// and cuts anything past 40 characters to 40 plus " ...".
TEST(Snippets, LinesCaptionsAndExpansion) {
  const std::vector<RSnippet> snippets =
      ParseSnippets(QStringLiteral("if:if (|c|)#{#}\r\nplain\n\nA&B:x\n"));
  ASSERT_EQ(snippets.size(), 4U);
  EXPECT_EQ(snippets[0].name, QStringLiteral("if"));
  EXPECT_EQ(snippets[0].text, QStringLiteral("if (|c|)#{#}"));
  EXPECT_EQ(snippets[1].text, QStringLiteral("plain"));
  EXPECT_EQ(snippets[2].name, QString());  // an empty line is a snippet too
  EXPECT_EQ(SnippetCaption(snippets[3]), QStringLiteral("A&&B"));
  EXPECT_EQ(SnippetCaption({QStringLiteral("a#b"), {}}), QStringLiteral("a b"));
  EXPECT_EQ(SnippetCaption({QString(45, u'x'), {}}), QString(40, u'x') + QStringLiteral(" ..."));

  // In expansion, '#' breaks the line and indents the new row by the given amount. The first '|'
  // places the cursor and the second the anchor, and both are dropped from the text. With one
  // marker both sit on it; with none, both are 0, 0.
  const struct {
    const char* text;
    int indent;
    QStringList lines;
    int cursorRow, cursorCol, anchorRow, anchorCol;
  } cases[] = {
      {"a|b|c", 4, {"abc"}, 0, 1, 0, 2},
      {"abc", 0, {"abc"}, 0, 0, 0, 0},
      {"x|y", 0, {"xy"}, 0, 1, 0, 1},
      {"if (|c|)#{#}", 2, {"if (c)", "  {", "  }"}, 0, 4, 0, 5},
      // Markers on two rows keep each its row.
      {"a|b#c|d", 2, {"ab", "  cd"}, 0, 1, 1, 3},
      // A second marker left of the first on one row is moved to it.
      {"ab|c", 0, {"abc"}, 0, 2, 0, 2},
  };
  for (const auto& c : cases) {
    const RExpandedSnippet e = ExpandSnippet(QString::fromLatin1(c.text), c.indent);
    EXPECT_EQ(e.lines, c.lines) << c.text;
    EXPECT_EQ(e.cursorRow, c.cursorRow) << c.text;
    EXPECT_EQ(e.cursorCol, c.cursorCol) << c.text;
    EXPECT_EQ(e.anchorRow, c.anchorRow) << c.text;
    EXPECT_EQ(e.anchorCol, c.anchorCol) << c.text;
  }
}

class CompletionTest : public ::testing::Test {
 protected:
  CompletionTest() {
    SetHelpNames(ParseHelpNames(QStringLiteral(
        "draw_text(x,y,string)\ndraw_set_color(col)\nmax(x1,x2,...)\nmake_color_rgb(r,g,b)\n"
        "direction*\ndraw_mode#\n")));
    m_project.sprites.SetName(m_project.sprites.Add(), QStringLiteral("dragon"));
    m_project.scripts.SetName(m_project.scripts.Add(), QStringLiteral("draw_all"));
    m_project.constants.Append(QStringLiteral("DRAG"), QStringLiteral("1"));
    const int named = m_project.triggers.Add();
    m_project.triggers.Get(named)->i_name = QStringLiteral("Dragging");
    m_project.triggers.Get(named)->i_constname = QStringLiteral("dr_trigger");
    const int unnamed = m_project.triggers.Add();
    m_project.triggers.Get(unnamed)->i_name = QStringLiteral("drop");
    m_editor.SetNames(&m_names);
  }
  ~CompletionTest() override {
    SetHelpNames({});
    SetSnippets({});
  }

  void Put(const char* text, int row, int col) {
    m_editor.SetTheText(QString::fromLatin1(text));
    m_editor.ShowPosition(row, col);
  }

  platform::Preferences m_prefs;
  model::CProject m_project;
  CProjectNames m_names{m_project};
  CEditorModel m_editor{m_prefs};
};

// Offers come as functions, help constants, triggers by constant name, scripts and then sprites,
// each with its kind and argument text. Matching is case-sensitive, so "Dr" finds nothing while
// "DR" leads with the project constant DRAG. The trigger named drop is absent because only a
// trigger's constant name is matched.
TEST_F(CompletionTest, TheListOffersEveryKindInItsOrder) {
  QStringList offered;
  for (const RHelp& help : CompletionList(QStringLiteral("dr"), m_project)) {
    offered << help.kind + QLatin1Char(' ') + help.name + help.args;
  }
  EXPECT_EQ(offered, (QStringList{"function draw_set_color(col)", "function draw_text(x,y,string)",
                                  "constant draw_mode", "trigger dr_trigger(...)",
                                  "script draw_all(...)", "sprite dragon"}));
  EXPECT_TRUE(CompletionList(QStringLiteral("Dr"), m_project).empty());
  EXPECT_EQ(CompletionList(QStringLiteral("DR"), m_project).front().kind,
            QStringLiteral("constant (own)"));
}

// Show needs two or more characters of an unknown word outside a comment, and it takes the whole
// word around the cursor. With AutoCompletion off nothing happens unless the third argument is
// true. With a selection and the second argument true, the list hides.
TEST_F(CompletionTest, TheWordAtTheCursorDecidesWhetherTheListShows) {
  using EAction = RCompletionWord::EAction;
  const struct {
    const char* text;
    int col;
    EAction action;
    const char* word;
  } cases[] = {
      {"x = dr", 6, EAction::Show, "dr"},       {"x = d", 5, EAction::Hide, ""},  // one character
      {"x = draw_text", 13, EAction::Hide, ""},  // already a known name
      {"// dr", 5, EAction::Hide, ""},           // in a comment
      {"x = drx + 1", 5, EAction::Show, "drx"},  // the whole word around the cursor
  };
  for (const auto& c : cases) {
    Put(c.text, 0, c.col);
    const RCompletionWord word = CompletionWordAt(m_editor, false, false);
    EXPECT_EQ(word.action, c.action) << c.text;
    EXPECT_EQ(word.word, QLatin1String(c.word)) << c.text;
  }
  m_prefs.AutoCompletion = false;
  Put("x = dr", 0, 6);
  EXPECT_EQ(CompletionWordAt(m_editor, false, false).action, EAction::Nothing);
  EXPECT_EQ(CompletionWordAt(m_editor, false, true).action, EAction::Show);
  m_editor.SetCursorAndAnchor(0, 6, 0, 4);
  EXPECT_EQ(CompletionWordAt(m_editor, true, false).action, EAction::Hide);
}

// The cursor sits inside drxy, yet all four characters are replaced and the cursor moves to 4 + 9
// = 13. One Undo restores the old text, and the text reads back with a closing CR LF.
TEST_F(CompletionTest, AcceptingReplacesTheWholeWordAsOneStep) {
  Put("x = drxy + 1", 0, 6);
  ReplaceCompletion(m_editor, QStringLiteral("draw_text"));
  EXPECT_EQ(m_editor.GetTheText(), QStringLiteral("x = draw_text + 1\r\n"));
  EXPECT_EQ(m_editor.CursorCol(), 13);
  m_editor.Undo();
  EXPECT_EQ(m_editor.GetTheText(), QStringLiteral("x = drxy + 1\r\n"));
}

// On the way back to the open call, closed nested calls and commas inside quotes are skipped. An
// extra argument leaves the whole signature in before, as does a cursor on the name itself.
TEST_F(CompletionTest, ArgumentHelpFollowsTheArgumentAtTheCursor) {
  const struct {
    const char* text;
    int row, col;
    const char* before;
    const char* current;
    const char* after;
  } cases[] = {
      {"draw_text(1, max(2, 3), ", 0, 24, "draw_text(x,y,", "string", ")"},
      {"draw_text(", 0, 10, "draw_text(", "x", ",y,string)"},
      {"draw_text(1, 'a,b', ", 0, 20, "draw_text(x,y,", "string", ")"},
      {"draw_text(1,\n  2", 1, 3, "draw_text(x,", "y", ",string)"},
      {"draw_text (1", 0, 12, "", "", ""},                               // no call with a blank
      {"draw_text(1; 2", 0, 14, "", "", ""},                             // ";" ends the search
      {"draw_text(1, 2, 3, 4", 0, 20, "draw_text(x,y,string)", "", ""},  // too many commas
      {"a = draw_text", 0, 7, "draw_text(x,y,string)", "", ""},  // the name under the cursor
      {"unknown(1", 0, 9, "", "", ""},
  };
  for (const auto& c : cases) {
    Put(c.text, c.row, c.col);
    const RArgumentHelp help = ArgumentHelp(m_editor);
    EXPECT_EQ(help.before, QLatin1String(c.before)) << c.text;
    EXPECT_EQ(help.current, QLatin1String(c.current)) << c.text;
    EXPECT_EQ(help.after, QLatin1String(c.after)) << c.text;
  }
  m_prefs.ArgumentHelp = false;
  Put("draw_text(", 0, 10);
  EXPECT_EQ(ArgumentHelp(m_editor).before, QString());
}

// With CursorLine on, the cursor can stand past the end of the empty row, so the first snippet
// lands after four blanks. In the second, rows after the first are indented to the insertion
// column 7, so the '|' on row 2 ends at 7 + 4 = 11. The text after the cursor, w, follows the last
// row.
TEST_F(CompletionTest, ASnippetGoesInAtTheCursorAsOneStep) {
  SetSnippets({{QStringLiteral("abc"), QStringLiteral("a|b|c")},
               {QStringLiteral("block"), QStringLiteral("if (|x)#{#    |#}")}});
  Put("", 0, 0);
  m_prefs.CursorLine = true;
  m_editor.PlaceCursor(0, 4, false);
  InsertSnippet(m_editor, 0);
  EXPECT_EQ(m_editor.GetTheText(), QStringLiteral("    abc\r\n"));
  EXPECT_EQ(m_editor.SelectedText(), QStringLiteral("b"));
  EXPECT_EQ(m_editor.CursorCol(), 5);

  Put("z = 1; w", 0, 7);
  InsertSnippet(m_editor, 1);
  EXPECT_EQ(m_editor.GetTheText(),
            QStringLiteral("z = 1; if (x)\r\n       {\r\n           \r\n       }w\r\n"));
  EXPECT_EQ(m_editor.CursorRow(), 0);
  EXPECT_EQ(m_editor.CursorCol(), 11);
  EXPECT_EQ(m_editor.AnchorRow(), 2);
  EXPECT_EQ(m_editor.AnchorCol(), 11);
  m_editor.Undo();
  EXPECT_EQ(m_editor.GetTheText(), QStringLiteral("z = 1; w\r\n"));
}

}  // namespace
}  // namespace script
