#pragma once

#include "script/Code_Tokens.h"
#include "script/Script_Names.h"

namespace script {

// The parser over classified tokens (closed by the end token). `functions` holds the functions
// the classification found, which the calls' argument counts are checked against. Fails the
// check with the first error, at its token.
void ParseProgram(const std::vector<RToken2>& tokens, const std::vector<RFunctionId>& functions,
                  const CProjectNames& names);
// One expression at the start; what follows it is not examined.
void ParseExpression(const std::vector<RToken2>& tokens, const std::vector<RFunctionId>& functions,
                     const CProjectNames& names);

// Nesting deeper than this fails with "Code is nested too deeply." rather than exhausting the
// stack. Statements, expressions and their primaries each count one, so a parenthesis counts
// two: every construct nests at least 1000 deep.
inline constexpr int kMaxNesting = 2500;

}  // namespace script
