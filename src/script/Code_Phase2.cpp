/*
 * Walks the first-phase tokens once and emits exactly one classified token for each, so indices
 * and positions stay aligned. Each call found appends its identifier to `functions`, and the
 * token's `ind` records where it went.
 */
#include "script/Code_Phase2.h"

namespace script {

std::vector<RToken2> Classify(const std::vector<RToken1>& tokens, const CProjectNames& names,
                              std::vector<RFunctionId>& functions) {
  std::vector<RToken2> classified;
  classified.reserve(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const RToken1& token = tokens[i];
    // `ind` stays 0 for every token that is not a function.
    RToken2 out{token.symbol, 0, token.position};
    if (token.symbol == TSymbol::Identifier) {
      const QStringView name = token.str;
      // A lookahead of one token, guarded by the bound check, so an identifier that is the last
      // token is never treated as a call.
      if (i + 1 < tokens.size() && tokens[i + 1].symbol == TSymbol::OpenParen) {
        const std::optional<RFunctionId> function = names.FindFunction(name);
        if (!function) {
          throw RCheckFailure{token.position,
                              QStringLiteral("Unknown function or script: ") + name.toString()};
        }
        out.symbol = TSymbol::Function;
        // Calls are not merged: two calls of the same function get two entries, e.g. the third
        // call met gets ind 2.
        out.ind = static_cast<std::int32_t>(functions.size());
        functions.push_back(*function);
      } else {
        out.symbol = names.IsValueName(name) ? TSymbol::Value : TSymbol::Variable;
      }
    } else if (token.symbol == TSymbol::Number || token.symbol == TSymbol::String) {
      out.symbol = TSymbol::Value;
    }
    classified.push_back(out);
  }
  return classified;
}

}  // namespace script
