/*
 * Colours script text line by line for the editor, giving each character a kind such as keyword,
 * value, comment or resource. Each line records in endcolor whether a block comment or string
 * stays open past its end, and that becomes the starting state of the next line. RecolorLines
 * walks forward from a changed line and stops once a line past `upto` ends in the same state as
 * before, because the lines after it would colour the same. The word helpers find the bounds of
 * identifiers around a column.
 */
#include "script/Code_Colour.h"

#include "script/Builtin_Names.h"
#include "script/Script_Names.h"

#include <algorithm>

namespace script {

namespace {

bool IsIdentifierStart(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

bool IsHexDigit(char16_t c) {
  return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The checks run in order of precedence, so a name in several tables takes the first match:
// "self", a keyword and a constant, shows as a keyword.
std::int32_t IdentifierClass(QStringView name, const CProjectNames& names) {
  const CBuiltinNames& builtin = BuiltinNames();
  if (builtin.IsKeyword(name)) {
    return kKeywordText;
  }
  switch (names.ProjectName(name)) {
    case CProjectNames::EProjectName::Resource:
      return kResourceText;
    case CProjectNames::EProjectName::Script:
      return kScriptText;
    case CProjectNames::EProjectName::TriggerConstant:
      return kConstantText;
    case CProjectNames::EProjectName::None:
      break;
  }
  if (builtin.IsLocalVariable(name) || builtin.IsGlobalVariable(name)) {
    return kVariableText;
  }
  if (names.IsFunctionName(name)) {
    return kFunctionText;
  }
  if (names.IsConstantName(name)) {
    return kConstantText;
  }
  return kNormalText;
}

// The column of the "/" that closes a comment, searching from `from`: a "/" preceded by "*"
// (which may be the "*" of the opening pair); -1 when the line holds none.
qsizetype CommentClose(QStringView text, qsizetype from) {
  for (qsizetype i = std::max<qsizetype>(from, 1); i < text.size(); ++i) {
    if (text[i] == u'/' && text[i - 1] == u'*') {
      return i;
    }
  }
  return -1;
}

}  // namespace

bool IsWordChar(QChar c) {
  return IsIdentifierStart(c.unicode()) || IsDigit(c.unicode());
}

void ClassifyLine(RLine& line, std::int32_t state, const CProjectNames& names) {
  const QStringView text = line.theline;
  const qsizetype size = text.size();
  line.chars.resize(static_cast<std::size_t>(size));
  // Each entry gets its character and the normal kind afresh but keeps the search mark it already
  // had.
  for (qsizetype i = 0; i < size; ++i) {
    line.chars[static_cast<std::size_t>(i)] = {text[i].unicode(), kNormalText,
                                               line.chars[static_cast<std::size_t>(i)].search};
  }
  const auto paint = [&line](qsizetype from, qsizetype to, std::int32_t kind) {
    for (qsizetype i = from; i < to; ++i) {
      line.chars[static_cast<std::size_t>(i)].kind = kind;
    }
  };
  line.endcolor = kStateNormal;
  qsizetype col = 0;
  // What the line before left open.
  if (state == kStateComment) {
    const qsizetype close = CommentClose(text, 1);
    if (close < 0) {
      paint(0, size, kCommentText);
      line.endcolor = kStateComment;
      return;
    }
    paint(0, close + 1, kCommentText);
    col = close + 1;
  } else if (state == kStateSingleQuote || state == kStateDoubleQuote) {
    // Strings have no escapes here: the first matching quote on the line closes them.
    const qsizetype close = text.indexOf(state == kStateSingleQuote ? u'\'' : u'"');
    if (close < 0) {
      paint(0, size, kValueText);
      line.endcolor = state;
      return;
    }
    paint(0, close + 1, kValueText);
    col = close + 1;
  }
  while (col < size) {
    const char16_t c = text[col].unicode();
    const char16_t next = col + 1 < size ? text[col + 1].unicode() : u'\0';
    if (c == u'/' && next == u'*') {
      const qsizetype close = CommentClose(text, col + 2);
      if (close < 0) {
        paint(col, size, kCommentText);
        line.endcolor = kStateComment;
        return;
      }
      paint(col, close + 1, kCommentText);
      col = close + 1;
    } else if (c == u'/' && next == u'/') {
      // A line comment runs to the end of the line and leaves endcolor normal, so the next line
      // starts outside it.
      paint(col, size, kCommentText);
      return;
    } else if (c == u'\'' || c == u'"') {
      const qsizetype close = text.indexOf(QChar(c), col + 1);
      if (close < 0) {
        paint(col, size, kValueText);
        line.endcolor = c == u'\'' ? kStateSingleQuote : kStateDoubleQuote;
        return;
      }
      paint(col, close + 1, kValueText);
      col = close + 1;
    } else if (IsDigit(c)) {
      qsizetype end = col + 1;
      // Digits and dots run together into one value, so "1.2.3" is one span, and in "12ab" only
      // "12" is a value while "ab" is coloured as a name.
      while (end < size && (IsDigit(text[end].unicode()) || text[end] == u'.')) {
        ++end;
      }
      paint(col, end, kValueText);
      col = end;
    } else if (c == u'$') {
      // A "$" with no hex digits after it is painted as a value on its own.
      qsizetype end = col + 1;
      while (end < size && IsHexDigit(text[end].unicode())) {
        ++end;
      }
      paint(col, end, kValueText);
      col = end;
    } else if (IsIdentifierStart(c)) {
      qsizetype end = col + 1;
      while (end < size && IsWordChar(text[end])) {
        ++end;
      }
      paint(col, end, IdentifierClass(text.mid(col, end - col), names));
      col = end;
    } else {
      // Other characters stay normal text, except braces, which take the keyword colour.
      if (c == u'{' || c == u'}') {
        paint(col, col + 1, kKeywordText);
      }
      ++col;
    }
  }
}

void RecolorLines(RLines& lines, int last, int first, int upto, const CProjectNames& names) {
  // The last row is clamped to the final line; a negative first row, or one past the last, colours
  // nothing.
  last = std::min(last, static_cast<int>(lines.size()) - 1);
  if (first < 0 || first > last) {
    return;
  }
  std::int32_t state =
      first > 0 ? lines[static_cast<std::size_t>(first) - 1].endcolor : kStateNormal;
  for (int row = first; row <= last; ++row) {
    RLine& line = lines[static_cast<std::size_t>(row)];
    const std::int32_t before = line.endcolor;
    ClassifyLine(line, state, names);
    state = line.endcolor;
    // Lines before `upto` are always recoloured. After that, a line that opens a comment keeps the
    // loop going until some line ends in the state it had before.
    if (row >= upto && state == before) {
      break;
    }
  }
}

void RecolorAll(RLines& lines, int last, const CProjectNames& names) {
  // With `upto` equal to `last`, the early stop can only come at the final row, so every line from
  // 0 to `last` is recoloured.
  RecolorLines(lines, last, 0, last, names);
}

int WordStart(QStringView text, int column) {
  // A column past the text is returned unchanged. Otherwise the column moves left over word
  // characters: in "abc def", column 6 gives 4.
  if (column > text.size()) {
    return column;
  }
  while (column > 0 && IsWordChar(text[column - 1])) {
    --column;
  }
  return column;
}

int WordEnd(QStringView text, int column) {
  const int size = static_cast<int>(text.size());
  // Negative columns count as 0, and the result never exceeds the length.
  column = std::max(column, 0);
  while (column < size && IsWordChar(text[column])) {
    ++column;
  }
  return std::min(column, size);
}

int CallNameStart(QStringView text, int column) {
  const int size = static_cast<int>(text.size());
  if (column >= size) {
    return size;
  }
  int i = column;
  // This skips back over non-word characters such as "(" and blanks, then over the name: in
  // "foo(x", column 3 gives 0. With no name before the column the result is 0.
  while (i >= 0 && !IsWordChar(text[i])) {
    --i;
  }
  while (i >= 0 && IsWordChar(text[i])) {
    --i;
  }
  return i + 1;
}

}  // namespace script
