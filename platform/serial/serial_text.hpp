#pragma once
// The text form of a serialised value kept in character and memo columns:
// "!#SERIAL#!", the length of the hex text right-aligned in 10 characters,
// then the upper-case hex of the binary form.

#include <string>
#include <string_view>

#include "platform/value/value.hpp"

namespace vorel::platform {

inline constexpr std::string_view kSerialMarker = "!#SERIAL#!";

std::string toSerialText(const Value& v);
// True when s starts with the marker and has room for the length.
bool isSerialText(std::string_view s);
// Reads the length in characters 11-20 (its numeric value) and the hex text
// that follows; the marker itself is not checked. A length that runs past the
// text is cut to what is there. Raises the reader's Error for bad contents.
Value fromSerialText(std::string_view s);

}  // namespace vorel::platform
