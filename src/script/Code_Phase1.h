#pragma once

#include "script/Code_Tokens.h"

namespace script {

// The tokenizer: the tokens of `text` in order, closed by one end token, whose position lies
// past the text. A character outside the language fails the check with "Unexpected symbol." at
// that character. One pass; the tokens refer into `text`, which must outlive them.
std::vector<RToken1> Tokenize(QStringView text);

}  // namespace script
