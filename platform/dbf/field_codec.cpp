#include "platform/dbf/field_codec.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/error/error.hpp"
#include "platform/table/table_error.hpp"
#include "platform/value/date.hpp"

namespace vorel::platform::dbf {

Date decodeDate(const char* p) {
  if (p[0] == ' ') return Date{};  // the usual empty date, eight blanks
  int v[8];
  for (int i = 0; i < 8; ++i) {
    const unsigned digit = static_cast<unsigned char>(p[i]) - unsigned{'0'};
    if (digit > 9) return Date{};
    v[i] = static_cast<int>(digit);
  }
  return makeDate(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[4] * 10 + v[5], v[6] * 10 + v[7]);
}

void encodeDate(Date dt, char* out) {
  std::string text;  // eight bytes: no allocation
  appendDtos(text, dt);
  std::memcpy(out, text.data(), 8);
}

namespace {

bool isDigit(char c) { return static_cast<unsigned char>(c) - unsigned{'0'} <= 9; }

// Gathers the digits from p on into mant; returns where they stop.
const char* gatherDigits(const char* p, const char* end, std::uint64_t& mant) {
  for (; p < end && isDigit(*p); ++p) mant = mant * 10 + static_cast<unsigned>(*p - '0');
  return p;
}

}  // namespace

Number decodeNumber(const char* p, std::size_t len, int width, int decimals) {
  // One pass over the usual right-aligned [-]digits[.digits] text: digits are
  // gathered as one integer and scaled once, so "0.30" gives the same double
  // as the literal 0.30. Anything else goes to the general parser.
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                      1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
  const char* const end = p + len;
  const char* start = p;
  while (start < end && *start == ' ') ++start;
  const bool neg = start < end && *start == '-';
  const char* q = start + (neg ? 1 : 0);
  std::uint64_t mant = 0;
  const char* wholeEnd = gatherDigits(q, end, mant);
  std::size_t digits = static_cast<std::size_t>(wholeEnd - q), frac = 0;
  q = wholeEnd;
  if (q < end && *q == '.') {
    const char* fracEnd = gatherDigits(q + 1, end, mant);
    frac = static_cast<std::size_t>(fracEnd - (q + 1));
    digits += frac;
    q = fracEnd;
  }
  while (q < end && (*q == ' ' || *q == '\0')) ++q;
  double v = 0;
  if (q == end && digits <= 18) {
    v = static_cast<double>(mant);
    if (frac > 0) v /= kPow10[frac];  // an integer needs no division
    if (neg) v = -v;
  } else {
    const char* last = end;
    while (last > start && (last[-1] == ' ' || last[-1] == '\0')) --last;
    double parsed = 0;
    auto r = std::from_chars(start, last, parsed);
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

namespace {

Timestamp decodeTimestamp(const FieldInfo& f, const char* p) {
  if (f.length == 4) return Timestamp{0, static_cast<std::int32_t>(le32(p))};
  if (p[0] == ' ') return Timestamp{};
  return Timestamp{static_cast<std::int32_t>(le32(p)), static_cast<std::int32_t>(le32(p + 4))};
}

// Decodes the field and hands what it holds to out: the one switch behind
// both a new value (built in place) and a reused one (overwritten in place).
template <typename Out>
auto decodeAs(const FieldInfo& f, const char* rec, Out out) {
  const char* p = rec + f.offset;
  switch (f.type) {
    case 'C': return out(std::string_view(p, f.length));
    case 'N':
    case 'F': return out(decodeNumber(p, f.length, static_cast<int>(f.length), f.decimals));
    case 'D': return out(decodeDate(p));
    case 'L': return out(*p == 'T' || *p == 't' || *p == 'Y' || *p == 'y');
    case 'T': return out(decodeTimestamp(f, p));
    default: return out(nullptr);
  }
}

struct Overwrite {
  Value& v;
  void operator()(std::string_view s) const { v.setText(s); }
  void operator()(Number n) const { v.setNumber(n); }
  void operator()(Date d) const { v.setDate(d); }
  void operator()(bool b) const { v.setLogical(b); }
  void operator()(Timestamp t) const { v.setTimestamp(t); }
  void operator()(std::nullptr_t) const { v = Value(); }
};

}  // namespace

Value decodeField(const FieldInfo& f, const char* rec) {
  return decodeAs(f, rec, [](auto x) { return Value(x); });
}

void decodeField(const FieldInfo& f, const char* rec, Value& into) { decodeAs(f, rec, Overwrite{into}); }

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
