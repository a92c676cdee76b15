#pragma once
// The check of SQL condition texts that callers hand to the layer as they
// are (a filter set directly, an order's condition): such a text becomes part
// of every statement that reads rows, so it must stay one condition.

#include <string_view>

namespace vorel::sqlarea {

// False when the text could end the statement or hide the rest of it: a ";"
// or a comment ("--", "/*", "*/", and "#" on MySQL) outside its literals, a
// "$" outside them (PostgreSQL's dollar quoting), a zero byte, an unclosed
// literal or quoted name, or unbalanced parentheses.
bool isSingleCondition(std::string_view text);

// Raises the layer's runtime error "Invalid parameter: " + text unless the
// text is a single condition.
void requireSingleCondition(std::string_view text);

}  // namespace vorel::sqlarea
