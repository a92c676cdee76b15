/*
 * Lets GoogleTest show platform values in assertion messages; it finds these overloads by
 * argument-dependent lookup, so they must stay in the namespace of the types.
 */
#pragma once
// Readable values in test failure messages.

#include <ostream>

#include "platform/value/value.hpp"

namespace vorel::platform {
inline void PrintTo(const Value& v, std::ostream* os) {
  switch (v.type()) {
    case ValueType::Nil:
      *os << "NIL";
      break;
    case ValueType::Logical:
      *os << (v.asLogical() ? ".T." : ".F.");
      break;
    case ValueType::Number:
      *os << v.asNumber();
      break;
    // The quotes make blanks visible and tell the text "12" from the number 12.
    case ValueType::Text:
      *os << '"' << v.asText() << '"';
      break;
    case ValueType::Date:
      *os << "date " << v.asDate().julian;
      break;
    case ValueType::Timestamp:
      *os << "ts " << v.asTimestamp().julian << "/" << v.asTimestamp().millis;
      break;
    // Other kinds show their type letter only.
    default:
      *os << "value of type " << v.typeLetter();
      break;
  }
}
inline void PrintTo(const Timestamp& t, std::ostream* os) { *os << "ts " << t.julian << "/" << t.millis; }
inline void PrintTo(const Date& d, std::ostream* os) { *os << "date " << d.julian; }
}  // namespace vorel::platform
