/*
 * Writes a Value in readable form, with its type letter for the types not spelled out. GoogleTest
 * finds PrintTo through the argument's namespace, so it has to stay in the one Value lives in.
 */
#pragma once
// Readable Values in test failure messages.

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
    // The quotes make trailing blanks visible.
    case ValueType::Text:
      *os << '"' << v.asText() << '"';
      break;
    case ValueType::Date:
      *os << "date " << v.asDate().julian;
      break;
    default:
      *os << "value of type " << v.typeLetter();
      break;
  }
}

}  // namespace vorel::platform
