#pragma once
// SR_SQLPARSE: one statement of the layer's database-neutral SQL dialect into
// an opcode array (opcodes.hpp) for SR_SQLCODEGEN.

#include "platform/value/value.hpp"

namespace vorel::sql {

// The opcode array of the statement. A first argument that is no text gives
// NIL and leaves the others alone. A statement that does not parse gives an
// empty array, its error code in *code and in *pos the 0-based place where
// the parse stopped (each only when given), and one "Parse Error" line on
// standard output. A NUL in the text ends the statement.
platform::Value SR_SQLPARSE(const platform::Value& text, platform::Value* code = nullptr,
                            platform::Value* pos = nullptr);

}  // namespace vorel::sql
