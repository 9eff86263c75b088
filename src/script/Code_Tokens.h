#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace script {

// The kinds of tokens. Texts that mean the same give the same kind ("{" and "begin"); after the
// classification, identifiers become functions, values or variables.
enum class TSymbol : std::uint8_t {
  End,
  Identifier,
  Number,
  String,
  Function,
  Value,
  Variable,
  BlockOpen,
  BlockClose,
  If,
  Then,
  Else,
  While,
  Do,
  For,
  Until,
  Repeat,
  Exit,
  Break,
  Continue,
  With,
  Return,
  Switch,
  Case,
  Default,
  Var,
  GlobalVar,
  Assign,  // "=" and ":=", also the comparison "="
  PlusAssign,
  MinusAssign,
  TimesAssign,
  DivideAssign,
  OrAssign,
  AndAssign,
  XorAssign,
  LogicalAnd,
  LogicalOr,
  Not,
  LogicalXor,
  NotEqual,
  Less,
  LessEqual,
  Equal,
  GreaterEqual,
  Greater,
  Plus,
  Minus,
  Times,
  Divide,
  Div,
  Mod,
  BitOr,
  BitAnd,
  BitXor,
  BitNot,
  ShiftLeft,
  ShiftRight,
  OpenParen,
  CloseParen,
  OpenBracket,
  CloseBracket,
  Comma,
  Dot,
  Colon,
  Semicolon,
};

// A token of the first phase. Its text is a view into the checked text, never a copy.
struct RToken1 {
  TSymbol symbol = TSymbol::End;
  // 1-based index of the first character (in UTF-16 code units, as the editor counts).
  std::int32_t position = 0;
  QStringView str;
};

// A classified token: for a function, `ind` is its index in the function table of the check.
struct RToken2 {
  TSymbol symbol = TSymbol::End;
  std::int32_t ind = 0;
  std::int32_t position = 0;
};

// The first error of a check ends it: the phases throw this, the entry points catch it.
struct RCheckFailure {
  std::int32_t position;
  QString message;
};

}  // namespace script
