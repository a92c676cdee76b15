#include "platform/dbf/field_codec.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/error/error.hpp"
#include "platform/table/table_error.hpp"
#include "platform/value/date.hpp"
#include "platform/value/decimal_digits.hpp"
#include "platform/value/number_field.hpp"

namespace vorel::platform::dbf {

namespace {

// Eight field bytes at a time: on the usual fixed-width texts a
// handful of word operations replace a branch per byte. Byte j of a word is
// character j of the text (little-endian loads).
using Word = std::uint64_t;
constexpr Word kOnes = 0x0101010101010101ULL;
constexpr Word kHigh = kOnes * 0x80;
constexpr Word kBlanks = kOnes * ' ';
constexpr bool kWordBytesInOrder = std::endian::native == std::endian::little;

Word load8(const char* p) {
  Word w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// 0x80 in every byte that is not '0'..'9'.
Word nonDigits(Word w) {
  const Word x = w ^ (kOnes * '0');
  return (((x & ~kHigh) + kOnes * (0x80 - 10)) | x) & kHigh;
}

// 0x80 in every byte equal to c.
Word bytesEqual(Word w, unsigned char c) {
  const Word x = w ^ (kOnes * c);
  return ~(((x & ~kHigh) + ~kHigh) | x) & kHigh;
}

// Each of bytes 0, 2, 4 and 6 becomes the two-digit number of the bytes
// j, j + 1 (each 0..9, byte j the tens).
Word digitPairs(Word digits) { return ((digits & 0x0F0F0F0F0F0F0F0FULL) * (10 * 256 + 1)) >> 8; }

// Eight digit bytes (each 0..9, byte 0 the most significant) as a number.
std::uint32_t eightDigits(Word digits) {
  Word v = digitPairs(digits);
  v = ((v & 0x00FF00FF00FF00FFULL) * (100 * 65536 + 1)) >> 16;
  return static_cast<std::uint32_t>(((v & 0x0000FFFF0000FFFFULL) * (10000 * (1ULL << 32) + 1)) >> 32);
}

// Days before month m (1..12) in a common year and in a leap year.
constexpr std::uint16_t kDaysBefore[2][13] = {{0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
                                              {0, 0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335}};
constexpr std::uint8_t kMonthDays[2][13] = {{0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                            {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};
// Day number of 31 December of year 0, the day before 1 January 1.
constexpr std::int32_t kBeforeYearOne = 1721425;

// The day number of the date field's year (its hundreds `hi` and the rest
// `lo`, as the digit pairs give them), month and day, or the empty date when
// there is no such day. The year's two halves make the leap rule and the
// count of the leap days before it shifts and compares, with no division.
Date civilDay(unsigned hi, unsigned lo, unsigned m, unsigned d) {
  const unsigned y = hi * 100 + lo;
  // Divisible by 4 is a test of the last two digits; by 400, of the first
  // two once the last two are 00.
  // Bitwise, not short-circuit: the years of a table's dates differ from
  // record to record and a branch on them would often be mispredicted.
  const unsigned leap =
      static_cast<unsigned>((lo & 3) == 0) & (static_cast<unsigned>(lo != 0) | static_cast<unsigned>((hi & 3) == 0));
  if (y == 0 || m - 1 > 11 || d - 1 >= kMonthDays[leap][m]) return Date{};
  // Whole years before this one, and their centuries.
  const unsigned before = y - 1;
  const unsigned centuries = hi - static_cast<unsigned>(lo == 0);
  const unsigned days = 365 * before + (before >> 2) - centuries + (centuries >> 2) + kDaysBefore[leap][m] + d;
  return Date{kBeforeYearOne + static_cast<std::int32_t>(days)};
}

}  // namespace

Date decodeDate(const char* p) {
  if constexpr (kWordBytesInOrder) {
    // Blanks and every other non-digit give the empty date.
    const Word w = load8(p);
    if (nonDigits(w) != 0) return Date{};
    const Word pairs = digitPairs(w);
    return civilDay(static_cast<unsigned>(pairs & 0xFF), static_cast<unsigned>((pairs >> 16) & 0xFF),
                    static_cast<unsigned>((pairs >> 32) & 0xFF), static_cast<unsigned>((pairs >> 48) & 0xFF));
  }
  if (p[0] == ' ') return Date{};  // the usual empty date, eight blanks
  unsigned v[8];
  for (int i = 0; i < 8; ++i) {
    v[i] = static_cast<unsigned char>(p[i]) - unsigned{'0'};
    if (v[i] > 9) return Date{};
  }
  return civilDay(v[0] * 10 + v[1], v[2] * 10 + v[3], v[4] * 10 + v[5], v[6] * 10 + v[7]);
}

void encodeDate(Date dt, char* out) {
  std::string text;  // eight bytes: no allocation
  appendDtos(text, dt);
  std::memcpy(out, text.data(), 8);
}

namespace {

bool isDigit(char c) { return static_cast<unsigned char>(c) - unsigned{'0'} <= 9; }
bool logicalTrue(char c) { return c == 'T' || c == 't' || c == 'Y' || c == 'y'; }

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                             1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

// The digits and the scale of a number text: its value is mant / 10^frac,
// negated when neg.
struct Digits {
  std::uint64_t mant = 0;
  std::size_t frac = 0;
  bool neg = false;
};

// A run of whole bytes: 0xFF in each byte that has 0x80 in `high`.
Word bytesOf(Word high) { return (high - (high >> 7)) | high; }

// The text exactly as the number fields are written, right-aligned in 9 to
// 16 bytes with at most 7 decimals: blanks, an optional "-", digits, and
// with decimals the point where they put it. False for anything else, which
// the general reading below takes.
bool wordDigits(const char* p, std::size_t len, int decimals, Digits& out) {
  if (!kWordBytesInOrder || len <= 8 || len > 16 || decimals < 0 || decimals > 7) return false;
  // Bytes 0..7 (a) and 8..15 (b) of the field right-aligned behind blanks;
  // nothing outside the field is read.
  const unsigned pad = static_cast<unsigned>(16 - len);
  const Word b = load8(p + len - 8);
  const Word head = load8(p);
  const Word a = pad == 0 ? head : (head << (8 * pad)) | (kBlanks >> (64 - 8 * pad));
  Word otherA = nonDigits(a), otherB = nonDigits(b);
  // With decimals the point is in b, 7 - decimals.
  const unsigned point = 7 - static_cast<unsigned>(decimals);
  const Word pointByte = decimals > 0 ? Word{0xFF} << (8 * point) : 0;
  if (decimals > 0) {
    if ((b & pointByte) != Word{'.'} << (8 * point)) return false;
    otherB &= ~pointByte;
  }
  // The other bytes that are not digits must be a run from the start: the
  // blanks, the last of them maybe "-".
  const Word leadA = bytesOf(otherA), leadB = bytesOf(otherB);
  if (leadB != 0 ? leadA != ~Word{0} || (leadB & (leadB + 1)) != 0 : (leadA & (leadA + 1)) != 0) return false;
  const Word signA = otherA & ~bytesEqual(a, ' '), signB = otherB & ~bytesEqual(b, ' ');
  const bool neg = (signA | signB) != 0;
  if (neg) {
    const Word lastA = leadB != 0 ? 0 : leadA ^ (leadA >> 8);
    const Word lastB = leadB ^ (leadB >> 8);
    if (bytesOf(signA) != lastA || bytesOf(signB) != lastB) return false;
    if ((bytesEqual(a, '-') & signA) != signA || (bytesEqual(b, '-') & signB) != signB) return false;
  }
  // The digits alone (the lead bytes become leading zeros), the bytes before
  // the point moved up over it.
  Word da = a & ~leadA, db = b & ~(leadB | pointByte);
  if (decimals > 0) {
    const Word below = (Word{1} << (8 * point)) - 1;
    db = ((db & below) << 8) | (db & ~below & ~pointByte) | (da >> 56);
    da <<= 8;
  }
  out.mant = static_cast<std::uint64_t>(eightDigits(da)) * 100000000ULL + eightDigits(db);
  out.frac = static_cast<std::size_t>(decimals);
  out.neg = neg;
  return true;
}

// Gathers the digits from p on into mant; returns where they stop.
const char* gatherDigits(const char* p, const char* end, std::uint64_t& mant) {
  for (; p < end && isDigit(*p); ++p) mant = mant * 10 + static_cast<unsigned>(*p - '0');
  return p;
}

// Below 2^53 every integer is a double, and 10^0 .. 10^18 are too: one
// division of two exact values is then correctly rounded, the same double as
// the text read digit by digit to the nearest. Larger digit strings would be
// rounded twice and are read by the general parser.
constexpr std::uint64_t kExactMantissa = std::uint64_t{1} << 53;

double numberOf(const Digits& d) {
  double v = static_cast<double>(d.mant);
  if (d.frac > 0) v /= kPow10[d.frac];  // an integer needs no division
  return d.neg ? -v : v;
}

}  // namespace

namespace {

// A field of more than 15 significant digits keeps them beside the double,
// which holds only 15 for sure.
constexpr std::uint64_t kKeepDigitsFrom = 1000000000000000ULL;  // 10^15

// Every other number text, byte by byte; kept out of line so that the word
// reading above stays small where it is inlined.
[[gnu::noinline]] void readNumberText(const char* p, std::size_t len, Number& n) {
  Digits d;
  const char* const end = p + len;
  const char* start = p;
  while (start < end && *start == ' ') ++start;
  d.neg = start < end && *start == '-';
  const char* q = start + (d.neg ? 1 : 0);
  const char* wholeEnd = gatherDigits(q, end, d.mant);
  std::size_t digits = static_cast<std::size_t>(wholeEnd - q);
  q = wholeEnd;
  if (q < end && *q == '.') {
    const char* fracEnd = gatherDigits(q + 1, end, d.mant);
    d.frac = static_cast<std::size_t>(fracEnd - (q + 1));
    digits += d.frac;
    q = fracEnd;
  }
  while (q < end && (*q == ' ' || *q == '\0')) ++q;
  if (q == end && digits <= 18 && d.mant < kExactMantissa) {
    n.value = numberOf(d);
    if (d.mant >= kKeepDigitsFrom && d.frac > 0) keepDigits(n, d.mant, static_cast<int>(d.frac), d.neg);
    return;
  }
  // A zero of many digits keeps its sign, as every shorter one does.
  if (q == end && digits > 0 && d.mant == 0 &&
      std::all_of(start + (d.neg ? 1 : 0), end, [](char c) { return c == '0' || c == '.' || c == ' ' || c == '\0'; })) {
    n.value = d.neg ? -0.0 : 0.0;
    return;
  }
  // More digits than one integer holds exactly: the decimal reader keeps
  // up to 20 of them.
  if (q == end && start < end && *start != '+' &&
      readDecimal(std::string_view(start, static_cast<std::size_t>(end - start)), n) != DecimalRead::NotDecimal)
    return;
  const char* last = end;
  while (last > start && (last[-1] == ' ' || last[-1] == '\0')) --last;
  double parsed = 0;
  auto r = std::from_chars(start, last, parsed);
  n.value = r.ec == std::errc() ? parsed : 0;
}

}  // namespace

Number decodeNumber(const char* p, std::size_t len, int width, int decimals) {
  // The usual right-aligned [-]digits[.digits] text: digits are gathered as
  // one integer and scaled once, so "0.30" gives the same double as the
  // literal 0.30. Anything else goes to the general parser.
  Number n{0, static_cast<std::int16_t>(width), static_cast<std::int16_t>(decimals)};
  Digits d;
  if (wordDigits(p, len, decimals, d) && d.mant < kExactMantissa) {
    n.value = numberOf(d);
    if (d.mant >= kKeepDigitsFrom && d.frac > 0) keepDigits(n, d.mant, static_cast<int>(d.frac), d.neg);
    return n;
  }
  readNumberText(p, len, n);
  return n;
}

bool numberBytesClean(const char* p, std::size_t len, int decimals) {
  std::size_t i = 0;
  while (i < len && p[i] == ' ') ++i;
  if (i == len) return true;  // a blank field: the empty number
  if (p[i] == '-') ++i;
  std::size_t digits = 0;
  while (i < len && isDigit(p[i])) ++i, ++digits;
  if (i < len && p[i] == '.') {
    std::size_t fraction = 0;
    for (++i; i < len && isDigit(p[i]); ++i) ++fraction;
    // Decimals the field does not keep would be rounded off on the way.
    if (fraction > static_cast<std::size_t>(decimals < 0 ? 0 : decimals)) return false;
    digits += fraction;
  }
  while (i < len && p[i] == ' ') ++i;
  return digits > 0 && i == len;
}

bool dateBytesClean(const char* p) {
  if (std::memcmp(p, "        ", 8) == 0 || std::memcmp(p, "00000000", 8) == 0) return true;
  return !decodeDate(p).empty();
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
    case 'C':
      return out(std::string_view(p, f.length));
    case 'N':
    case 'F':
      return out(decodeNumber(p, f.length, static_cast<int>(f.length), f.decimals));
    case 'D':
      return out(decodeDate(p));
    case 'L':
      return out(logicalTrue(*p));
    case 'T':
      return out(decodeTimestamp(f, p));
    default:
      return out(nullptr);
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

RecordDecoder::RecordDecoder(const std::vector<FieldInfo>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldInfo& f = fields[i];
    Kind kind = Kind::Other;
    switch (f.type) {
      case 'C':
        kind = Kind::Text;
        break;
      case 'N':
      case 'F':
        kind = Kind::Number;
        break;
      case 'D':
        kind = f.length == 8 ? Kind::Date : Kind::Other;
        break;
      case 'L':
        kind = Kind::Logical;
        break;
      case 'M':
        kind = Kind::Memo;
        break;
      default:
        break;
    }
    const Slot slot{static_cast<std::uint32_t>(i), f.offset, f.length, static_cast<std::int16_t>(f.decimals)};
    switch (kind) {
      case Kind::Text:
        texts_.push_back(slot);
        break;
      case Kind::Number:
        numbers_.push_back(slot);
        break;
      case Kind::Date:
        dates_.push_back(slot);
        break;
      case Kind::Logical:
        logicals_.push_back(slot);
        break;
      case Kind::Memo:
        memos_.push_back(slot.index);
        break;
      case Kind::Other:
        others_.push_back(f);
        otherIndex_.push_back(slot.index);
        break;
    }
  }
}

void RecordDecoder::decodeAll(const char* rec, Value* row) const {
  for (const Slot& s : texts_) row[s.index].setText(std::string_view(rec + s.offset, s.length));
  for (const Slot& s : numbers_)
    row[s.index].setNumber(decodeNumber(rec + s.offset, s.length, static_cast<int>(s.length), s.decimals));
  for (const Slot& s : dates_) row[s.index].setDate(decodeDate(rec + s.offset));
  for (const Slot& s : logicals_) row[s.index].setLogical(logicalTrue(rec[s.offset]));
  for (std::size_t k = 0; k < others_.size(); ++k) decodeField(others_[k], rec, row[otherIndex_[k]]);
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
      // A number with more decimals than the field is rounded, as a REPLACE
      // rounds it; one that needs more room is refused.
      if (!fieldHolds(numberFieldText(v.asNumberFull(), f.length, f.decimals, p)))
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
    default:
      typeError(f, file);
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
  // Right-aligned in ten places ("%10u"), written without the formatter:
  // an import writes one for every memo of every row.
  char* p = out + 10;
  for (; block; block /= 10) *--p = static_cast<char>('0' + block % 10);
  while (p > out) *--p = ' ';
}

}  // namespace vorel::platform::dbf
