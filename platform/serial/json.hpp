#pragma once
// Values as JSON text (nlohmann-json).
//
// Text is single-byte inside the system while JSON is UTF-8: each byte is
// written as the code point of the same number (0-255) and read back the same
// way, so every text survives the trip; code points above 255 read as "?".
// NIL <-> null, logical <-> true/false, number <-> number, text <-> string,
// array <-> array, hash <-> object (keys: text as is, others by their text).
// A date is written as "YYYYMMDD" text and a timestamp as "YYYY-MM-DD
// HH:MM:SS.fff" text (JSON has no such types: they read back as text);
// blocks and objects are written as null.

#include <string>
#include <string_view>

#include "platform/value/value.hpp"

namespace vorel::platform {

// Compact text, no pretty printing. Raises gen::DataType for a value nested
// deeper than 200 levels (a cyclic array).
std::string toJson(const Value& v);
// Raises gen::Corruption (subsystem "JSON") for malformed text.
Value fromJson(std::string_view text);

}  // namespace vorel::platform
