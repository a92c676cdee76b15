// The number and date field readers with arbitrary bytes as the field: the
// word-at-a-time readings must give what a slow reading gives, and read
// nothing outside the field (each field is its own heap block, so a read
// past it is caught). The first byte picks the decimals, the rest is the
// field text (up to 32 bytes); its first 8 bytes are also read as a date.

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/dbf/field_codec.hpp"
#include "platform/value/date.hpp"

using namespace vorel::platform;

namespace {

// Blanks around the text (NULs after it); a plain [-]digits[.digits] text is
// its correctly rounded value, a zero keeping its sign; anything else is
// read as far as it is a number.
double slowNumber(std::string_view t) {
  std::size_t b = 0, e = t.size();
  while (b < e && t[b] == ' ') ++b;
  while (e > b && (t[e - 1] == ' ' || t[e - 1] == '\0')) --e;
  t = t.substr(b, e - b);
  const bool neg = !t.empty() && t[0] == '-';
  const std::string_view body = t.substr(neg ? 1 : 0);
  const std::size_t point = body.find('.');
  bool anyDigit = false, plain = true;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (i == point) continue;
    if (body[i] < '0' || body[i] > '9') plain = false;
    anyDigit = true;
  }
  if (plain && !anyDigit) return neg ? -0.0 : 0.0;
  double v = 0;
  return std::from_chars(t.data(), t.data() + t.size(), v).ec == std::errc() ? v : 0;
}

Date slowDate(const char* p) {
  int v = 0;
  for (int i = 0; i < 8; ++i) {
    if (p[i] < '0' || p[i] > '9') return Date{};
    v = v * 10 + (p[i] - '0');
  }
  return makeDate(v / 10000, v / 100 % 100, v % 100);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 33) return 0;
  const int decimals = data[0] % 20;
  const std::size_t len = size - 1;
  const auto field = std::make_unique<char[]>(len);
  std::memcpy(field.get(), data + 1, len);
  const Number n = dbf::decodeNumber(field.get(), len, static_cast<int>(len), decimals);
  const double want = slowNumber(std::string_view(field.get(), len));
  if (std::bit_cast<std::uint64_t>(n.value) != std::bit_cast<std::uint64_t>(want)) std::abort();
  if (len >= 8) {
    const auto date = std::make_unique<char[]>(8);
    std::memcpy(date.get(), data + 1, 8);
    if (dbf::decodeDate(date.get()) != slowDate(date.get())) std::abort();
  }
  return 0;
}
