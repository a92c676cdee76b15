#pragma once
// Table structures for the key-marking and lookup tests.

#include <gtest/gtest.h>

#include <vector>

#include "platform/value/value.hpp"

namespace vorel::app::testing {

using platform::Value;

inline Value row(const char* name) { return Value::array({Value(name), Value("C"), Value(10), Value(0)}); }

inline Value structureOf(std::initializer_list<const char*> names) {
  Value s = Value::array();
  for (const char* n : names) s.push(row(n));
  return s;
}

// The key position of each row: 0 for a plain 4-element row.
inline std::vector<int> marks(const Value& structure) {
  std::vector<int> out;
  for (std::size_t i = 1; i <= structure.len(); ++i) {
    const Value& r = structure.at(i);
    if (r.len() == 4) {
      out.push_back(0);
      continue;
    }
    EXPECT_EQ(r.len(), 10u);
    for (std::size_t k = 5; k <= 9; ++k) EXPECT_TRUE(r.at(k).isNil());
    out.push_back(static_cast<int>(r.at(10).asNumber()));
  }
  return out;
}

}  // namespace vorel::app::testing
