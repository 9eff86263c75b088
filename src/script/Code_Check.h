#pragma once

#include <QString>

#include <cstdint>

namespace script {

class CProjectNames;

// Where and why the last check failed. Line and column are 1-based and count UTF-16 code units;
// the column is 0 when the error's character is itself a line break.
struct RCodeError {
  std::int32_t line = 0;
  std::int32_t column = 0;
  QString message;
};

// Whether `text` is a valid piece of code (a script, a code action, creation code, a trigger
// condition) for a project with these names. Resets the error state; on false it holds the
// first error.
bool CheckCode(const QString& text, const CProjectNames& names);
// Whether `text` starts with a valid expression (an argument of an action); what follows the
// expression is not examined, and a text without tokens is valid.
bool CheckExpression(const QString& text, const CProjectNames& names);
// The same for the open project (model::Project()).
bool CheckCode(const QString& text);
bool CheckExpression(const QString& text);

// The error state of the last check: one for the process, as the editor and the reports read
// it after a check.
std::int32_t ErrorLine();
std::int32_t ErrorColumn();
QString ErrorMessage();
const RCodeError& LastCodeError();

// The line and column of a 1-based position in `text`: the position is first clamped to
// 1..length; CR, LF and CR LF each count as one line break.
RCodeError ErrorAt(const QString& text, std::int32_t position, const QString& message);

}  // namespace script
