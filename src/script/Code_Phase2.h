#pragma once

#include "script/Code_Tokens.h"
#include "script/Script_Names.h"

namespace script {

// The classification: each token copied with its position; an identifier followed by "(" is a
// function (its identifier in `functions`, which the parser asks for argument counts), any
// other identifier a value when the project's names say so and a variable otherwise; numbers
// and strings are values. A call of an unknown name fails the check with "Unknown function or
// script: " and the name, at the name.
std::vector<RToken2> Classify(const std::vector<RToken1>& tokens, const CProjectNames& names,
                              std::vector<RFunctionId>& functions);

}  // namespace script
