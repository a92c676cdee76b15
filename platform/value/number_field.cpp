#include "platform/value/number_field.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/value/decimal_digits.hpp"

namespace vorel::platform {

namespace {

// The field text of v when v is the double nearest to k / 10^decimals for an
// integer k below 2^50: that decimal is then nearer to v than any other of
// as many decimals, so it is what "%*.*f" prints, and it is written without
// the formatter. False leaves the text to the formatter: v then has more
// decimals than the field keeps, or is too large for this way.
enum class Scaled : std::uint8_t { Written, TooWide, NotScaled };

// `compared` says whether v was checked against k / 10^decimals (false when
// v is out of this way's range).
Scaled scaledText(double v, std::size_t len, int decimals, char* out, bool& compared) {
  static constexpr double kTens[] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (decimals < 0 || decimals > 15) return Scaled::NotScaled;
  const double scaled = v * kTens[decimals];
  if (!(std::fabs(scaled) < 1125899906842624.0)) return Scaled::NotScaled;  // 2^50
  const long long k = std::llround(scaled);
  compared = true;
  // Not equal: v has more decimals than the field keeps.
  if (static_cast<double>(k) / kTens[decimals] != v) return Scaled::NotScaled;
  char digits[32];
  int n = 0;
  for (unsigned long long a = static_cast<unsigned long long>(k < 0 ? -k : k); a || n <= decimals; a /= 10)
    digits[n++] = static_cast<char>('0' + a % 10);
  // "-0.00" is written as "0.00", but must fit the field as the formatter
  // prints it, sign included.
  const std::size_t width = static_cast<std::size_t>(n + (decimals > 0) + std::signbit(v));
  if (width > len) return Scaled::TooWide;
  if (!out) return Scaled::Written;
  char* p = out + len;
  for (int i = 0; i < n; ++i) {
    if (decimals > 0 && i == decimals) *--p = '.';
    *--p = digits[i];
  }
  if (k < 0) *--p = '-';
  while (p > out) *--p = ' ';
  return Scaled::Written;
}

FieldFit digitsText(const Number& n, std::size_t len, int decimals, char* out) {
  const std::string text = decimalText(n, decimals < 0 ? 0 : decimals);
  if (text.size() > len) return FieldFit::TooWide;
  if (out) {
    std::memset(out, ' ', len - text.size());
    std::memcpy(out + (len - text.size()), text.data(), text.size());
  }
  return n.scale > decimals ? FieldFit::Rounded : FieldFit::Exact;
}

FieldFit fieldText(const Number& n, std::size_t len, int decimals, char* out) {
  if (n.hasDigits()) return digitsText(n, len, decimals, out);
  const double v = n.value;
  if (!std::isfinite(v)) return FieldFit::NotFinite;
  bool compared = false;
  switch (scaledText(v, len, decimals, out, compared)) {
    case Scaled::Written:
      return FieldFit::Exact;
    case Scaled::TooWide:
      return FieldFit::TooWide;
    case Scaled::NotScaled:
      break;
  }
  // Out of the scaled way's range, a double is exact when the decimal it
  // stands for has no more decimals than the field.
  const int shown = decimals < 0 ? 0 : decimals;
  const bool exact = !compared && decimalPlaces(n) <= shown;
  // Room for the field's width; a text longer than that does not fit anyway.
  char stack[400];
  std::string heap;
  char* buf = stack;
  std::size_t room = sizeof stack;
  if (len + 1 > room) {
    heap.assign(len + 1, '\0');
    buf = heap.data();
    room = heap.size();
  }
  const int written = std::snprintf(buf, room, "%*.*f", static_cast<int>(len), shown, v);
  if (written < 0 || static_cast<std::size_t>(written) > len) return FieldFit::TooWide;
  if (out) {
    // "-0.00" is written as "0.00", as xBase programs expect.
    if (!std::strpbrk(buf, "123456789")) std::snprintf(buf, room, "%*.*f", static_cast<int>(len), shown, 0.0);
    std::memcpy(out, buf, len);
  }
  return exact ? FieldFit::Exact : FieldFit::Rounded;
}

}  // namespace

FieldFit numberFieldText(const Number& n, std::size_t width, int decimals, char* out) {
  return fieldText(n, width, decimals, out);
}

FieldFit numberFieldFit(const Number& n, std::size_t width, int decimals) {
  return fieldText(n, width, decimals, nullptr);
}

}  // namespace vorel::platform
