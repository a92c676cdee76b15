#pragma once
// TRANSFORM(value, picture): display text of a value through a picture.
//
// A picture is an optional function part "@<flags>" ended by a blank, then a
// template. Flags: "!" upper case, "R" template literals are inserted (not
// laid over the text), "Z" zero shows as blanks, "B" numbers left-aligned,
// "D" date in the date format, "E" date in British order / number with
// comma and point swapped, "L" (or "0") numbers padded with zeros, "C"/"X"
// credit/debit suffixes, "(" negative numbers in parentheses.
// Template bytes: 9 # digits, A letters, N letters and digits, X any,
// ! any upper-cased, L Y logicals; for numbers "." the point and "," a
// separator shown only between digits; any other byte is a literal.

#include <string>
#include <string_view>

#include "platform/value/value.hpp"

namespace vorel::platform {

std::string transform(const Value& v, std::string_view picture);

}  // namespace vorel::platform
