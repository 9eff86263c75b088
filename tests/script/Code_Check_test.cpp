/*
 * Tests of the script checker. CheckCode and CheckExpression return whether the text passes and
 * leave the last error in ErrorLine, ErrorColumn and ErrorMessage. The fixture's Result folds
 * those three into one string, so each case can be checked with a single EXPECT_EQ. The fixture
 * project holds a script, a sprite and a trigger constant, reached through CProjectNames. The
 * cases cover accepted code, each error message with its line and column, expressions checked only
 * to their end, ErrorAt clamping, a depth limit on nesting, and the overloads that take no names.
 */
#include "script/Code_Check.h"

#include "model/Project.h"
#include "script/Script_Names.h"

#include <gtest/gtest.h>

#include <string>

namespace script {
namespace {

// A project with a script, a sprite and a trigger constant, whose names the checker sees.
class CodeCheckTest : public ::testing::Test {
 protected:
  // m_names is built before this body runs, so the tests rely on the checker seeing names that are
  // added to the project afterwards.
  CodeCheckTest() {
    m_project.scripts.SetName(m_project.scripts.Add(), QStringLiteral("scr_move"));
    m_project.sprites.SetName(m_project.sprites.Add(), QStringLiteral("spr_player"));
    m_project.triggers.Get(m_project.triggers.Add())->i_constname = QStringLiteral("tr_ready");
  }

  // "" when valid, else "line L col C: message".
  std::string Code(const char* text) { return Result(CheckCode(QString::fromUtf8(text), m_names)); }
  std::string Expression(const char* text) {
    return Result(CheckExpression(QString::fromUtf8(text), m_names));
  }
  // On success the error message must already be empty, so a message left over from an earlier
  // failed check fails the test. The error readers are queried after each call and before the next
  // one.
  static std::string Result(bool valid) {
    if (valid) {
      EXPECT_TRUE(ErrorMessage().isEmpty());
      return {};
    }
    return "line " + std::to_string(ErrorLine()) + " col " + std::to_string(ErrorColumn()) + ": " +
           ErrorMessage().toStdString();
  }

  model::CProject m_project;
  // Declared after m_project so that the project it is built from exists first.
  CProjectNames m_names{m_project};
};

// The checker is lenient here: semicolons and then or do are optional, and unclosed comments and
// strings run to the end. Case and default are accepted outside a switch, unknown variables pass,
// a trailing comma in a call passes, and scr_move takes both zero and sixteen arguments.
TEST_F(CodeCheckTest, ValidCode) {
  for (const char* text : {
           "",
           "  // only a comment\r\n/* and another */",
           "/*/ a = 1",
           "/* never closed",
           "a = 1 b = 2",
           "x := 3; y += 4;; z -= 5; w *= 2 v /= 2 u |= 1 t &= 1 s ^= 1",
           "if a b = 1",
           "if (a > 1) then { b = 2 } else c = 3",
           "if c a = 1; else b = 2",
           "while x < 10 do x += 1",
           "do x += 1 until x > 10",
           "for (i = 0; i < 10; i += 1) a[i] = i",
           "for (i = 0 i < 10 i += 1) { }",
           "repeat 3 instance_create(x, y, 0)",
           "with (other) do speed = 0",
           "exit; break; continue",
           "return a + b * c",
           "switch (x) { case 1: a = 1 break case spr_player: default: b = 2 }",
           "case 4: default:",
           "var a, b c; globalvar g",
           "var a spr_player = 1",
           "begin a = 1 end",
           "{ a = 1; }",
           "a = !b and not c or d xor e && f || g ^^ h",
           "a = 1 div 2 mod 3 | 4 & 5 ^ 6 << 7 >> 8 + ~9 - -1",
           "a = b == c != d <> e <= f >= g < h > i = j",
           "a = 'one' + \"two\" + 'never closed",
           "a = 1.2.3 + $FFa0 + .5",
           "obj.arr[0] = other.x.y[1, 2]",
           "a[] = 1",
           "c_red = 1",
           "scr_move(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)",
           "scr_move()",
           "instance_destroy()",
           "show_message('hi',)",
           "choose(1, 2, 3, 4)",
           "a = self.x + global.score",
       }) {
    EXPECT_EQ(Code(text), "") << text;
  }
}

// Columns count from 1; in "a 5" the variable a is followed at column 3 by a number where an
// assignment operator must come. The cases also fix the order of reports: a symbol the scanner
// rejects comes first, then an unknown function anywhere in the text, then the first grammar
// error.
TEST_F(CodeCheckTest, EveryErrorWithItsPlace) {
  const struct {
    const char* text;
    const char* result;
  } cases[] = {
      {"a = 1 `", "line 1 col 7: Unexpected symbol."},
      // The comment's own "*" may close it.
      {"/*/ a whole", "line 1 col 7: Assignment operator expected."},
      {"a = 1\r\nb = \xC3\xA9", "line 2 col 5: Unexpected symbol."},
      {"no_such_thing(1)", "line 1 col 1: Unknown function or script: no_such_thing"},
      // An unknown function anywhere comes before an earlier error of the grammar.
      {"a = = 1\nfoo(2)", "line 2 col 1: Unknown function or script: foo"},
      {"a = 1 `\nfoo(2)", "line 1 col 7: Unexpected symbol."},
      {"a 5", "line 1 col 3: Assignment operator expected."},
      {"{ a = 1 } b = 2", "line 1 col 11: Program ends before end of the code."},
      {"{ a = 1 };", "line 1 col 10: Program ends before end of the code."},
      {"if a { b = 1", "line 1 col 12: Symbol } expected."},
      {"do a = 1 while b", "line 1 col 10: Keyword until expected."},
      {"for i = 0", "line 1 col 5: Symbol ( expected."},
      {"for (i = 0; i < 1; i += 1 a = 1", "line 1 col 27: Symbol ) expected."},
      {"switch x a = 1", "line 1 col 10: Symbol { expected."},
      {"switch x { case 1 a = 2 }", "line 1 col 19: Symbol : expected."},
      {"default a", "line 1 col 9: Symbol : expected."},
      {"if a", "line 1 col 4: Unexpected end of code reached."},
      {"a = )", "line 1 col 5: Unexpected symbol in expression."},
      {"a = (1 + 2", "line 1 col 10: Symbol ) expected."},
      {"a = b[1 2]", "line 1 col 9: Symbol , or ] expected."},
      {"a = b[1", "line 1 col 7: Symbol ] expected."},
      {"a = other.spr_player", "line 1 col 11: Variable name expected."},
      {"a = other.(b)", "line 1 col 11: Variable name expected."},
      // ".5" is a number, so a new statement starts there.
      {"a = other.5", "line 1 col 11: Assignment operator expected."},
      {"instance_destroy(1 2)", "line 1 col 20: Symbol , or ) expected."},
      {"instance_destroy(1", "line 1 col 18: Symbol ) expected."},
      {"instance_destroy(", "line 1 col 17: Symbol ) expected."},
      {"show_message(1, 2)", "line 1 col 18: Wrong number of arguments to function or script."},
      {"scr_move(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17)",
       "line 1 col 51: Wrong number of arguments to function or script."},
      // Line breaks: CR, LF and CR LF count once each; a break itself is column 0.
      {"a = 1\rb = 2\nc = 3\r\nd 4", "line 4 col 3: Assignment operator expected."},
      {"a = 1\r\n\r\nif", "line 3 col 2: Unexpected symbol in expression."},
      {"a = 1\r\n\r\nb", "line 3 col 1: Assignment operator expected."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Code(c.text), c.result) << c.text;
  }
}

// Only one expression is read and whatever follows it is ignored. An unknown function or a bad
// symbol inside that expression is still reported, and empty text passes.
TEST_F(CodeCheckTest, ExpressionsAreCheckedUpToTheirEnd) {
  EXPECT_EQ(Expression(""), "");
  EXPECT_EQ(Expression("x + 1 this is not looked at"), "");
  EXPECT_EQ(Expression("instance_number(spr_player) > 2"), "");
  EXPECT_EQ(Expression(")"), "line 1 col 1: Unexpected symbol in expression.");
  EXPECT_EQ(Expression("x + `"), "line 1 col 5: Unexpected symbol.");
  EXPECT_EQ(Expression("nothing(1)"), "line 1 col 1: Unknown function or script: nothing");
}

TEST_F(CodeCheckTest, ErrorPositionsAreClampedToTheText) {
  const QString text = QStringLiteral("ab\r\ncd");
  const struct {
    std::int32_t position;
    std::int32_t line;
    std::int32_t column;
  } cases[] = {{-5, 1, 1}, {0, 1, 1}, {1, 1, 1}, {3, 2, 0}, {4, 2, 0}, {5, 2, 1}, {99, 2, 2}};
  for (const auto& c : cases) {
    const RCodeError error = ErrorAt(text, c.position, QStringLiteral("m"));
    EXPECT_EQ(error.line, c.line) << c.position;
    EXPECT_EQ(error.column, c.column) << c.position;
  }
  EXPECT_EQ(ErrorAt(QString(), 1, QString()).line, 1);
}

// Parentheses, negations, blocks and if statements each nest. A thousand levels must pass, while a
// million must stop with the checker's own message rather than overflow the stack.
TEST_F(CodeCheckTest, DeepNestingFailsInsteadOfOverflowing) {
  const auto repeated = [](const char* text, int times) {
    return QString::fromLatin1(text).repeated(times);
  };
  // A thousand levels of every construct check; a million give our own message.
  const QString fine[] = {
      QStringLiteral("a = ") + repeated("(", 1000) + QStringLiteral("1") + repeated(")", 1000),
      QStringLiteral("a = ") + repeated("!", 1000) + QStringLiteral("1"),
      repeated("{", 1000) + repeated("}", 1000),
      repeated("if x ", 1000) + QStringLiteral("a = 1"),
  };
  for (const QString& text : fine) {
    EXPECT_TRUE(CheckCode(text, m_names)) << ErrorMessage().toStdString();
  }
  const QString deep[] = {
      QStringLiteral("a = ") + repeated("(", 1000000),
      QStringLiteral("a = ") + repeated("!", 1000000),
      repeated("{", 1000000),
      repeated("if x ", 1000000),
  };
  // The unclosed openers would be errors anyway, so pinning the message shows that the depth limit
  // is hit first.
  for (const QString& text : deep) {
    EXPECT_FALSE(CheckCode(text, m_names));
    EXPECT_EQ(ErrorMessage(), QStringLiteral("Code is nested too deeply."));
  }
}

// The overloads without a names argument do not see the fixture's project: built-in functions
// still pass, but scr_move does not.
TEST_F(CodeCheckTest, TheOpenProjectsNamesAreUsedWithoutOne) {
  EXPECT_TRUE(CheckCode(QStringLiteral("instance_create(0, 0, 0)")));
  EXPECT_FALSE(CheckCode(QStringLiteral("scr_move()")));
  EXPECT_EQ(ErrorMessage(), QStringLiteral("Unknown function or script: scr_move"));
  EXPECT_TRUE(CheckExpression(QStringLiteral("1 + 2")));
}

}  // namespace
}  // namespace script
