#include "platform/value/number_field.hpp"

#include <algorithm>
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
  // "-0.00" is written as "0.00": the sign takes no place.
  const std::size_t width = static_cast<std::size_t>(n + (decimals > 0) + (k < 0));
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

// A number too wide for its field in the usual form may still be written
// exactly in a shorter one, as the DBF files of other programs hold it:
// without the 0 before the point ("-.25" in an N 4,2, "-.5" in an N 3,1),
// then without the fraction's trailing zeros ("-99.9" in an N 5,2). The
// value stays the same; only its text is shorter. The digits before the
// point stay within what the field's width leaves beside its decimals, as a
// column of that precision and scale holds them: 1000 is no N 5,2 value.
bool compactInto(std::string& text, std::size_t len, int decimals) {
  if (text.size() <= len) return true;
  const std::size_t sign = text[0] == '-' ? 1 : 0;
  const std::size_t point = std::min(text.find('.'), text.size());
  const std::size_t whole = point == sign + 1 && text[sign] == '0' ? 0 : point - sign;
  if (whole > len - std::min(len, static_cast<std::size_t>(decimals))) return false;
  if (text.compare(sign, 2, "0.") == 0) text.erase(sign, 1);
  if (text.size() <= len) return true;
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    // Nothing left was a zero.
    if (text.empty()) text.assign(1, '0');
  }
  return text.size() <= len;
}

// The number's text with the field's decimals, without blanks, "-" only
// before a number that is not zero; Exact or Rounded. `exactKnown`: the
// caller found that the double is a decimal of no more decimals than these.
FieldFit plainText(const Number& n, int decimals, bool compared, bool exactKnown, std::string& text) {
  if (n.hasDigits()) {
    text = decimalText(n, decimals);
    return n.scale > decimals ? FieldFit::Rounded : FieldFit::Exact;
  }
  const double v = n.value;
  // Past the 15 digits a double holds, the decimal it stands for.
  Number shortest;
  if (beyondDoubleDigits(v, decimals) && shortestDigits(v, shortest)) {
    text = decimalText(shortest, decimals);
    return shortest.scale > decimals ? FieldFit::Rounded : FieldFit::Exact;
  }
  char stack[400];
  int written = std::snprintf(stack, sizeof stack, "%.*f", decimals, v);
  if (written < 0) return FieldFit::TooWide;
  if (static_cast<std::size_t>(written) >= sizeof stack) {
    text.assign(static_cast<std::size_t>(written) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.*f", decimals, v);
    text.resize(static_cast<std::size_t>(written));
  } else {
    text.assign(stack, static_cast<std::size_t>(written));
  }
  // "-0.00" is written as "0.00", as xBase programs expect.
  if (text[0] == '-' && text.find_first_of("123456789") == std::string::npos) text.erase(0, 1);
  // Out of the scaled way's range, a double is exact when the decimal it
  // stands for has no more decimals than the field.
  const bool exact = exactKnown || (!compared && decimalPlaces(n) <= decimals);
  return exact ? FieldFit::Exact : FieldFit::Rounded;
}

FieldFit fieldText(const Number& n, std::size_t len, int decimals, char* out) {
  const int shown = decimals < 0 ? 0 : decimals;
  bool compared = false;
  bool exactKnown = false;
  if (!n.hasDigits()) {
    if (!std::isfinite(n.value)) return FieldFit::NotFinite;
    switch (scaledText(n.value, len, decimals, out, compared)) {
      case Scaled::Written:
        return FieldFit::Exact;
      case Scaled::TooWide:
        // Exact, but only a shorter text may still fit.
        exactKnown = true;
        break;
      case Scaled::NotScaled:
        break;
    }
  }
  std::string text;
  const FieldFit fit = plainText(n, shown, compared, exactKnown, text);
  if (!fieldHolds(fit) || !compactInto(text, len, shown)) return FieldFit::TooWide;
  if (out) {
    std::memset(out, ' ', len - text.size());
    std::memcpy(out + (len - text.size()), text.data(), text.size());
  }
  return fit;
}

}  // namespace

FieldFit numberFieldText(const Number& n, std::size_t width, int decimals, char* out) {
  return fieldText(n, width, decimals, out);
}

FieldFit numberFieldFit(const Number& n, std::size_t width, int decimals) {
  return fieldText(n, width, decimals, nullptr);
}

int integerDigits(const Number& n, int decimals) {
  if (!n.hasDigits() && !std::isfinite(n.value)) return 0;
  std::string text;
  plainText(n, decimals < 0 ? 0 : decimals, false, false, text);
  const std::size_t sign = text[0] == '-' ? 1 : 0;
  const std::size_t point = std::min(text.find('.'), text.size());
  // A zero before the point is no digit the column has to hold.
  if (point == sign + 1 && text[sign] == '0') return 0;
  return static_cast<int>(point - sign);
}

}  // namespace vorel::platform
