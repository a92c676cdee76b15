/*
 * Orders two texts or two values as -1, 0 or 1. The overloads without an exact argument read the
 * setting on each call and pass it on. compareValues insists on one shared type, then sends text
 * to compareText and numbers, dates, timestamps and logicals to threeWay.
 */
#include "platform/value/compare.hpp"

#include <cstring>

#include "platform/error/error.hpp"
#include "platform/settings/settings.hpp"

namespace vorel::platform {
namespace {

// Bytes are taken as unsigned, as memcmp does, so one above 127 sorts after a blank and not before
// it.
int restAgainstBlanks(std::string_view rest) {
  for (char c : rest) {
    auto b = static_cast<unsigned char>(c);
    if (b != ' ') return b < ' ' ? -1 : 1;
  }
  return 0;
}

template <typename T>
int threeWay(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

int compareText(std::string_view a, std::string_view b, bool exact) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  // An empty view may hold a null pointer, which memcmp must not be given even for zero bytes.
  if (n > 0) {
    int c = std::memcmp(a.data(), b.data(), n);
    if (c != 0) return c < 0 ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  if (a.size() > b.size()) {
    if (!exact) return 0;  // the right side is a prefix of the left
    return restAgainstBlanks(a.substr(n));
  }
  // The rest belongs to b here, so its sign is turned: "ab" against "ab!" gives -1.
  return -restAgainstBlanks(b.substr(n));
}

int compareText(std::string_view a, std::string_view b) { return compareText(a, b, setExact()); }

bool textEquals(std::string_view a, std::string_view b) { return compareText(a, b, setExact()) == 0; }

int compareValues(const Value& a, const Value& b, bool exact) {
  if (a.type() != b.type()) raiseArgError("compare", "Argument error: values of different types");
  switch (a.type()) {
    case ValueType::Nil:
      return 0;
    case ValueType::Text:
      return compareText(a.asText(), b.asText(), exact);
    case ValueType::Number:
      return threeWay(a.asNumber(), b.asNumber());
    case ValueType::Date:
      return threeWay(a.asDate().julian, b.asDate().julian);
    case ValueType::Timestamp:
      return threeWay(a.asTimestamp(), b.asTimestamp());
    case ValueType::Logical:
      return threeWay(a.asLogical(), b.asLogical());
    default:
      raiseArgError("compare", "Argument error: values cannot be compared");
  }
}

int compareValues(const Value& a, const Value& b) { return compareValues(a, b, setExact()); }

bool exactEquals(const Value& a, const Value& b) { return a.sameAs(b); }

}  // namespace vorel::platform
