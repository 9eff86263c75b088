/*
 * Checks a hand-written list of built-in function signatures against the built-in names table and,
 * when nothing is wrong, produces the help names text. BuildHelpNames reads each non-blank line
 * not starting with "#" as name(arguments), remembers the first line each built-in function stands
 * on, and reports broken, unknown, repeated or wrongly argued lines as "path:line: message". It
 * then reports table functions the list lacks. Only when this call added no error does it return
 * text: a header, the accepted lines, variable names ending in "*" and constant names ending in
 * "#". WriteHelpNamesFile reads the list as UTF-8, builds it and writes the result through
 * QSaveFile.
 */
#include "script/Help_Source.h"

#include "script/Builtin_Names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>

namespace script {

namespace {

// An empty source would otherwise flood the build log with a line per function.
constexpr int kMaxMissingNamed = 20;

// As the last argument name, stands for any number of further arguments.
const QString kAnyMore = QStringLiteral("...");

QString Quoted(const QString& text) {
  return QLatin1Char('"') + text + QLatin1Char('"');
}

// For example 0 gives "no arguments", 1 gives "1 argument" and 3 gives "3 arguments".
QString ArgumentCountText(std::int32_t count) {
  if (count == 0) {
    return QStringLiteral("no arguments");
  }
  return count == 1 ? QStringLiteral("1 argument") : QStringLiteral("%1 arguments").arg(count);
}

// Any whitespace counts, so a tab inside the line is reported just as a blank is.
bool HasBlank(const QString& text) {
  for (const QChar c : text) {
    if (c.isSpace()) {
      return true;
    }
  }
  return false;
}

// What is wrong with the argument list of a known function, empty when nothing is.
QString CheckArguments(const QString& name, const QString& list, std::int32_t argcount) {
  // An empty list means no arguments. Empty parts are kept so that "a,,b" or a trailing comma is
  // reported as an empty name rather than dropped.
  const QStringList arguments =
      list.isEmpty() ? QStringList() : list.split(QLatin1Char(','), Qt::KeepEmptyParts);
  bool endsWithAny = false;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument.isEmpty()) {
      return QStringLiteral("%1: an argument name is empty").arg(Quoted(name));
    }
    if (argument == kAnyMore) {
      if (i + 1 != arguments.size()) {
        return QStringLiteral("%1: \"...\" may only end the list").arg(Quoted(name));
      }
      endsWithAny = true;
      continue;
    }
    if (!IsValidName(argument)) {
      return QStringLiteral("%1: %2 is no argument name (letters, digits and \"_\")")
          .arg(Quoted(name), Quoted(argument));
    }
  }
  if (argcount == kAnyArgumentCount) {
    if (!endsWithAny) {
      return QStringLiteral("%1 takes any number of arguments: end the list with \"...\"")
          .arg(Quoted(name));
    }
    return QString();
  }
  // A closing "..." for a fixed count is an error even when the named arguments alone would match.
  if (endsWithAny) {
    return QStringLiteral("%1 takes %2, not any number")
        .arg(Quoted(name), ArgumentCountText(argcount));
  }
  // The size here contains no "...". For example "a" given to a function of 2 arguments reads:
  // takes 2 arguments, not 1.
  if (arguments.size() != argcount) {
    return QStringLiteral("%1 takes %2, not %3")
        .arg(Quoted(name), ArgumentCountText(argcount), QString::number(arguments.size()));
  }
  return QString();
}

}  // namespace

std::optional<QString> BuildHelpNames(const QString& path, const QString& text,
                                      const CBuiltinNames& names, QStringList& errors) {
  // Errors already in the list from earlier calls must not make this build fail.
  const qsizetype errorsBefore = errors.size();
  const auto lineError = [&](int line, const QString& message) {
    errors.append(QStringLiteral("%1:%2: %3").arg(path, QString::number(line), message));
  };

  QStringList functionLines;
  // The line each function first stands on. A line that names a function but is otherwise
  // broken still counts, so that one mistake is not reported a second time as a missing entry.
  QHash<QString, int> firstLine;
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const int lineNumber = static_cast<int>(i) + 1;
    const QString line = lines[i].trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
      continue;
    }
    const qsizetype open = line.indexOf(QLatin1Char('('));
    // Without "(" the whole line is taken as the name, so "f" alone still counts as present and is
    // reported only for its missing "(".
    const QString name = (open < 0 ? line : line.left(open)).trimmed();
    if (names.IsBuiltinFunction(name) && !firstLine.contains(name)) {
      firstLine.insert(name, lineNumber);
    }

    QString problem;
    if (HasBlank(line)) {
      problem = QStringLiteral("blanks inside the line");
    } else if (open < 0) {
      problem = QStringLiteral("no \"(\" after the function name");
    } else if (!line.endsWith(QLatin1Char(')'))) {
      problem = QStringLiteral("no \")\" at the end of the line");
    } else if (name.isEmpty()) {
      problem = QStringLiteral("no function name before \"(\"");
    } else if (!names.IsBuiltinFunction(name)) {
      problem = QStringLiteral("%1 is no built-in function").arg(Quoted(name));
    } else if (firstLine.value(name) != lineNumber) {
      problem = QStringLiteral("%1 is given twice, first on line %2")
                    .arg(Quoted(name), QString::number(firstLine.value(name)));
    } else {
      const std::int32_t argcount = names.FunctionArgCount(*names.FindFunction(name));
      // The length drops both parentheses: for "f(a,b)" open is 1 and the size 6, so mid(2, 3)
      // gives "a,b".
      problem = CheckArguments(name, line.mid(open + 1, line.size() - open - 2), argcount);
    }
    if (problem.isEmpty()) {
      functionLines.append(line);
    } else {
      lineError(lineNumber, problem);
    }
  }

  // The table lists a few functions twice; each is missing once.
  QSet<QString> reported;
  int missing = 0;
  for (std::int32_t index = 0; index < names.FunctionCount(); ++index) {
    const QString name = names.FunctionName(index);
    // Names found on a broken line are skipped here, since that line already carries its own
    // error.
    if (firstLine.contains(name) || reported.contains(name)) {
      continue;
    }
    reported.insert(name);
    // The count goes on past the limit so that the summary line can give how many were left out.
    if (++missing <= kMaxMissingNamed) {
      errors.append(
          QStringLiteral("%1: the built-in function %2 is missing").arg(path, Quoted(name)));
    }
  }
  if (missing > kMaxMissingNamed) {
    errors.append(QStringLiteral("%1: %2 more built-in functions are missing")
                      .arg(path, QString::number(missing - kMaxMissingNamed)));
  }

  // Any error, missing functions included, means no output at all.
  if (errors.size() != errorsBefore) {
    return std::nullopt;
  }

  QString out = QStringLiteral(
      "# Made by vorzel-fnamesbuild from fnames-src/functions.txt: change that, not this.\n");
  for (const QString& line : functionLines) {
    out += line + QLatin1Char('\n');
  }
  // A name in both variable tables would be one entry to the reader; write it once.
  QSet<QString> variables;
  const auto addVariable = [&](const QString& name) {
    if (!variables.contains(name)) {
      variables.insert(name);
      out += name + QLatin1Char('*') + QLatin1Char('\n');
    }
  };
  for (std::int32_t i = 0; i < names.GlobalVariableCount(); ++i) {
    addVariable(names.GlobalVariableName(i));
  }
  for (std::int32_t i = 0; i < names.LocalVariableCount(); ++i) {
    addVariable(names.LocalVariableName(i));
  }
  // Constants are written as listed, without the check for repeats that variables get.
  for (std::int32_t i = 0; i < names.ConstantCount(); ++i) {
    out += names.ConstantName(i) + QLatin1Char('#') + QLatin1Char('\n');
  }
  return out;
}

std::optional<QString> BuildHelpNames(const QString& path, const QString& text,
                                      QStringList& errors) {
  return BuildHelpNames(path, text, BuiltinNames(), errors);
}

bool WriteHelpNamesFile(const QString& sourcePath, const QString& outPath, QStringList& errors) {
  QFile source(sourcePath);
  if (!source.open(QIODevice::ReadOnly)) {
    errors.append(QStringLiteral("%1: cannot be read: %2").arg(sourcePath, source.errorString()));
    return false;
  }
  const std::optional<QString> built =
      BuildHelpNames(sourcePath, QString::fromUtf8(source.readAll()), errors);
  if (!built) {
    return false;
  }
  // The output folder may not exist yet. QSaveFile replaces the target only on commit, so a failed
  // write leaves any earlier file untouched.
  QDir().mkpath(QFileInfo(outPath).absolutePath());
  QSaveFile out(outPath);
  if (!out.open(QIODevice::WriteOnly) || out.write(built->toUtf8()) < 0 || !out.commit()) {
    errors.append(QStringLiteral("%1: cannot be written: %2").arg(outPath, out.errorString()));
    return false;
  }
  return true;
}

}  // namespace script
