/*
 * Splits script text into tokens in one pass. Each token has a symbol kind, a 1-based position and
 * a view into the text. Blanks and both comment forms are skipped. Words are checked against a
 * reserved-word table that is indexed by first letter. Two-character operators are tried before
 * single characters, and any other character throws RCheckFailure at its position.
 */
#include "script/Code_Phase1.h"

#include <array>
#include <string_view>
#include <utility>

namespace script {

namespace {

// One reserved word and the symbol it stands for; kReserved must stay sorted for the index built
// in WordSymbol.
struct RReserved {
  std::u16string_view word;
  TSymbol symbol;
};

// The reserved words by their first letter; most identifiers start with a letter none has, or
// differ at once, so the test costs a comparison or two and no hashing.
constexpr std::array<RReserved, 26> kReserved{{
    {u"and", TSymbol::LogicalAnd},
    {u"begin", TSymbol::BlockOpen},
    {u"break", TSymbol::Break},
    {u"case", TSymbol::Case},
    {u"continue", TSymbol::Continue},
    {u"default", TSymbol::Default},
    {u"div", TSymbol::Div},
    {u"do", TSymbol::Do},
    {u"else", TSymbol::Else},
    {u"end", TSymbol::BlockClose},
    {u"exit", TSymbol::Exit},
    {u"for", TSymbol::For},
    {u"globalvar", TSymbol::GlobalVar},
    {u"if", TSymbol::If},
    {u"mod", TSymbol::Mod},
    {u"not", TSymbol::Not},
    {u"or", TSymbol::LogicalOr},
    {u"repeat", TSymbol::Repeat},
    {u"return", TSymbol::Return},
    {u"switch", TSymbol::Switch},
    {u"then", TSymbol::Then},
    {u"until", TSymbol::Until},
    {u"var", TSymbol::Var},
    {u"while", TSymbol::While},
    {u"with", TSymbol::With},
    {u"xor", TSymbol::LogicalXor},
}};

TSymbol WordSymbol(QStringView word) {
  // The reserved words have 2 to 9 characters ("do" to "globalvar"); the test is case-sensitive,
  // so "If" is an identifier.
  if (word.size() < 2 || word.size() > 9) {
    return TSymbol::Identifier;
  }
  const char16_t first = word[0].unicode();
  if (first < u'a' || first > u'z') {
    return TSymbol::Identifier;
  }
  // Where the words of each first letter begin in kReserved, which is sorted.
  static const std::array<std::uint8_t, 27> kStart = [] {
    std::array<std::uint8_t, 27> start{};
    std::size_t at = 0;
    for (char16_t letter = u'a'; letter <= u'z' + 1; ++letter) {
      while (at < kReserved.size() && kReserved[at].word[0] < letter) {
        ++at;
      }
      start[letter - u'a'] = static_cast<std::uint8_t>(at);
    }
    return start;
  }();
  // Both sides are UTF-16, so the compare is code unit by code unit with no conversion.
  const std::u16string_view text(reinterpret_cast<const char16_t*>(word.utf16()),
                                 static_cast<std::size_t>(word.size()));
  for (std::size_t i = kStart[first - u'a']; i < kStart[first - u'a' + 1]; ++i) {
    if (kReserved[i].word == text) {
      return kReserved[i].symbol;
    }
  }
  return TSymbol::Identifier;
}

// Tried before the single characters.
constexpr std::array<std::pair<const char16_t*, TSymbol>, 18> kPairs{{
    {u":=", TSymbol::Assign},
    {u"+=", TSymbol::PlusAssign},
    {u"-=", TSymbol::MinusAssign},
    {u"*=", TSymbol::TimesAssign},
    {u"/=", TSymbol::DivideAssign},
    {u"&&", TSymbol::LogicalAnd},
    {u"||", TSymbol::LogicalOr},
    {u"<=", TSymbol::LessEqual},
    {u"==", TSymbol::Equal},
    {u"!=", TSymbol::NotEqual},
    {u"<>", TSymbol::NotEqual},
    {u">=", TSymbol::GreaterEqual},
    {u"|=", TSymbol::OrAssign},
    {u"&=", TSymbol::AndAssign},
    {u"^=", TSymbol::XorAssign},
    {u"<<", TSymbol::ShiftLeft},
    {u">>", TSymbol::ShiftRight},
    {u"^^", TSymbol::LogicalXor},
}};

// End here means the character is no symbol; a lone "=" assigns just as ":=" does.
TSymbol SingleCharacter(char16_t c) {
  switch (c) {
    case u'!':
      return TSymbol::Not;
    case u'&':
      return TSymbol::BitAnd;
    case u'(':
      return TSymbol::OpenParen;
    case u')':
      return TSymbol::CloseParen;
    case u'*':
      return TSymbol::Times;
    case u'+':
      return TSymbol::Plus;
    case u',':
      return TSymbol::Comma;
    case u'-':
      return TSymbol::Minus;
    case u'.':
      return TSymbol::Dot;
    case u'/':
      return TSymbol::Divide;
    case u':':
      return TSymbol::Colon;
    case u';':
      return TSymbol::Semicolon;
    case u'<':
      return TSymbol::Less;
    case u'=':
      return TSymbol::Assign;
    case u'>':
      return TSymbol::Greater;
    case u'[':
      return TSymbol::OpenBracket;
    case u']':
      return TSymbol::CloseBracket;
    case u'^':
      return TSymbol::BitXor;
    case u'{':
      return TSymbol::BlockOpen;
    case u'|':
      return TSymbol::BitOr;
    case u'}':
      return TSymbol::BlockClose;
    case u'~':
      return TSymbol::BitNot;
    default:
      return TSymbol::End;
  }
}

// ASCII letters and "_" only; any other letter reaches SingleCharacter and fails the check.
bool IsLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

bool IsHexDigit(char16_t c) {
  return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

}  // namespace

std::vector<RToken1> Tokenize(QStringView text) {
  const qsizetype size = text.size();
  // Past the end reads as a blank, as if blanks followed the text.
  const auto at = [&](qsizetype i) -> char16_t { return i < size ? text[i].unicode() : u' '; };
  std::vector<RToken1> tokens;
  qsizetype i = 0;
  while (true) {
    // Every code unit at or below the blank, control characters included, counts as space.
    while (i < size && at(i) <= u' ') {
      ++i;
    }
    if (i >= size) {
      // Here i equals the size, so the end token sits one past the last 1-based column and has
      // empty text.
      tokens.push_back({TSymbol::End, static_cast<std::int32_t>(i + 1), {}});
      return tokens;
    }
    const char16_t c = at(i);
    const qsizetype start = i;
    if (c == u'/' && at(i + 1) == u'/') {
      // A line comment stops before the line break, which the next round skips as space.
      while (i < size && at(i) != u'\r' && at(i) != u'\n') {
        ++i;
      }
      continue;
    }
    if (c == u'/' && at(i + 1) == u'*') {
      // The closing "*/" may share the opening's "*": "/*/" is a whole comment.
      const qsizetype close = text.indexOf(u"*/", i + 1);
      // An unclosed block comment runs to the end of the text.
      i = close < 0 ? size : close + 2;
      continue;
    }
    TSymbol symbol = TSymbol::End;
    if (IsLetter(c)) {
      while (IsLetter(at(i)) || IsDigit(at(i))) {
        ++i;
      }
      symbol = WordSymbol(text.mid(start, i - start));
    } else if (c == u'$') {
      // A "$" followed by hex digits, or a "$" alone, is a number.
      ++i;
      while (IsHexDigit(at(i))) {
        ++i;
      }
      symbol = TSymbol::Number;
    } else if (IsDigit(c) || (c == u'.' && IsDigit(at(i + 1)))) {
      // The run takes any mix of digits and dots, so "1.2.3" is one number.
      while (IsDigit(at(i)) || at(i) == u'.') {
        ++i;
      }
      symbol = TSymbol::Number;
    } else if (c == u'"' || c == u'\'') {
      // Only the same quote closes, with no escapes; an unclosed string runs to the end, and its
      // text includes the quotes.
      const qsizetype close = text.indexOf(QChar(c), i + 1);
      i = close < 0 ? size : close + 1;
      symbol = TSymbol::String;
    } else {
      // Pairs come first, so "<=" is one token rather than "<" followed by "=".
      for (const auto& [pair, kind] : kPairs) {
        if (c == pair[0] && at(i + 1) == pair[1]) {
          symbol = kind;
          i += 2;
          break;
        }
      }
      if (symbol == TSymbol::End) {
        symbol = SingleCharacter(c);
        if (symbol == TSymbol::End) {
          // The position is 1-based, like the tokens' positions.
          throw RCheckFailure{static_cast<std::int32_t>(start + 1),
                              QStringLiteral("Unexpected symbol.")};
        }
        ++i;
      }
    }
    // The token's text is a view into `text`, not a copy.
    tokens.push_back({symbol, static_cast<std::int32_t>(start + 1), text.mid(start, i - start)});
  }
}

}  // namespace script
