#include "platform/value/number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/settings/settings.hpp"
#include "platform/value/decimal_digits.hpp"
#include "platform/value/text.hpp"

namespace vorel::platform {
namespace {

constexpr std::uint64_t kPow10[] = {1ull,
                                    10ull,
                                    100ull,
                                    1000ull,
                                    10000ull,
                                    100000ull,
                                    1000000ull,
                                    10000000ull,
                                    100000000ull,
                                    1000000000ull,
                                    10000000000ull,
                                    100000000000ull,
                                    1000000000000ull,
                                    10000000000000ull,
                                    100000000000000ull,
                                    1000000000000000ull,
                                    10000000000000000ull,
                                    100000000000000000ull};
constexpr int kMaxIntDecimals = 17;

// Whether the shortest decimal text of |v| (the decimal the double stands
// for) rounds up at dec decimals, half away from zero.
bool shortestRoundsUp(double absValue, int dec) {
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, absValue, std::chars_format::fixed);
  const std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos) return false;
  const std::size_t dropped = point + 1 + static_cast<std::size_t>(dec);
  return dropped < text.size() && text[dropped] >= '5';
}

// Rounds |v| * 10^dec half away from zero. The tolerance absorbs the binary
// representation error, so that 1.005 shows as 1.01 as a user expects. On a
// scaled value of more than seven digits it would span whole units of the
// last bit (2000000000000002 shown as ...003): there the decimal the double
// stands for decides instead.
bool roundScaled(double absValue, int dec, std::uint64_t& out) {
  double x = absValue * static_cast<double>(kPow10[dec]);
  if (!(x < 9.0e18)) return false;
  double whole = std::floor(x);
  double frac = x - whole;
  double tol = (x > 1.0 ? x : 1.0) * 1e-13;
  bool up = frac >= 0.5 - tol;
  if (up && frac < 0.5 && tol > 1e-6) up = shortestRoundsUp(absValue, dec);
  out = static_cast<std::uint64_t>(whole) + (up ? 1 : 0);
  return true;
}

// Writes the unpadded text of v with dec decimals into the end of buf; returns
// the start of the text, or nullptr when it needs the slow path.
char* fastDigits(char* end, double v, int dec) {
  std::uint64_t n;
  if (dec > kMaxIntDecimals || !roundScaled(std::fabs(v), dec, n)) return nullptr;
  char* p = end;
  std::uint64_t intPart = n / kPow10[dec], fracPart = n % kPow10[dec];
  if (dec > 0) {
    for (int i = 0; i < dec; ++i) {
      *--p = static_cast<char>('0' + fracPart % 10);
      fracPart /= 10;
    }
    *--p = '.';
  }
  do {
    *--p = static_cast<char>('0' + intPart % 10);
    intPart /= 10;
  } while (intPart != 0);
  if (v < 0 && n != 0) *--p = '-';
  return p;
}

// Values too large for 64-bit scaled integers, or with many decimals: the
// digits beyond a double's precision carry no information anyway.
std::string slowDigits(double v, int dec) {
  std::string buf(340 + static_cast<std::size_t>(dec), '\0');
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, dec);
  buf.resize(static_cast<std::size_t>(res.ptr - buf.data()));
  if (buf.size() > 1 && buf[0] == '-' && buf.find_first_not_of("-0.") == std::string::npos) buf.erase(0, 1);
  return buf;
}

void normalise(int& width, int& dec) {
  if (dec < 0) dec = 0;
  if (dec > 0 && width < dec + 2) dec = width >= 2 ? width - 2 : 0;
}

// Writes exactly width bytes at out.
void writeStr(char* out, double v, int width, int dec) {
  if (!std::isfinite(v)) {
    std::memset(out, '*', static_cast<std::size_t>(width));
    return;
  }
  char buf[48];
  char* end = buf + sizeof buf;
  std::size_t len;
  std::string slow;
  // Past the digits a double holds, the decimal it stands for is written:
  // an N 20,18 field's 0.1 is 0.100000000000000000, not the expansion of
  // the binary fraction.
  Number shortest;
  const char* text = nullptr;
  if (beyondDoubleDigits(v, dec) && shortestDigits(v, shortest)) {
    slow = decimalText(shortest, dec);
    text = slow.data();
  } else {
    text = fastDigits(end, v, dec);
  }
  if (!slow.empty()) {
    len = slow.size();
  } else if (text) {
    len = static_cast<std::size_t>(end - text);
  } else {
    slow = slowDigits(v, dec);
    text = slow.data();
    len = slow.size();
  }
  auto w = static_cast<std::size_t>(width);
  if (len > w) {
    std::memset(out, '*', w);
    return;
  }
  std::memset(out, ' ', w - len);
  std::memcpy(out + (w - len), text, len);
}

int integerDigits(double v) {
  double a = std::fabs(v);
  int n = 1;
  while (a >= 10.0 && n < 400) {
    a /= 10.0;
    ++n;
  }
  return n + (v < 0 ? 1 : 0);
}

}  // namespace

NumberLayout defaultLayout(const Number& n) {
  if (n.width > 0) return {n.width, n.decimals > 0 ? n.decimals : 0};
  if (n.decimals == 0) {
    double r = std::round(n.value);
    return {(std::isfinite(r) && integerDigits(r) > 10) ? 20 : 10, 0};
  }
  int dec = n.decimals > 0 ? n.decimals : setDecimals();
  if (dec <= 0) return {10, 0};
  return {10 + 1 + dec, dec};
}

void appendStr(std::string& out, double v, int width, int decimals) {
  if (width < 1) {
    auto l = defaultLayout(Number{v, -1, static_cast<std::int16_t>(decimals < 0 ? -1 : decimals)});
    width = l.width;
    decimals = l.decimals;
  }
  normalise(width, decimals);
  std::size_t old = out.size();
  out.resize(old + static_cast<std::size_t>(width));
  writeStr(out.data() + old, v, width, decimals);
}

std::string str(double v, int width, int decimals) {
  std::string out;
  appendStr(out, v, width, decimals);
  return out;
}

std::string str(double v, int width) {
  if (width < 1) return str(Number{v, -1, -1});
  return str(v, width, 0);
}

namespace {
// STR from the digits a number keeps: exact, right-aligned, asterisks when
// the width is too small.
std::string strOfDigits(const Number& n, int width, int decimals) {
  normalise(width, decimals);
  const std::string text = decimalText(n, decimals);
  const auto w = static_cast<std::size_t>(width);
  if (text.size() > w) return std::string(w, '*');
  return std::string(w - text.size(), ' ') + text;
}
}  // namespace

std::string str(const Number& n) {
  auto l = defaultLayout(n);
  if (n.hasDigits()) return strOfDigits(n, l.width, l.decimals);
  return str(n.value, l.width, l.decimals);
}

std::string str(const Number& n, int width, int decimals) {
  if (width < 1 || !n.hasDigits()) return str(n.value, width, decimals);
  return strOfDigits(n, width, decimals);
}

namespace {
std::string zeroFill(std::string s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') s[i++] = '0';
  if (i < s.size() && s[i] == '-' && i > 0) {
    s[i] = '0';
    s[0] = '-';
  }
  return s;
}
}  // namespace

std::string strZero(const Number& n) { return zeroFill(str(n)); }
std::string strZero(double v, int width) { return zeroFill(str(v, width)); }
std::string strZero(double v, int width, int decimals) { return zeroFill(str(v, width, decimals)); }
std::string strZero(const Number& n, int width, int decimals) { return zeroFill(str(n, width, decimals)); }

std::string numberText(const Number& n) {
  std::string s = str(n);
  std::size_t i = s.find_first_not_of(' ');
  if (i == std::string::npos) return {};
  s.erase(0, i);
  return s;
}

Number val(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  std::size_t start = i;
  int decimals = 0;
  bool point = false, digits = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      if (point) ++decimals;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return Number{0, -1, static_cast<std::int16_t>(0)};
  double v = 0;
  std::string_view num = s.substr(start, i - start);
  if (!num.empty() && num.back() == '.') num.remove_suffix(1);
  if (num.front() == '.') {
    // from_chars wants a digit first.
    std::string tmp = "0";
    tmp.append(num);
    std::from_chars(tmp.data(), tmp.data() + tmp.size(), v);
  } else {
    std::from_chars(num.data(), num.data() + num.size(), v);
  }
  if (decimals > 32767) decimals = 32767;
  return Number{neg ? -v : v, -1, static_cast<std::int16_t>(decimals)};
}

}  // namespace vorel::platform
