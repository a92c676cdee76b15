#include "platform/dbf/field_codec.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/error/error.hpp"
#include "platform/table/table_error.hpp"

namespace vorel::platform::dbf {

std::int32_t julianFromYmd(int y, int m, int d) {
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return 0;
  static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (d > mdays[m - 1] + (m == 2 && leap ? 1 : 0)) return 0;
  int a = (14 - m) / 12;
  int yy = y + 4800 - a;
  int mm = m + 12 * a - 3;
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

void ymdFromJulian(std::int32_t j, int& y, int& m, int& d) {
  if (j <= 0) {
    y = m = d = 0;
    return;
  }
  int a = j + 32044;
  int b = (4 * a + 3) / 146097;
  int c = a - 146097 * b / 4;
  int dd = (4 * c + 3) / 1461;
  int e = c - 1461 * dd / 4;
  int mm = (5 * e + 2) / 153;
  d = e - (153 * mm + 2) / 5 + 1;
  m = mm + 3 - 12 * (mm / 10);
  y = 100 * b + dd - 4800 + mm / 10;
}

Date decodeDate(const char* p) {
  int v[8];
  for (int i = 0; i < 8; ++i) {
    if (p[i] < '0' || p[i] > '9') return Date{};
    v[i] = p[i] - '0';
  }
  int y = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
  int m = v[4] * 10 + v[5];
  int d = v[6] * 10 + v[7];
  return Date{julianFromYmd(y, m, d)};
}

void encodeDate(Date dt, char* out) {
  if (dt.empty()) {
    std::memset(out, ' ', 8);
    return;
  }
  int y, m, d;
  ymdFromJulian(dt.julian, y, m, d);
  if (y < 0 || y > 9999) {
    std::memset(out, ' ', 8);
    return;
  }
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
  std::memcpy(out, buf, 8);
}

Number decodeNumber(const char* p, std::size_t len, int width, int decimals) {
  // One pass over the usual right-aligned [-]digits[.digits] text: digits are
  // gathered as one integer and scaled once, so "0.30" gives the same double
  // as the literal 0.30. Anything else goes to the general parser.
  static const double pow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9,
                                 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
  std::size_t i = 0;
  while (i < len && p[i] == ' ') ++i;
  bool neg = false;
  if (i < len && p[i] == '-') {
    neg = true;
    ++i;
  }
  long long mant = 0;
  int digits = 0, frac = -1;
  std::size_t k = i;
  for (; k < len; ++k) {
    const char c = p[k];
    if (c >= '0' && c <= '9') {
      mant = mant * 10 + (c - '0');
      ++digits;
      if (frac >= 0) ++frac;
    } else if (c == '.' && frac < 0) {
      frac = 0;
    } else {
      break;
    }
  }
  double v = 0;
  std::size_t rest = k;
  while (rest < len && (p[rest] == ' ' || p[rest] == '\0')) ++rest;
  if (rest == len && digits <= 18) {
    v = digits ? static_cast<double>(mant) / pow10[frac > 0 ? frac : 0] : 0;
    if (neg) v = -v;
  } else {
    std::size_t end = len;
    while (end > i && (p[end - 1] == ' ' || p[end - 1] == '\0')) --end;
    double parsed = 0;
    auto r = std::from_chars(p + (neg ? i - 1 : i), p + end, parsed);
    v = r.ec == std::errc() ? parsed : 0;
  }
  return Number{v, static_cast<std::int16_t>(width), static_cast<std::int16_t>(decimals)};
}

bool encodeNumber(double v, std::size_t len, int decimals, char* out) {
  char buf[400];
  if (!std::isfinite(v)) return false;
  int n = std::snprintf(buf, sizeof buf, "%*.*f", static_cast<int>(len), decimals, v);
  if (n < 0 || static_cast<std::size_t>(n) > len) return false;
  // "-0.00" is written as "0.00", as xBase programs expect.
  bool allZero = true;
  for (int i = 0; i < n; ++i)
    if (buf[i] >= '1' && buf[i] <= '9') allZero = false;
  if (allZero) {
    n = std::snprintf(buf, sizeof buf, "%*.*f", static_cast<int>(len), decimals, 0.0);
  }
  std::memcpy(out, buf, len);
  return true;
}

namespace {

std::uint32_t le32(const char* p) {
  auto u = reinterpret_cast<const unsigned char*>(p);
  return u[0] | (u[1] << 8) | (u[2] << 16) | (static_cast<std::uint32_t>(u[3]) << 24);
}
void put32(char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>(v >> (8 * i));
}

[[noreturn]] void typeError(const FieldInfo& f, const std::string& file) {
  raiseTableError(gen::DataType, 1020, "DBFNTX", "Data type error: " + f.name, "PUTVALUE", file);
}

}  // namespace

Value decodeField(const FieldInfo& f, const char* rec) {
  const char* p = rec + f.offset;
  switch (f.type) {
    case 'C': return Value(std::string(p, f.length));
    case 'N':
    case 'F': return Value(decodeNumber(p, f.length, static_cast<int>(f.length), f.decimals));
    case 'D': return Value(decodeDate(p));
    case 'L': return Value(*p == 'T' || *p == 't' || *p == 'Y' || *p == 'y');
    case 'T': {
      if (f.length == 4) return Value(Timestamp{0, static_cast<std::int32_t>(le32(p))});
      if (p[0] == ' ') return Value(Timestamp{});
      return Value(Timestamp{static_cast<std::int32_t>(le32(p)), static_cast<std::int32_t>(le32(p + 4))});
    }
    default: return Value();
  }
}

void encodeField(const FieldInfo& f, const Value& v, char* rec, const std::string& file) {
  char* p = rec + f.offset;
  switch (f.type) {
    case 'C': {
      if (!v.isText()) typeError(f, file);
      const std::string& s = v.asText();
      std::size_t n = std::min<std::size_t>(s.size(), f.length);
      std::memcpy(p, s.data(), n);
      std::memset(p + n, ' ', f.length - n);
      return;
    }
    case 'N':
    case 'F':
      if (!v.isNumber()) typeError(f, file);
      if (!encodeNumber(v.asNumber(), f.length, f.decimals, p))
        raiseTableError(gen::DataWidth, 1021, "DBFNTX", "Data width error: " + f.name, "PUTVALUE", file);
      return;
    case 'D':
      if (!v.isDate()) typeError(f, file);
      encodeDate(v.asDate(), p);
      return;
    case 'L':
      if (!v.isLogical()) typeError(f, file);
      *p = v.asLogical() ? 'T' : 'F';
      return;
    case 'T': {
      Timestamp t;
      if (v.isTimestamp())
        t = v.asTimestamp();
      else if (v.isDate())
        t = Timestamp{v.asDate().julian, 0};
      else
        typeError(f, file);
      if (f.length == 4) {
        put32(p, static_cast<std::uint32_t>(t.millis));
      } else {
        put32(p, static_cast<std::uint32_t>(t.julian));
        put32(p + 4, static_cast<std::uint32_t>(t.millis));
      }
      return;
    }
    default: typeError(f, file);
  }
}

bool decodeMemoBlock(const char* p, std::uint32_t& block) {
  std::uint64_t v = 0;
  bool any = false;
  for (int i = 0; i < 10; ++i) {
    char c = p[i];
    if (c == ' ' || c == '\0') {
      if (any) {
        for (int k = i; k < 10; ++k)
          if (p[k] != ' ' && p[k] != '\0') return false;
        break;
      }
      continue;
    }
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
    if (v > 0xFFFFFFFFULL) return false;
    any = true;
  }
  block = static_cast<std::uint32_t>(v);
  return true;
}

void encodeMemoBlock(std::uint32_t block, char* out) {
  if (block == 0) {
    std::memset(out, ' ', 10);
    return;
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "%10u", block);
  std::memcpy(out, buf, 10);
}

}  // namespace vorel::platform::dbf
