#pragma once
// Text and value comparison under the exact setting.
//
// "=" (and <, <=, >, >=) compare bytes; when one side is longer its extra
// bytes are compared against blanks, so trailing blanks never decide. With
// exact off, a right side that is shorter than the left and equal to its
// beginning makes the two equal ("abc" = "ab", "abc" = ""). "==" compares
// byte for byte regardless of the setting.

#include <string_view>

#include "platform/value/value.hpp"

namespace vorel::platform {

// <0, 0, >0. exact selects the rule; compareText(a, b) reads the setting.
int compareText(std::string_view a, std::string_view b, bool exact);
int compareText(std::string_view a, std::string_view b);

// "=" on texts under the setting; "==" on texts.
bool textEquals(std::string_view a, std::string_view b);
inline bool textExactEquals(std::string_view a, std::string_view b) { return a == b; }

// Compares two values of the same kind (text, number, date, timestamp,
// logical; NIL equals only NIL) with the "=" rule for text; raises the
// platform's argument error for values of different kinds.
int compareValues(const Value& a, const Value& b, bool exact);
int compareValues(const Value& a, const Value& b);
// "==": same kind and same value, texts byte for byte; NIL == NIL; reference
// types by identity. Never raises.
bool exactEquals(const Value& a, const Value& b);

}  // namespace vorel::platform
