#include "script/Code_Generator.h"

#include "model/Project.h"
#include "script/Code_Check.h"
#include "script/Script_Names.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <cctype>
#include <string>

namespace script::code_generator {
namespace {

// The generator serves the checker's benchmark, which is only worth its figures while every
// program it writes is valid code and its Lua twin says the same thing in Lua's own words.
class CodeGeneratorTest : public ::testing::Test {
 protected:
  CodeGeneratorTest() { FillProject(m_project, m_names); }

  // "" when the checker accepts the program, else the error with the line it is in.
  std::string Rejection(const RProgram& program) {
    if (CheckCode(program.ours, m_lookups)) {
      return {};
    }
    const RCodeError& error = LastCodeError();
    const QStringList lines = program.ours.split(QLatin1Char('\n'));
    const QString line =
        error.line >= 1 && error.line <= lines.size() ? lines[error.line - 1] : QString();
    return "line " + std::to_string(error.line) + " column " + std::to_string(error.column) + ": " +
           error.message.toStdString() + "\n  " + line.toStdString();
  }

  RNames m_names = MakeNames(300, 20);
  model::CProject m_project;
  CProjectNames m_lookups{m_project};
};

TEST_F(CodeGeneratorTest, EveryProgramIsValidCodeOfTheSizeAsked) {
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    const int lines = 1 + static_cast<int>(seed * 37 % 400);
    const RProgram program = GenerateProgram(seed, lines, m_names);
    ASSERT_EQ(Rejection(program), "") << "seed " << seed << ", " << lines << " lines";
    EXPECT_EQ(program.lines, lines) << seed;
    EXPECT_EQ(program.ours.count(QLatin1Char('\n')) + 1, lines) << seed;
    EXPECT_EQ(std::count(program.lua.begin(), program.lua.end(), '\n') + 1, lines) << seed;
  }
}

TEST_F(CodeGeneratorTest, ALargeProgramIsValidToo) {
  const RProgram program = GenerateProgram(7, 20000, m_names);
  EXPECT_EQ(Rejection(program), "");
  EXPECT_EQ(program.lines, 20000);
}

TEST_F(CodeGeneratorTest, TheSeedAloneDecidesTheText) {
  const RProgram first = GenerateProgram(42, 300, m_names);
  const RProgram again = GenerateProgram(42, 300, m_names);
  EXPECT_EQ(first.ours, again.ours);
  EXPECT_EQ(first.lua, again.lua);
  for (const std::uint32_t seed : {41u, 43u, 4242u}) {
    const RProgram other = GenerateProgram(seed, 300, m_names);
    EXPECT_NE(other.ours, first.ours) << seed;
    EXPECT_NE(other.lua, first.lua) << seed;
  }
}

// Programs that never used a construct would leave its checking out of the figures.
TEST_F(CodeGeneratorTest, ProgramsUseEveryForm) {
  QString all;
  std::string lua;
  for (std::uint32_t seed = 1; seed <= 30; ++seed) {
    const RProgram program = GenerateProgram(seed, 400, m_names);
    all += program.ours;
    lua += program.lua;
  }
  for (const char* form :
       {"if ",     " then ",  "else if", "} else {", "while ",   "do {",  "} until ", "for (",
        "repeat ", "with (",  "switch ", "case ",    "default:", "begin", "var ",     "globalvar ",
        "exit",    "return ", "break",   "continue", "$",        " div ", " mod ",    " xor ",
        " ^^ ",    " <> ",    " := ",    " += ",     " ^= ",     "!",     "not ",     "~",
        "[",       ", ",      "].",      "global.",  "other.",   "'",     "\"",       "//",
        "/*",      "spr_",    "scr_"}) {
    EXPECT_TRUE(all.contains(QLatin1String(form))) << form;
  }
  for (const char* form : {"local ", "goto continue_", "::continue_", "elseif ", "repeat", "until ",
                           "0x", "//", " % ", "--[[ ", "do return end", "][", "~="}) {
    EXPECT_NE(lua.find(form), std::string::npos) << form;
  }
}

// Tests here cannot run Lua, so they look for what only our language writes. Strings and
// comments hold plain words, so any of these in the Lua text is a form left unlowered.
TEST_F(CodeGeneratorTest, TheLuaTextHoldsNoneOfOurOwnForms) {
  std::string lua;
  for (std::uint32_t seed = 1; seed <= 30; ++seed) {
    lua += GenerateProgram(seed, 400, m_names).lua;
  }
  for (const char* symbol : {"+=", "-=", "*=", "/=", "|=", "&=", "^=", ":=", "!=", "<>",
                             "&&", "||", "^^", "!",  "$",  "{",  "}",  "/*", "*/", "^"}) {
    EXPECT_EQ(lua.find(symbol), std::string::npos) << symbol;
  }
  // Words only as whole words: built-in names such as "cr_default" may hold them.
  const auto isNamePart = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  };
  for (const std::string word : {"div", "mod", "xor", "begin", "switch", "case", "default", "var",
                                 "globalvar", "with", "exit", "continue"}) {
    for (std::size_t at = lua.find(word); at != std::string::npos; at = lua.find(word, at + 1)) {
      const bool whole = (at == 0 || !isNamePart(lua[at - 1])) &&
                         (at + word.size() == lua.size() || !isNamePart(lua[at + word.size()]));
      EXPECT_FALSE(whole) << word << " in: " << lua.substr(lua.rfind('\n', at) + 1, 80);
    }
  }
}

}  // namespace
}  // namespace script::code_generator
