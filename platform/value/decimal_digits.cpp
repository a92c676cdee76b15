/*
 * Keeps a number's decimal digits beside its double, so that digits a double cannot hold are not
 * lost between reading and printing. The kept form is an integer magnitude, split at 10^19 into
 * digitsHigh and digits, with a scale and a separate sign. keepDigits, readDecimal and
 * shortestDigits fill these fields, and decimalText joins them again to round and print. Numbers
 * without kept digits are printed from the double instead.
 */
#include "platform/value/decimal_digits.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/value/number_text.hpp"
#include "platform/value/text.hpp"

namespace vorel::platform {

namespace {

__extension__ using Wide = unsigned __int128;

// The largest power of ten that fits 64 bits, so the low part holds 19 full decimal digits.
constexpr std::uint64_t kTen19 = 10000000000000000000ULL;

// The table ends at 1e22 because that is the last power of ten a double holds exactly; a further
// entry would break the exact division in readDecimal.
constexpr double kExactTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Up to 15 significant digits read into a double as one integer and one
// power of ten, both exact: their quotient is correctly rounded.
constexpr int kDoubleDigits = 15;
// A kept fraction has at most this many places; smaller numbers no field holds.
constexpr int kMaxScale = 60;

Wide magnitudeOf(const Number& n) { return static_cast<Wide>(n.digitsHigh) * kTen19 + n.digits; }

Wide tenTo(int k) {
  Wide p = 1;
  for (int i = 0; i < k; ++i) p *= 10;
  return p;
}

// The decimal digits of m, most significant first, at least `atLeast` of them.
std::string digitsOf(Wide m, int atLeast) {
  char buf[48];
  char* p = buf + sizeof buf;
  int n = 0;
  do {
    *--p = static_cast<char>('0' + static_cast<int>(m % 10));
    m /= 10;
    ++n;
  } while (m != 0);
  while (n < atLeast) {
    *--p = '0';
    ++n;
  }
  return std::string(p, static_cast<std::size_t>(n));
}

// The double of a decimal text made of the digits that were found: sign,
// whole digits, fraction digits.
double parsedDouble(bool negative, std::string_view whole, std::string_view fraction) {
  std::string text;
  text.reserve(whole.size() + fraction.size() + 3);
  // Only a minus is written, since from_chars accepts no plus sign.
  if (negative) text += '-';
  text += whole.empty() ? std::string_view("0") : whole;
  if (!fraction.empty()) {
    text += '.';
    text += fraction;
  }
  double v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

}  // namespace

// Leaves n.value alone; that is the caller's to set. Only zeros of the fraction are dropped: 12500
// with scale 3 becomes 125 with scale 1, while 100 with scale 0 stays as it is.
void keepDigits(Number& n, std::uint64_t mantissa, int scale, bool negative) {
  while (scale > 0 && mantissa % 10 == 0) {
    mantissa /= 10;
    --scale;
  }
  n.scale = static_cast<std::int8_t>(scale);
  n.negative = negative;
  n.digitsHigh = static_cast<std::uint8_t>(mantissa / kTen19);
  n.digits = mantissa % kTen19;
}

DecimalRead readDecimal(std::string_view text, Number& n) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  const std::size_t wholeStart = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  const std::string_view whole = text.substr(wholeStart, i - wholeStart);
  std::string_view fraction;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fractionStart = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    fraction = text.substr(fractionStart, i - fractionStart);
  }
  // At least one digit is needed, so blank text, "-" and "." are refused. Both NotDecimal returns
  // come before the first write to n.
  if (whole.empty() && fraction.empty()) return DecimalRead::NotDecimal;
  for (; i < text.size(); ++i)
    if (text[i] != ' ' && text[i] != '\0') return DecimalRead::NotDecimal;

  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  // The significant digits run from the first that is not zero to the last
  // of the fraction (or of the whole part).
  std::size_t lead = 0;
  while (lead < whole.size() && whole[lead] == '0') ++lead;
  std::string_view wholeDigits = whole.substr(lead);
  std::size_t fractionLead = 0;
  if (wholeDigits.empty())
    while (fractionLead < fraction.size() && fraction[fractionLead] == '0') ++fractionLead;
  // For "0.05" the whole part is empty and fractionLead is 1, so one digit is significant while
  // the scale stays 2.
  const std::size_t significant = wholeDigits.size() + fraction.size() - fractionLead;
  const int scale = static_cast<int>(fraction.size());

  if (significant <= kDoubleDigits && scale < static_cast<int>(std::size(kExactTens))) {
    std::uint64_t m = 0;
    for (char c : wholeDigits) m = m * 10 + static_cast<unsigned>(c - '0');
    for (char c : fraction) m = m * 10 + static_cast<unsigned>(c - '0');
    const double v = static_cast<double>(m) / kExactTens[scale];
    // "12.50" arrives here as m = 125 and scale 1, giving 12.5. The test on m keeps "-0" from
    // becoming a negative zero.
    n.setValue(negative && m != 0 ? -v : v);
    return DecimalRead::Read;
  }
  n.setValue(parsedDouble(negative, wholeDigits, fraction));
  // n already has its double value at this point, so a caller told TooManyDigits still has an
  // approximation to use.
  if (significant > static_cast<std::size_t>(kExactDigits) || scale > kMaxScale) return DecimalRead::TooManyDigits;
  Wide m = 0;
  for (char c : wholeDigits) m = m * 10 + static_cast<unsigned>(c - '0');
  for (char c : fraction) m = m * 10 + static_cast<unsigned>(c - '0');
  n.scale = static_cast<std::int8_t>(scale);
  n.negative = negative;
  n.digitsHigh = static_cast<std::uint8_t>(m / kTen19);
  n.digits = static_cast<std::uint64_t>(m % kTen19);
  return DecimalRead::Read;
}

// Tells whether v printed with these decimals needs more digits than a double reliably carries.
// With 2 decimals the limit is 1e13: 14 whole digits and 2 decimals make 16.
bool beyondDoubleDigits(double v, int decimals) {
  if (decimals > kDoubleDigits) return v != 0;
  // At least 16 - decimals integer digits: 16 digits or more in all.
  return std::fabs(v) >= kExactTens[kDoubleDigits - (decimals < 0 ? 0 : decimals)];
}

bool shortestDigits(double v, Number& n) {
  // Below 1e20 the whole part has at most 20 digits, so digitsHigh stays at 9 or less. NaN and
  // infinities are refused too, and n is unchanged whenever the result is false.
  if (!std::isfinite(v) || !(std::fabs(v) < 1e20)) return false;
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (r.ec != std::errc()) return false;
  const char* p = buf;
  const bool negative = *p == '-';
  if (negative) ++p;
  Wide m = 0;
  // -1 means that no point has been seen; from the point on, each digit adds one place. 12.5 ends
  // with m = 125 and scale 1.
  int scale = -1;
  for (; p < r.ptr; ++p) {
    if (*p == '.') {
      scale = 0;
      continue;
    }
    m = m * 10 + static_cast<unsigned>(*p - '0');
    if (scale >= 0) ++scale;
  }
  if (scale < 0) scale = 0;
  if (scale > kMaxScale) return false;
  n.value = v;
  n.scale = static_cast<std::int8_t>(scale);
  n.negative = negative;
  n.digitsHigh = static_cast<std::uint8_t>(m / kTen19);
  n.digits = static_cast<std::uint64_t>(m % kTen19);
  return true;
}

std::string decimalText(const Number& n, int decimals) {
  if (decimals < 0) decimals = 0;
  if (!n.hasDigits()) {
    std::string s = str(n.value, 60 + decimals, decimals);
    if (!s.empty() && s[0] == '*') {
      // Beyond STR's room: a number this large has no decimals to round.
      char buf[400];
      auto r = std::to_chars(buf, buf + sizeof buf, n.value, std::chars_format::fixed, decimals);
      return r.ec == std::errc() ? std::string(buf, r.ptr) : s;
    }
    return ltrim(s);
  }
  Wide m = magnitudeOf(n);
  int scale = n.scale;
  // 2.345 to 2 decimals has m = 2345 and unit 10; the rest of 5 is half the unit, so 234 goes up
  // to 235 and prints as 2.35.
  if (decimals < scale) {
    const Wide unit = tenTo(scale - decimals);
    const Wide rest = m % unit;
    m /= unit;
    if (rest * 2 >= unit) ++m;  // half away from zero: the sign is apart
    scale = decimals;
  }
  std::string digits = digitsOf(m, scale + 1);
  std::string out;
  // A value that rounds to zero loses its sign: -0.004 to 2 decimals prints as 0.00. The same test
  // covers the negative zero that shortestDigits can store.
  if (n.negative && m != 0) out += '-';
  out.append(digits, 0, digits.size() - static_cast<std::size_t>(scale));
  if (decimals > 0) {
    out += '.';
    out.append(digits, digits.size() - static_cast<std::size_t>(scale), std::string::npos);
    // Places beyond the kept scale are filled with zeros: 1.5 to 3 decimals gives 1.500.
    out.append(static_cast<std::size_t>(decimals - scale), '0');
  }
  return out;
}

std::string fullText(const Number& n) {
  if (n.hasDigits()) return decimalText(n, n.scale);
  // Caught before to_chars, which would write a negative zero as "-0".
  if (n.value == 0) return "0";
  if (!std::isfinite(n.value)) return std::isnan(n.value) ? "NaN" : (n.value < 0 ? "-Infinity" : "Infinity");
  // Room enough for any finite double: the largest has 309 whole digits, and the smallest, 5e-324,
  // takes 324 decimals.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, n.value, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

int decimalPlaces(const Number& n) {
  if (n.hasDigits()) return n.scale;
  const std::string text = fullText(n);
  const std::size_t point = text.find('.');
  // Whole numbers have no point and count 0 places, as do the texts for NaN and infinity.
  return point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

}  // namespace vorel::platform
