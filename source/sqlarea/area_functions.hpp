#pragma once
// Small functions of the driver that callers of the layer use: a bounded
// byte comparison for halving searches over sorted name lists, the loose
// equality of record identifiers, and a setter of the current area's FOUND.

#include <cstddef>
#include <string_view>

#include "platform/value/value.hpp"

namespace vorel::sqlarea {

// Compares at most the first n bytes of a and b as unsigned bytes, stopping
// at a zero byte (the end of a text counts as one): <0, 0 or >0.
int ITEMCMP(std::string_view a, std::string_view b, std::size_t n);

// Two texts: equal under the text comparison of the exact-comparison setting
// in force. Numbers, dates and one-character texts (the code of their
// character) in any mix: equal numeric values. NIL or anything else: false.
bool valuesEqual(const platform::Value& a, const platform::Value& b);

// Sets FOUND of the current area, in the engine and in the SQL area's state
// flags; a value that is not a logical changes nothing. Without a current
// area it raises the engine's missing-area error.
void SR_SETCURRENTFOUND(const platform::Value& found);

}  // namespace vorel::sqlarea
