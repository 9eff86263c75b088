/*
 * Checks script text in three passes (tokenize, classify against the project's names, parse), and
 * keeps the first failure in one process-wide error record that ErrorLine, ErrorColumn,
 * ErrorMessage and LastCodeError read. Each check clears that record first. Any phase reports a
 * failure by throwing RCheckFailure, which is turned into a line and column here. The overloads
 * without names use the open project's names, built once on the first such call.
 */
#include "script/Code_Check.h"

#include "model/Project.h"
#include "script/Code_Phase1.h"
#include "script/Code_Phase2.h"
#include "script/Code_Phase3.h"
#include "script/Script_Names.h"

#include <algorithm>

namespace script {

namespace {

RCodeError g_error;

// Each phase runs over the whole text before the next, so an unexpected character anywhere is
// reported before an unknown function, and that before any error of the grammar.
bool Check(const QString& text, const CProjectNames& names, bool expressionOnly) {
  g_error = {};
  try {
    const std::vector<RToken1> tokens = Tokenize(text);
    std::vector<RFunctionId> functions;
    const std::vector<RToken2> classified = Classify(tokens, names, functions);
    if (!expressionOnly) {
      ParseProgram(classified, functions, names);
    } else if (classified.front().symbol != TSymbol::End) {
      ParseExpression(classified, functions, names);
    }
  } catch (const RCheckFailure& failure) {
    g_error = ErrorAt(text, failure.position, failure.message);
    return false;
  }
  return true;
}

const CProjectNames& OpenProjectNames() {
  static const CProjectNames names(model::Project());
  return names;
}

}  // namespace

RCodeError ErrorAt(const QString& text, std::int32_t position, const QString& message) {
  const qsizetype at = std::min<qsizetype>(std::max(position, 1), text.size());
  RCodeError error{1, 0, message};
  for (qsizetype i = 0; i < at; ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('\r') || (c == QLatin1Char('\n') && (i == 0 || text[i - 1] != u'\r'))) {
      ++error.line;
      error.column = 0;
    } else if (c != QLatin1Char('\n')) {
      ++error.column;
    }
  }
  return error;
}

bool CheckCode(const QString& text, const CProjectNames& names) {
  return Check(text, names, false);
}

bool CheckExpression(const QString& text, const CProjectNames& names) {
  return Check(text, names, true);
}

bool CheckCode(const QString& text) {
  return CheckCode(text, OpenProjectNames());
}

bool CheckExpression(const QString& text) {
  return CheckExpression(text, OpenProjectNames());
}

std::int32_t ErrorLine() {
  return g_error.line;
}

std::int32_t ErrorColumn() {
  return g_error.column;
}

QString ErrorMessage() {
  return g_error.message;
}

const RCodeError& LastCodeError() {
  return g_error;
}

}  // namespace script
