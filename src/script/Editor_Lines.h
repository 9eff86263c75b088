#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace script {

// The colour classes of the characters of code, by which the editor draws them; the
// preferences' code colours are indexed by them.
enum EColourClass : std::int32_t {
  kNormalText = 0,
  kKeywordText = 1,
  kValueText = 2,
  kCommentText = 3,
  kConstantText = 4,
  kVariableText = 5,
  kFunctionText = 6,
  kScriptText = 7,
  kResourceText = 8,
};

// The lexical state at the end of a line, which the next line starts in.
enum ELineState : std::int32_t {
  kStateNormal = 0,
  kStateComment = 1,      // inside "/*"
  kStateSingleQuote = 2,  // inside a string opened by "'"
  kStateDoubleQuote = 3,  // inside a string opened by '"'
};

// One character of a line of the editor.
struct RChar {
  char16_t ch = 0;
  std::int32_t kind = kNormalText;
  // Part of an occurrence of the find text.
  bool search = false;
};

// One line of the editor: its text, and per character the class and the find mark.
struct RLine {
  QString theline;
  std::vector<RChar> chars;
  std::int32_t endcolor = kStateNormal;
  // Edited since the text was set.
  bool changed = false;

  RLine() = default;
  explicit RLine(const QString& text) { SetText(text); }
  // The text, with every character in class 0 and unmarked.
  void SetText(const QString& text) {
    theline = text;
    chars.assign(static_cast<std::size_t>(text.size()), RChar{});
    for (qsizetype i = 0; i < text.size(); ++i) {
      chars[static_cast<std::size_t>(i)].ch = text[i].unicode();
    }
  }
};

using RLines = std::vector<RLine>;

}  // namespace script
