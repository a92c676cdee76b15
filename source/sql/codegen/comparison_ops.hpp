#pragma once
// The comparison opcodes as the generator folds them into an outer join's ON.

#include <string>

#include "platform/value/value.hpp"

namespace vorel::sql {

// IS NULL, IS NOT NULL, = to LIKE and NOT LIKE.
bool SR_ISCOMPAROP(const platform::Value& opcode);
// IS NULL and IS NOT NULL.
bool SR_ISCOMPARNULLOP(const platform::Value& opcode);
// " = " ... " IS NOT NULL "; "" for anything else.
std::string SR_COMPAROPTEXT(const platform::Value& opcode);

}  // namespace vorel::sql
