#pragma once
// The statement scanner: the next token of the parse state's text. Operator
// tokens give their opcode in `value`, tokens with a value the index of that
// value in the state's tokens. A lexical error records its code and place in
// the state and answers the INVALID token, which no production accepts.

#include "source/sql/parser/parse_state.hpp"

namespace vorel::sql::parser {

int scanToken(int* value, ParseState& ps);

}  // namespace vorel::sql::parser
