/*
 * Checks BuildHelpNames, which combines a source listing every built-in function's signature with
 * the table of built-in names to make the editor's "fnames" text. That text holds a header line,
 * then the functions in source order, then variables marked "*", then constants marked "#". A
 * small table and a numbered source pin down the order of the output and each error with its line.
 * The shipped source is checked against the real table by reading the result back under the
 * editor's own rules. WriteHelpNamesFile is checked for writing only from a valid source.
 */
#include "script/Help_Source.h"

#include "script/Builtin_Names.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

#include <string>

namespace script {
namespace {

// It appears in the errors only as their "f.txt:" prefix, with the line number after it when there
// is one.
const QString kPath = QStringLiteral("f.txt");

// A small table shaped like the language's: a function of any count, one without arguments,
// one registered twice, one that is an instance variable as well.
CBuiltinNames SmallTable() {
  CBuiltinNames names;
  // The expected output lists global then local variables, and constants, in the order they are
  // added here. Adding "show_message" twice puts it in the output only once.
  names.AddFunction(QStringLiteral("draw_text"), 3);
  names.AddFunction(QStringLiteral("choose"), kAnyArgumentCount);
  names.AddFunction(QStringLiteral("game_end"), 0);
  names.AddFunction(QStringLiteral("sqrt"), 1);
  names.AddFunction(QStringLiteral("show_message"), 1);
  names.AddFunction(QStringLiteral("path_scale"), 3);
  names.AddFunction(QStringLiteral("show_message"), 1);
  names.AddGlobalVariable(QStringLiteral("score"));
  names.AddGlobalVariable(QStringLiteral("room"));
  names.AddLocalVariable(QStringLiteral("x"));
  names.AddLocalVariable(QStringLiteral("path_scale"));
  names.AddConstant(QStringLiteral("c_red"));
  names.AddConstant(QStringLiteral("pi"));
  return names;
}

// Line numbers matter: the cases below name them.
const QString kGoodSource = QStringLiteral(
    "# the test's functions\n"           // 1
    "draw_text(x,y,str)\n"               // 2
    "choose(val1,val2,...)\n"            // 3
    "game_end()\n"                       // 4
    "\n"                                 // 5
    "sqrt(x)\n"                          // 6
    "show_message(str)\n"                // 7
    "path_scale(ind,xscale,yscale)\n");  // 8

// What the editor makes of an "fnames" text: its reader's rules, independent of the builder.
struct RReadBack {
  QStringList functions;
  QStringList arguments;
  QStringList variables;
  QStringList constants;
};

RReadBack ReadLikeTheEditor(const QString& text) {
  // The checks run in this order: "#" anywhere marks a constant and "*" a variable, before "("
  // marks a function. A function line whose arguments held "#" or "*" would therefore be misread,
  // which is why the builder rejects such argument names.
  RReadBack read;
  for (const QString& raw : text.split(QLatin1Char('\n'))) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char('/'))) {
      continue;
    }
    if (const qsizetype at = line.indexOf(QLatin1Char('#')); at >= 0) {
      read.constants.append(line.left(at));
    } else if (const qsizetype star = line.indexOf(QLatin1Char('*')); star >= 0) {
      read.variables.append(line.left(star));
    } else if (const qsizetype open = line.indexOf(QLatin1Char('(')); open >= 0) {
      read.functions.append(line.left(open));
      // The arguments are kept parallel to functions, from "(" to the end of the line.
      read.arguments.append(line.mid(open));
    } else {
      read.variables.append(line);
    }
  }
  return read;
}

// Printable, so that a failed comparison shows the texts.
std::string Lines(const QStringList& lines) {
  return lines.join(QLatin1Char('\n')).toStdString();
}

QSet<QString> AsSet(const QStringList& list) {
  // Sets drop order and duplicates, so the tests compare the list sizes as well.
  return QSet<QString>(list.begin(), list.end());
}

TEST(HelpSource, AWholeSourceGivesFunctionsThenVariablesThenConstants) {
  QStringList errors;
  // Leading blanks and a trailing carriage return around "sqrt(x)" are accepted and trimmed,
  // unlike blanks inside a line. Comment lines and empty lines do not reach the output.
  const std::optional<QString> built = BuildHelpNames(
      kPath, QString(kGoodSource).replace(QStringLiteral("sqrt(x)"), QStringLiteral("  sqrt(x)\r")),
      SmallTable(), errors);
  ASSERT_TRUE(built.has_value()) << Lines(errors);
  EXPECT_EQ(built->toStdString(),
            std::string("# Made by vorzel-fnamesbuild from fnames-src/functions.txt: change "
                        "that, not this.\n"
                        "draw_text(x,y,str)\n"
                        "choose(val1,val2,...)\n"
                        "game_end()\n"
                        "sqrt(x)\n"
                        "show_message(str)\n"
                        "path_scale(ind,xscale,yscale)\n"
                        "score*\n"
                        "room*\n"
                        "x*\n"
                        "path_scale*\n"
                        "c_red#\n"
                        "pi#\n"));
  EXPECT_TRUE(errors.isEmpty());
}

TEST(HelpSource, EveryBrokenRuleIsReportedWithItsLine) {
  const struct {
    const char* from;
    const char* to;
    QStringList errors;
  } cases[] = {
      {"sqrt(x)\n", "", {R"e(f.txt: the built-in function "sqrt" is missing)e"}},
      {"sqrt(x)", "sqrt (x)", {"f.txt:6: blanks inside the line"}},
      {"sqrt(x)", "sqrt(x,\ty)", {"f.txt:6: blanks inside the line"}},
      {"sqrt(x)", "sqrt", {R"e(f.txt:6: no "(" after the function name)e"}},
      {"sqrt(x)", "sqrt(x", {R"e(f.txt:6: no ")" at the end of the line)e"}},
      {"sqrt(x)",
       "(x)",
       {R"e(f.txt:6: no function name before "(")e",
        R"e(f.txt: the built-in function "sqrt" is missing)e"}},
      {"sqrt(x)",
       "Sqrt(x)",
       {R"e(f.txt:6: "Sqrt" is no built-in function)e",
        R"e(f.txt: the built-in function "sqrt" is missing)e"}},
      // Registered twice, missing once.
      {"show_message(str)",
       "sqrt(y)",
       {R"e(f.txt:7: "sqrt" is given twice, first on line 6)e",
        R"e(f.txt: the built-in function "show_message" is missing)e"}},
      {"sqrt(x)", "sqrt(x,y)", {R"e(f.txt:6: "sqrt" takes 1 argument, not 2)e"}},
      {"sqrt(x)", "sqrt()", {R"e(f.txt:6: "sqrt" takes 1 argument, not 0)e"}},
      {"game_end()", "game_end(now)", {R"e(f.txt:4: "game_end" takes no arguments, not 1)e"}},
      {"draw_text(x,y,str)",
       "draw_text(x,y,str,font)",
       {R"e(f.txt:2: "draw_text" takes 3 arguments, not 4)e"}},
      {"draw_text(x,y,str)",
       "draw_text(x,y,...)",
       {R"e(f.txt:2: "draw_text" takes 3 arguments, not any number)e"}},
      {"choose(val1,val2,...)",
       "choose(val1,val2)",
       {R"e(f.txt:3: "choose" takes any number of arguments: end the list with "...")e"}},
      {"choose(val1,val2,...)",
       "choose(val1,...,val2)",
       {R"e(f.txt:3: "choose": "..." may only end the list)e"}},
      {"draw_text(x,y,str)",
       "draw_text(x,,str)",
       {R"e(f.txt:2: "draw_text": an argument name is empty)e"}},
      {"draw_text(x,y,str)",
       "draw_text(x,y,)",
       {R"e(f.txt:2: "draw_text": an argument name is empty)e"}},
      // The editor would take a line holding "#" or "*" for a constant or a variable.
      {"draw_text(x,y,str)",
       "draw_text(x,y,s#r)",
       {R"e(f.txt:2: "draw_text": "s#r" is no argument name (letters, digits and "_"))e"}},
      {"draw_text(x,y,str)",
       "draw_text(x,y*2,str)",
       {R"e(f.txt:2: "draw_text": "y*2" is no argument name (letters, digits and "_"))e"}},
      {"draw_text(x,y,str)",
       "draw_text(x,y,str))",
       {R"e(f.txt:2: "draw_text": "str)" is no argument name (letters, digits and "_"))e"}},
      // A broken line does not hide the next one.
      {"choose(val1,val2,...)\ngame_end()",
       "choose(val1)\ngame_end(now)",
       {R"e(f.txt:3: "choose" takes any number of arguments: end the list with "...")e",
        R"e(f.txt:4: "game_end" takes no arguments, not 1)e"}},
  };
  const CBuiltinNames names = SmallTable();
  for (const auto& c : cases) {
    const QString source =
        QString(kGoodSource).replace(QString::fromUtf8(c.from), QString::fromUtf8(c.to));
    SCOPED_TRACE(source.toStdString());
    ASSERT_NE(source, kGoodSource);
    QStringList errors;
    EXPECT_FALSE(BuildHelpNames(kPath, source, names, errors).has_value());
    EXPECT_EQ(Lines(errors), Lines(c.errors));
  }
}

TEST(HelpSource, AnEmptySourceNamesTheFirstTwentyMissingFunctionsAndCountsTheRest) {
  CBuiltinNames names;
  // Twenty-five functions, f0 to f24, and none of them in the source: the first twenty are named
  // in the order they were added, and one more line counts the other five, 21 errors in all.
  for (int i = 0; i < 25; ++i) {
    names.AddFunction(QStringLiteral("f%1").arg(i), 0);
  }
  QStringList errors;
  EXPECT_FALSE(BuildHelpNames(kPath, QStringLiteral("# nothing yet\n"), names, errors));
  ASSERT_EQ(errors.size(), 21);
  EXPECT_EQ(errors.front().toStdString(), R"e(f.txt: the built-in function "f0" is missing)e");
  EXPECT_EQ(errors[19].toStdString(), R"e(f.txt: the built-in function "f19" is missing)e");
  EXPECT_EQ(errors.back().toStdString(), "f.txt: 5 more built-in functions are missing");
}

TEST(HelpSource, TheShippedSourceBuildsIntoEveryBuiltinName) {
  const QString path =
      testing_support::ShippedDataFolder() + QStringLiteral("fnames-src/functions.txt");
  QStringList errors;
  // This call is given no table, and its result is checked against BuiltinNames() below.
  const std::optional<QString> built =
      BuildHelpNames(path, QString::fromUtf8(testing_support::ReadWholeFile(path)), errors);
  ASSERT_TRUE(built.has_value()) << Lines(errors);

  const CBuiltinNames& names = BuiltinNames();
  QSet<QString> functions;
  for (std::int32_t i = 0; i < names.FunctionCount(); ++i) {
    functions.insert(names.FunctionName(i));
  }
  QSet<QString> variables;
  for (std::int32_t i = 0; i < names.GlobalVariableCount(); ++i) {
    variables.insert(names.GlobalVariableName(i));
  }
  for (std::int32_t i = 0; i < names.LocalVariableCount(); ++i) {
    variables.insert(names.LocalVariableName(i));
  }
  QSet<QString> constants;
  for (std::int32_t i = 0; i < names.ConstantCount(); ++i) {
    constants.insert(names.ConstantName(i));
  }

  // Equal sets together with equal sizes show that each name appears exactly once: no function is
  // missing, added or repeated, and the same holds for variables and constants.
  const RReadBack read = ReadLikeTheEditor(*built);
  EXPECT_EQ(read.functions.size(), 1261);
  EXPECT_EQ(AsSet(read.functions), functions);
  // Global and local variables are both written with "*", so the editor reads them as one list.
  EXPECT_EQ(read.variables.size(), names.GlobalVariableCount() + names.LocalVariableCount());
  EXPECT_EQ(AsSet(read.variables), variables);
  EXPECT_EQ(read.constants.size(), names.ConstantCount());
  EXPECT_EQ(AsSet(read.constants), constants);
  // The argument help shows the text from "(" on.
  const qsizetype drawText = read.functions.indexOf(QStringLiteral("draw_text"));
  ASSERT_GE(drawText, 0);
  EXPECT_EQ(read.arguments[drawText], QStringLiteral("(x,y,str)"));
}

TEST(HelpSource, TheFileIsWrittenOnlyFromAWholeSource) {
  const QString folder = testing_support::FreshFolder();
  const QString source = folder + QStringLiteral("functions.txt");
  const QString out = folder + QStringLiteral("out/fnames");

  testing_support::WriteWholeFile(
      source, testing_support::ReadWholeFile(testing_support::ShippedDataFolder() +
                                             QStringLiteral("fnames-src/functions.txt")));
  QStringList errors;
  // The output path lies in a subfolder "out" of the fresh folder.
  ASSERT_TRUE(WriteHelpNamesFile(source, out, errors)) << Lines(errors);
  const QByteArray written = testing_support::ReadWholeFile(out);
  // The newline on each side makes this match a whole line of the written file.
  EXPECT_TRUE(written.contains("\ndraw_text(x,y,str)\n"));

  // A broken source leaves the last good file as it was.
  testing_support::WriteWholeFile(source, "draw_text(x,y)\n");
  EXPECT_FALSE(WriteHelpNamesFile(source, out, errors));
  EXPECT_TRUE(
      errors.contains(source + QStringLiteral(R"e(:1: "draw_text" takes 3 arguments, not 2)e")));
  EXPECT_EQ(testing_support::ReadWholeFile(out), written);

  // Cleared so that the unreadable source yields exactly one error, made of the path, "cannot be
  // read" and the reason after it.
  errors.clear();
  EXPECT_FALSE(WriteHelpNamesFile(folder + QStringLiteral("none.txt"), out, errors));
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].startsWith(folder + QStringLiteral("none.txt: cannot be read: ")));
}

}  // namespace
}  // namespace script
