/*
 * Compares text and values by the rules of expression operators, with setExact() deciding whether
 * a shorter right side matches as a prefix. compareValues() sends text through compareText() and
 * orders the other types itself.
 */
#pragma once
// TEMPORARY: stand-ins for platform/value's comparison and text helpers
// until they land on main; removed then.

#include <algorithm>
#include <string_view>

#include "platform/error/error.hpp"
#include "platform/settings/settings.hpp"
#include "platform/value/value.hpp"

namespace vorel::platform::shim {

inline std::string_view rtrimView(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}
// Gives a 1-based position, so "b" in "abc" yields 2, and 0 both for no match and for an empty
// needle.
inline std::size_t at(std::string_view needle, std::string_view hay) {
  if (needle.empty()) return 0;
  auto p = hay.find(needle);
  return p == std::string_view::npos ? 0 : p + 1;
}
// The order of the operands matters when exact is false: "abc" against "ab" is cut to "ab" and
// gives 0, while "ab" against "abc" compares a padding space with "c" and gives -1. An empty b
// therefore equals any a. Trailing spaces never count.
inline int compareText(std::string_view a, std::string_view b, bool exact) {
  if (!exact && b.size() < a.size()) a = a.substr(0, b.size());
  std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : ' ';
    unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : ' ';
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}
inline bool textEquals(std::string_view a, std::string_view b) { return compareText(a, b, setExact()) == 0; }
inline int compareValues(const Value& a, const Value& b) {
  if (a.type() != b.type()) raiseArgError("compare");
  switch (a.type()) {
    case ValueType::Text: return compareText(a.asText(), b.asText(), setExact());
    case ValueType::Number: return a.asNumber() < b.asNumber() ? -1 : a.asNumber() > b.asNumber();
    case ValueType::Date: return a.asDate().julian < b.asDate().julian ? -1 : a.asDate().julian > b.asDate().julian;
    case ValueType::Logical: return static_cast<int>(a.asLogical()) - static_cast<int>(b.asLogical());
    case ValueType::Nil: return 0;
    default: raiseArgError("compare");
  }
}
inline bool exactEquals(const Value& a, const Value& b) { return a.sameAs(b); }

}  // namespace vorel::platform::shim
