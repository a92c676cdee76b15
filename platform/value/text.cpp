/*
 * Implements byte-wise string helpers: cutting, searching, replacing, padding, trimming, case
 * folding, hex conversion and descending keys. Positions count from 1, and a search that finds
 * nothing answers 0. Counts arrive signed, so each function that cuts or pads brings them into
 * range before the cast to an unsigned size. Apart from the trim views, which point into the
 * caller's bytes and must not outlive them, results are new strings or values. No state is shared
 * and no call order is needed.
 */
#include "platform/value/text.hpp"

#include "platform/value/date.hpp"
#include "platform/value/number_text.hpp"

namespace vorel::platform {
namespace {

// Clamps a 1-based count to [0, size].
std::size_t clampCount(long long n, std::size_t size) {
  if (n <= 0) return 0;
  // Negative counts have already returned, so the unsigned comparison cannot mistake one for a
  // huge count.
  return static_cast<unsigned long long>(n) > size ? size : static_cast<std::size_t>(n);
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  // Any other character counts as digit 0, so hexToStr has no failure result.
  return 0;
}

}  // namespace

std::string substr(std::string_view s, long long start) {
  // One more than the size exceeds what is left from any start, so the three-argument form cuts it
  // to the end of the text.
  return substr(s, start, static_cast<long long>(s.size()) + 1);
}

std::string substr(std::string_view s, long long start, long long count) {
  const auto size = static_cast<long long>(s.size());
  long long from;  // 0-based
  if (start > 0) {
    from = start - 1;
  } else if (start == 0) {
    from = 0;
  } else {
    // A negative start counts from the end: -2 on "abcde" gives 5 - 2 = 3, so the text from "d"
    // on. One reaching past the front starts at the first byte.
    from = size + start;
    if (from < 0) from = 0;
  }
  if (from >= size || count <= 0) return {};
  // Comparing with the bytes left, instead of adding from and count, cannot overflow for a huge
  // count.
  long long n = count > size - from ? size - from : count;
  return std::string(s.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(n)));
}

std::string left(std::string_view s, long long count) { return std::string(s.substr(0, clampCount(count, s.size()))); }

std::string right(std::string_view s, long long count) {
  std::size_t n = clampCount(count, s.size());
  return std::string(s.substr(s.size() - n));
}

std::size_t at(std::string_view needle, std::string_view haystack) {
  // Without this test find would match an empty needle at 0 and the answer would be 1.
  if (needle.empty()) return 0;
  auto p = haystack.find(needle);
  return p == std::string_view::npos ? 0 : p + 1;
}

std::size_t rat(std::string_view needle, std::string_view haystack) {
  if (needle.empty()) return 0;
  auto p = haystack.rfind(needle);
  return p == std::string_view::npos ? 0 : p + 1;
}

std::string strtran(std::string_view s, std::string_view search, std::string_view replace, long long first,
                    long long count) {
  // An empty search text would match without moving pos, and the loop would never end. A negative
  // count sets no limit.
  if (search.empty() || count == 0) return std::string(s);
  if (first < 1) first = 1;
  std::string out;
  out.reserve(s.size());
  long long seen = 0, done = 0;
  std::size_t pos = 0;
  while (true) {
    auto hit = s.find(search, pos);
    if (hit == std::string_view::npos || (count > 0 && done >= count)) break;
    ++seen;
    if (seen >= first) {
      out.append(s.substr(pos, hit - pos));
      out.append(replace);
      ++done;
    } else {
      // Matches before the first one wanted are copied unchanged: "aXbXc" with "X" to "-" from
      // match 2 copies "aX", then "b-", then the tail "c", giving "aXb-c".
      out.append(s.substr(pos, hit - pos + search.size()));
    }
    // The search resumes behind the match in the source, so matches never overlap and replacement
    // text is not searched again.
    pos = hit + search.size();
  }
  out.append(s.substr(pos));
  return out;
}

std::string replicate(std::string_view s, long long times) {
  if (times <= 0 || s.empty()) return {};
  std::string out;
  out.reserve(s.size() * static_cast<std::size_t>(times));
  for (long long i = 0; i < times; ++i) out.append(s);
  return out;
}

std::string space(long long count) {
  return count <= 0 ? std::string() : std::string(static_cast<std::size_t>(count), ' ');
}

std::string padr(std::string_view s, long long count, char fill) {
  std::size_t n = count <= 0 ? 0 : static_cast<std::size_t>(count);
  if (s.size() >= n) return std::string(s.substr(0, n));
  std::string out(s);
  out.append(n - s.size(), fill);
  return out;
}

std::string padl(std::string_view s, long long count, char fill) {
  std::size_t n = count <= 0 ? 0 : static_cast<std::size_t>(count);
  // Too long a text loses its end here too, as in padr: padding on the left still keeps the first
  // n bytes.
  if (s.size() >= n) return std::string(s.substr(0, n));
  std::string out(n - s.size(), fill);
  out.append(s);
  return out;
}

std::string padc(std::string_view s, long long count, char fill) {
  std::size_t n = count <= 0 ? 0 : static_cast<std::size_t>(count);
  if (s.size() >= n) return std::string(s.substr(0, n));
  // An odd blank goes to the right: "abc" in 6 gets 1 before and 2 after.
  std::size_t before = (n - s.size()) / 2;
  std::string out(before, fill);
  out.append(s);
  out.append(n - out.size(), fill);
  return out;
}

// Numbers come without STR's leading blanks, which would otherwise count as part of the text being
// padded. Types not listed give an empty text.
std::string padSource(const Value& v) {
  switch (v.type()) {
    case ValueType::Text:
      return v.asText();
    case ValueType::Number:
      return numberText(v.asNumberFull());
    case ValueType::Date:
      return dtoc(v.asDate());
    case ValueType::Timestamp:
      return timestampText(v.asTimestamp());
    case ValueType::Logical:
      return v.asLogical() ? "T" : "F";
    default:
      return {};
  }
}

std::string_view rtrimView(std::string_view s) {
  auto n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

std::string_view ltrimView(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

std::string_view alltrimView(std::string_view s) { return ltrimView(rtrimView(s)); }

std::string upper(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = upperChar(c);
  return out;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = lowerChar(c);
  return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerChar(a[i]) != lowerChar(b[i])) return false;
  return true;
}

bool asciiOnly(std::string_view s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) > 0x7F) return false;
  return true;
}

std::string fieldNameCase(std::string_view name) { return asciiOnly(name) ? upper(name) : std::string(name); }

bool sameFieldName(std::string_view a, std::string_view b) {
  // If only one name is pure ASCII the two differ in some byte, so the exact comparison correctly
  // answers false.
  return asciiOnly(a) && asciiOnly(b) ? equalsNoCase(a, b) : a == b;
}

std::string strToHex(std::string_view bytes) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out(bytes.size() * 2, '0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // As a signed char, a byte from 0x80 up would be negative and index outside the digits.
    auto b = static_cast<unsigned char>(bytes[i]);
    out[2 * i] = digits[b >> 4];
    out[2 * i + 1] = digits[b & 0x0F];
  }
  return out;
}

std::string hexToStr(std::string_view hex) {
  // The halved size drops the last digit of an odd-length text.
  std::string out(hex.size() / 2, '\0');
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char>(hexDigit(hex[2 * i]) * 16 + hexDigit(hex[2 * i + 1]));
  return out;
}

std::string blankControls(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return out;
}

std::string descendText(std::string_view s) {
  std::string out(s);
  // Larger bytes become smaller ones: 65 gives 191 and 66 gives 190. Zero wraps back to zero, and
  // a second pass restores the text.
  for (auto& c : out) c = static_cast<char>(256 - static_cast<unsigned char>(c));
  return out;
}

Value descend(const Value& v) {
  switch (v.type()) {
    case ValueType::Text:
      return Value(descendText(v.asText()));
    case ValueType::Number: {
      Number n = v.asNumberFull();
      n.value = -n.value;
      n.negative = !n.negative;  // the digits, when it keeps them, follow
      return Value(n);
    }
    case ValueType::Date:
      // A later date gives a smaller number: day 2451545 becomes 2780263, the next day 2780262.
      // The key is therefore a Number, no longer a Date.
      return Value(Number{5231808.0 - v.asDate().julian, -1, 0});
    case ValueType::Logical:
      return Value(!v.asLogical());
    default:
      return v;
  }
}

}  // namespace vorel::platform
