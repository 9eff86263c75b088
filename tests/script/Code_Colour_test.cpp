/*
 * Tests of syntax colouring. ClassifyLine gives each character of an RLine a kind and stores in
 * endcolor the state the next line starts in: normal, or inside a comment or a quote. RecolorAll
 * colours every row and carries that state downward. RecolorLines recolours from the edited rows
 * onward only while a row's end state keeps changing. The fixture names resources so that some
 * clash with functions or with each other, and WordStart, WordEnd and CallNameStart are tested on
 * a single line of text.
 */
#include "script/Code_Colour.h"

#include "model/Project.h"
#include "script/Script_Names.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <random>

namespace script {
namespace {

// The classes of a line as one digit per character.
QString Classes(const RLine& line) {
  // Each kind is added to '0', so the expected strings read column by column; this relies on kinds
  // staying below ten.
  QString digits;
  for (const RChar& c : line.chars) {
    digits += QChar(u'0' + c.kind);
  }
  return digits;
}

class CodeColourTest : public ::testing::Test {
 protected:
  CodeColourTest() {
    Name(m_project.backgrounds, "bk_a");
    Name(m_project.backgrounds, "other");
    Name(m_project.sprites, "spr");
    Name(m_project.scripts, "instance_create");  // a script named like a function
    Name(m_project.scripts, "scr");
    Name(m_project.paths, "scr");  // a path named like a script: the script wins
    Name(m_project.rooms, "rm");
    Name(m_project.paths, "pth");
    const int trigger = m_project.triggers.Add();
    m_project.triggers.Get(trigger)->i_constname = QStringLiteral("tr_go");
    m_project.constants.Append(QStringLiteral("MAX"), QStringLiteral("3"));
  }
  static void Name(model::CResourceList& list, const char* name) {
    list.SetName(list.Add(), QString::fromLatin1(name));
  }

  model::CProject m_project;
  CProjectNames m_names{m_project};
};

// Besides the classes, each case checks the state left open at the end of the line. An unclosed
// block comment or quote carries on, while a line comment ends with its line.
TEST_F(CodeColourTest, EveryKindOfTokenInOneLine) {
  const struct {
    const char* text;
    const char* classes;
    std::int32_t end;
  } cases[] = {
      {"if x {y}", "11050151", kStateNormal},
      {"other bk_a spr rm scr pth tr_go", "1111108888088808807770888044444", kStateNormal},
      {"instance_create(1) draw_text MAX pi", "77777777777777702006666666660444044", kStateNormal},
      {"speed score Begin", "55555055555000000", kStateNormal},
      {"1.2.3 $fF $g x1", "222220222020000", kStateNormal},
      {"a /*/ b", "0033300", kStateNormal},  // "/*/" is a whole comment
      {"a /* b", "003333", kStateComment},
      {"a // b */", "003333333", kStateNormal},
      {"'a\"b' \"c'", "222220222", kStateDoubleQuote},
      {"x = 'it", "5000222", kStateSingleQuote},
  };
  for (const auto& c : cases) {
    RLine line(QString::fromLatin1(c.text));
    ClassifyLine(line, kStateNormal, m_names);
    EXPECT_EQ(Classes(line).toStdString(), c.classes) << c.text;
    EXPECT_EQ(line.endcolor, c.end) << c.text;
  }
}

TEST_F(CodeColourTest, ALineGoesOnWithWhatTheLineBeforeLeftOpen) {
  const struct {
    std::int32_t state;
    const char* text;
    const char* classes;
    std::int32_t end;
  } cases[] = {
      {kStateComment, "/ a */ x", "33333305", kStateNormal},  // a "/" in column 0 never closes
      {kStateComment, "still", "33333", kStateComment},
      {kStateSingleQuote, "a\"b' 1", "222202", kStateNormal},
      {kStateDoubleQuote, "a'b", "222", kStateDoubleQuote},
  };
  for (const auto& c : cases) {
    RLine line(QString::fromLatin1(c.text));
    ClassifyLine(line, c.state, m_names);
    EXPECT_EQ(Classes(line).toStdString(), c.classes) << c.text;
    EXPECT_EQ(line.endcolor, c.end) << c.text;
  }
}

// Rows 0 to 5 are coloured first. Row 2 then lies inside the comment opened on row 1, and row 4
// follows the comment's close on row 3.
TEST_F(CodeColourTest, RecolouringGoesOnWhileTheStatesChange) {
  RLines lines;
  for (const char* text : {"a", "b /* c", "d", "e */ f", "g", "h"}) {
    lines.emplace_back(QString::fromLatin1(text));
  }
  const int last = static_cast<int>(lines.size()) - 1;
  RecolorAll(lines, last, m_names);
  EXPECT_EQ(Classes(lines[2]), QStringLiteral("3"));
  EXPECT_EQ(Classes(lines[4]), QStringLiteral("0"));

  // Closing the comment early recolours the rows it reached, and stops where states agree.
  lines[1].SetText(QStringLiteral("b /* c */"));
  lines[5].chars[0].kind = kKeywordText;  // a mark that a walk past row 4 would wipe out
  // Only row 1 is named as edited, and it now ends in the normal state, so rows 2 and 3 are
  // recoloured. At row 3 the end state matches what it was before, so row 4 onward is left alone.
  RecolorLines(lines, last, 1, 1, m_names);
  EXPECT_EQ(Classes(lines[2]), QStringLiteral("0"));
  EXPECT_EQ(Classes(lines[3]), QStringLiteral("000000"));
  EXPECT_EQ(lines[5].chars[0].kind, kKeywordText);
}

// Seeded edits of random rows: recolouring from the edited rows always gives what colouring
// everything gives.
TEST_F(CodeColourTest, IncrementalRecolouringEqualsColouringAll) {
  const QStringList pieces{"/*", "*/", "'", "\"", "//", "x", " if ", "obj_a", "12", "{", "\n"};
  std::mt19937 random(7);
  RLines lines(20, RLine(QStringLiteral("a = b")));
  RecolorAll(lines, 19, m_names);
  for (int step = 0; step < 2000; ++step) {
    const int row = static_cast<int>(random() % lines.size());
    QString text;
    for (int n = static_cast<int>(random() % 4); n >= 0; --n) {
      QString piece = pieces[static_cast<qsizetype>(random() % pieces.size())];
      // A row cannot hold a line break, so the newline piece adds nothing.
      text += piece == QLatin1String("\n") ? QString() : piece;
    }
    lines[static_cast<std::size_t>(row)].SetText(text);
    const int last = static_cast<int>(lines.size()) - 1;
    RecolorLines(lines, last, row, row, m_names);
    RLines all = lines;
    RecolorAll(all, last, m_names);
    for (std::size_t r = 0; r < lines.size(); ++r) {
      ASSERT_EQ(Classes(lines[r]), Classes(all[r])) << "step " << step << " row " << r;
      ASSERT_EQ(lines[r].endcolor, all[r].endcolor) << "step " << step << " row " << r;
    }
  }
}

// Columns index the text: draw_text spans 4 to 13 and x_1 spans 15 to 18. Past the end, WordStart
// returns the column unchanged while WordEnd stops at the length, 22.
TEST(WordBoundaries, StartEndAndCallNames) {
  const QString text = QStringLiteral("a = draw_text (x_1, y)");
  const struct {
    int column;
    int start;
    int end;
    int call;
  } cases[] = {
      {0, 0, 1, 0},      // before "a"
      {1, 0, 1, 0},      // just after "a"
      {6, 4, 13, 4},     // inside draw_text
      {14, 14, 14, 4},   // the "(": back over "( " then over draw_text
      {18, 15, 18, 15},  // after x_1
      {30, 30, 22, 22},  // beyond the text
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WordStart(text, c.column), c.start) << c.column;
    EXPECT_EQ(WordEnd(text, c.column), c.end) << c.column;
    EXPECT_EQ(CallNameStart(text, c.column), c.call) << c.column;
  }
}

}  // namespace
}  // namespace script
