/*
 * Checks the syntax of classified tokens by recursive descent and builds nothing. Each grammar
 * rule is a CParser method that moves one cursor, m_at, through the tokens and throws
 * RCheckFailure at the current token on the first mismatch. Statement, Expression and Primary each
 * hold a CDepth guard, so m_depth follows the recursion and is capped at kMaxNesting. Calls find
 * their function through the token's ind and check the argument count against the project's names.
 * The tokens must end with the end token, because Current and Step rely on it.
 */
#include "script/Code_Phase3.h"

#include "script/Builtin_Names.h"

namespace script {

namespace {

// More arguments than this are never accepted, whatever the function takes.
constexpr std::int32_t kMaxArguments = 16;

// Operators that may join two operands. Assign is among them because "=" also compares, so "a = b
// = c" parses as assigning the comparison b = c.
bool IsBinaryOperator(TSymbol symbol) {
  switch (symbol) {
    case TSymbol::Assign:
    case TSymbol::LogicalAnd:
    case TSymbol::LogicalOr:
    case TSymbol::Less:
    case TSymbol::LessEqual:
    case TSymbol::Equal:
    case TSymbol::NotEqual:
    case TSymbol::GreaterEqual:
    case TSymbol::Greater:
    case TSymbol::Plus:
    case TSymbol::Minus:
    case TSymbol::Times:
    case TSymbol::Divide:
    case TSymbol::Div:
    case TSymbol::Mod:
    case TSymbol::LogicalXor:
    case TSymbol::BitOr:
    case TSymbol::BitAnd:
    case TSymbol::BitXor:
    case TSymbol::ShiftLeft:
    case TSymbol::ShiftRight:
      return true;
    default:
      return false;
  }
}

// Operators that may follow the target of an assignment statement; plain Assign is also a binary
// operator, so it is accepted in both roles.
bool IsAssignment(TSymbol symbol) {
  switch (symbol) {
    case TSymbol::Assign:
    case TSymbol::PlusAssign:
    case TSymbol::MinusAssign:
    case TSymbol::TimesAssign:
    case TSymbol::DivideAssign:
    case TSymbol::OrAssign:
    case TSymbol::AndAssign:
    case TSymbol::XorAssign:
      return true;
    default:
      return false;
  }
}

class CParser {
 public:
  CParser(const std::vector<RToken2>& tokens, const std::vector<RFunctionId>& functions,
          const CProjectNames& names)
      : m_tokens(tokens), m_functions(functions), m_names(names) {}

  // An empty program passes. A program opened by a block must be only that block: "{ a = 1 } b =
  // 2" fails at b.
  void Program() {
    if (Is(TSymbol::End)) {
      return;
    }
    if (Is(TSymbol::BlockOpen)) {
      // A block for the whole program: nothing may follow it, not even ";".
      Block();
      if (!Is(TSymbol::End)) {
        Fail(QStringLiteral("Program ends before end of the code."));
      }
      return;
    }
    while (!Is(TSymbol::End)) {
      Statement();
    }
  }

  // Operands joined by binary operators with no precedence, since the chain is only checked, not
  // grouped. A trailing operator fails in the next Operand: "a +" stops at the end token with
  // "Unexpected symbol in expression."
  void Expression() {
    const CDepth depth(*this);
    Operand();
    while (IsBinaryOperator(Current().symbol)) {
      Step();
      Operand();
    }
  }

 private:
  // Counts the nesting of statements and expressions for as long as one is being parsed.
  class CDepth {
   public:
    // The counter goes up before the test, so level kMaxNesting still passes and the next level
    // fails.
    explicit CDepth(CParser& parser) : m_parser(parser) {
      if (++m_parser.m_depth > kMaxNesting) {
        m_parser.Fail(QStringLiteral("Code is nested too deeply."));
      }
    }
    ~CDepth() { --m_parser.m_depth; }
    CDepth(const CDepth&) = delete;
    CDepth& operator=(const CDepth&) = delete;

   private:
    CParser& m_parser;
  };

  const RToken2& Current() const { return m_tokens[m_at]; }
  bool Is(TSymbol symbol) const { return Current().symbol == symbol; }
  // Never past the end token.
  void Step() {
    if (!Is(TSymbol::End)) {
      ++m_at;
    }
  }
  // Every error is reported at the token the parser stands on, not where the enclosing construct
  // began.
  [[noreturn]] void Fail(const QString& message) const {
    throw RCheckFailure{Current().position, message};
  }
  void Expect(TSymbol symbol, const char* message) {
    if (!Is(symbol)) {
      Fail(QLatin1String(message));
    }
    Step();
  }
  void Optional(TSymbol symbol) {
    if (Is(symbol)) {
      Step();
    }
  }

  // Statements up to the block close, which is stepped over.
  void Block() {
    // The opener is stepped over unchecked, so callers enter only on BlockOpen. Meeting the end
    // token inside reports the missing brace.
    Step();
    while (!Is(TSymbol::BlockClose)) {
      if (Is(TSymbol::End)) {
        Fail(QStringLiteral("Symbol } expected."));
      }
      Statement();
    }
    Step();
  }

  void Statement() {
    const CDepth depth(*this);
    switch (Current().symbol) {
      case TSymbol::Function:
        Call();
        break;
      case TSymbol::BlockOpen:
        Block();
        break;
      case TSymbol::If:
        Step();
        Expression();
        // "then" is optional, so "if a b = 1" and "if a then b = 1" both pass.
        Optional(TSymbol::Then);
        Statement();
        if (Is(TSymbol::Else)) {
          Step();
          Statement();
        }
        break;
      case TSymbol::While:
      case TSymbol::With:
        Step();
        Expression();
        // "do" is optional after while and with.
        Optional(TSymbol::Do);
        Statement();
        break;
      case TSymbol::Do:
        Step();
        Statement();
        Expect(TSymbol::Until, "Keyword until expected.");
        Expression();
        break;
      // The header is "( statement [;] expression [;] statement )", as in "for (i = 0; i < n; i +=
      // 1) s".
      case TSymbol::For:
        Step();
        Expect(TSymbol::OpenParen, "Symbol ( expected.");
        Statement();
        Optional(TSymbol::Semicolon);
        Expression();
        Optional(TSymbol::Semicolon);
        Statement();
        Expect(TSymbol::CloseParen, "Symbol ) expected.");
        Statement();
        break;
      // repeat takes a count expression and then a statement, with nothing between them.
      case TSymbol::Repeat:
        Step();
        Expression();
        Statement();
        break;
      case TSymbol::Exit:
      case TSymbol::Break:
      case TSymbol::Continue:
      case TSymbol::Semicolon:
        Step();
        break;
      case TSymbol::Return:
        Step();
        Expression();
        break;
      // The switch body must be a block. Case and default labels are parsed as ordinary
      // statements, so the parser accepts them wherever a statement may stand.
      case TSymbol::Switch:
        Step();
        Expression();
        if (!Is(TSymbol::BlockOpen)) {
          Fail(QStringLiteral("Symbol { expected."));
        }
        Block();
        break;
      case TSymbol::Case:
        Step();
        Expression();
        Expect(TSymbol::Colon, "Symbol : expected.");
        break;
      case TSymbol::Default:
        Step();
        Expect(TSymbol::Colon, "Symbol : expected.");
        break;
      // Names separated by optional commas: "var a b, c" passes, and so does a var with no names.
      case TSymbol::Var:
      case TSymbol::GlobalVar:
        Step();
        while (Is(TSymbol::Variable)) {
          Step();
          Optional(TSymbol::Comma);
        }
        break;
      // Fail throws, so the end token never falls into the assignment case.
      case TSymbol::End:
        Fail(QStringLiteral("Unexpected end of code reached."));
      // An assignment: an operand as target, so "a.b[i] += 1" passes, then any assignment operator
      // and an expression.
      default:
        Operand();
        if (!IsAssignment(Current().symbol)) {
          Fail(QStringLiteral("Assignment operator expected."));
        }
        Step();
        Expression();
        break;
    }
    // Trailing semicolons are consumed here, so a statement needs none and accepts several.
    while (Is(TSymbol::Semicolon)) {
      Step();
    }
  }

  // Field chains: each dot must be followed by a variable, e.g. "a.b[1].c"; "a.f()" fails at f.
  void Operand() {
    Primary();
    while (Is(TSymbol::Dot)) {
      Step();
      if (!Is(TSymbol::Variable)) {
        Fail(QStringLiteral("Variable name expected."));
      }
      Variable();
    }
  }

  // A variable with its index, if any.
  void Variable() {
    // The first Step leaves the name. "a[]" passes with no index, and several indices are
    // separated by commas, as in "a[i, j]".
    Step();
    if (!Is(TSymbol::OpenBracket)) {
      return;
    }
    Step();
    if (Is(TSymbol::CloseBracket)) {
      Step();
      return;
    }
    while (true) {
      Expression();
      if (Is(TSymbol::Comma)) {
        Step();
      } else if (Is(TSymbol::CloseBracket)) {
        Step();
        return;
      } else if (Is(TSymbol::End)) {
        Fail(QStringLiteral("Symbol ] expected."));
      } else {
        Fail(QStringLiteral("Symbol , or ] expected."));
      }
    }
  }

  // Unary operators take a whole operand chain, so "-a.b" negates the field. "- -a" recurses, and
  // each level adds one to the depth.
  void Primary() {
    const CDepth depth(*this);
    switch (Current().symbol) {
      case TSymbol::Function:
        Call();
        break;
      case TSymbol::Variable:
        Variable();
        break;
      case TSymbol::OpenParen:
        Step();
        Expression();
        Expect(TSymbol::CloseParen, "Symbol ) expected.");
        break;
      case TSymbol::Value:
        Step();
        break;
      case TSymbol::Not:
      case TSymbol::Plus:
      case TSymbol::Minus:
      case TSymbol::BitNot:
        Step();
        Operand();
        break;
      default:
        Fail(QStringLiteral("Unexpected symbol in expression."));
    }
  }

  void Call() {
    if (!Is(TSymbol::Function)) {
      Fail(QStringLiteral("Function name expected."));
    }
    // ind indexes the table the classification filled, which has one entry per call token.
    const RFunctionId function = m_functions[static_cast<std::size_t>(Current().ind)];
    Step();
    Expect(TSymbol::OpenParen, "Symbol ( expected.");
    std::int32_t count = 0;
    // Arguments are counted as they are read. A comma right before ")" ends the loop without
    // another count, so "f(a,)" counts one argument.
    while (!Is(TSymbol::CloseParen)) {
      if (Is(TSymbol::End)) {
        Fail(QStringLiteral("Symbol ) expected."));
      }
      Expression();
      ++count;
      if (Is(TSymbol::Comma)) {
        Step();
      } else if (Is(TSymbol::End)) {
        Fail(QStringLiteral("Symbol ) expected."));
      } else if (!Is(TSymbol::CloseParen)) {
        Fail(QStringLiteral("Symbol , or ) expected."));
      }
    }
    // A negative count from the names allows any number up to kMaxArguments. With a wanted count
    // of 2, "f(a)" fails, reported at the ")".
    const std::int32_t wanted = m_names.FunctionArgCount(function);
    if (count > kMaxArguments || (wanted >= 0 && wanted != count)) {
      Fail(QStringLiteral("Wrong number of arguments to function or script."));
    }
    // Steps over the ")" only after the count has passed.
    Step();
  }

  const std::vector<RToken2>& m_tokens;
  const std::vector<RFunctionId>& m_functions;
  const CProjectNames& m_names;
  std::size_t m_at = 0;
  int m_depth = 0;
};

}  // namespace

// A fresh parser for each call, so the position and depth start at zero.
void ParseProgram(const std::vector<RToken2>& tokens, const std::vector<RFunctionId>& functions,
                  const CProjectNames& names) {
  CParser(tokens, functions, names).Program();
}

void ParseExpression(const std::vector<RToken2>& tokens, const std::vector<RFunctionId>& functions,
                     const CProjectNames& names) {
  CParser(tokens, functions, names).Expression();
}

}  // namespace script
