// Splitting seek and scope keys over an order's columns.

#include "source/sqlarea/core/seek_key.hpp"

#include <algorithm>
#include <cstdlib>

#include "platform/value/date.hpp"
#include "platform/value/text.hpp"
#include "source/sql/dialect.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"

namespace vorel::sqlarea {

// Turns a seek or scope key into pieces per column and into the SQL conditions that compare them.
// splitTextKey cuts the key by column lengths. The prefix functions complete an unfinished date or
// time to the first or last moment it can mean, giving the bounds of a range. prefixCondition and
// comparedTo write comparisons, and withNulls widens one to NULL rows where nullPasses says that
// NULL belongs in the range.
SplitKey splitTextKey(SR_WORKAREA& wa, const OrderEntry& order, const std::string& key, bool like, bool stopAtPercent,
                      bool periodEnd) {
  SplitKey out;
  // With several key columns the last one is left out: three columns give 2, one gives 1. An empty
  // list also gives 1, and the second test of the loop stops it.
  const std::size_t used = std::max<std::size_t>(order.keyColumns.size() > 1 ? order.keyColumns.size() - 1 : 1, 1);
  std::size_t at = 0;
  for (std::size_t i = 0; i < used && i < order.keyColumns.size(); ++i) {
    if (at >= key.size()) break;
    const KeyColumn& column = order.keyColumns[i];
    // A column without a valid 1-based position ends the split, keeping the pieces found so far.
    if (column.position < 1 || static_cast<std::size_t>(column.position) > wa.shape.aFields().size()) break;
    const sql::ColumnDescription& field = wa.shape.aFields()[static_cast<std::size_t>(column.position - 1)];
    const std::size_t length = static_cast<std::size_t>(std::max(field.length, 0));
    const std::string piece = key.substr(at, length);
    if (piece.empty()) break;
    if (stopAtPercent && platform::alltrim(piece) == "%") break;
    at += piece.size();
    KeyPiece p;
    p.column = column;
    // Points into the area's field list, so a piece is usable only while that list stays in place.
    p.field = &field;
    p.text = piece;
    p.shortOfColumn = piece.size() < length;
    p.converted = wa.ConvType(piece, field.type, out.partial, field.length, like, periodEnd);
    out.pieces.push_back(std::move(p));
    // A short piece has used up the key. With lengths 10 and 8, a key of 13 characters gives
    // pieces of 10 and 3, the second marked shortOfColumn.
    if (piece.size() < length) break;
  }
  return out;
}

std::string likePrefixLiteral(SR_WORKAREA& wa, const std::string& prefix, bool keepBlanks) {
  std::string pattern;
  pattern.reserve(prefix.size() + 2);
  for (char c : prefix) {
    // Wildcards in the key must match themselves: 50% becomes 50\%, and the open end comes from
    // the % added after the literal.
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  // The literal of the escaped text, with the closing quote moved past the
  // wildcard: the wildcard itself must not be escaped.
  const std::string literal =
      keepBlanks ? wa.dialect().escapedTextLiteral(pattern) : wa.Quoted(platform::Value(pattern), false);
  return literal.substr(0, literal.size() - 1) + "%'";
}

std::string prefixCondition(SR_WORKAREA& wa, const std::string& ref, const std::string& prefix, bool synthetic) {
  const std::string like = ref + " LIKE " + likePrefixLiteral(wa, prefix, true);
  const std::string_view trimmed = platform::rtrimView(prefix);
  // A stored value without the trailing blanks fails the LIKE. For the prefix AB with two blanks,
  // the equality with AB catches that value, and the LIKE finds those that continue after the
  // blanks.
  if (synthetic || trimmed.size() == prefix.size()) return like;
  return "( " + ref + " = " + wa.Quoted(platform::Value(std::string(trimmed)), false) + " OR " + like + " )";
}

namespace {

// The callers pad their text to full length first, because substr throws when at lies past the
// end.
int digitsAt(const std::string& text, std::size_t at, std::size_t n) { return std::atoi(text.substr(at, n).c_str()); }

// The first valid date not below year-month-day, where month and day may
// name none (0, 13, the 31st of a short month).
platform::Date firstDateFrom(int year, int month, int day) {
  // Month 0 means the whole year is still ahead, so the day is dropped too and the result is
  // January 1.
  if (month == 0) month = day = 1;
  if (month > 12) return platform::makeDate(year + 1, 1, 1);
  if (day == 0) day = 1;
  if (day > platform::daysInMonth(year, month))
    return month == 12 ? platform::makeDate(year + 1, 1, 1) : platform::makeDate(year, month + 1, 1);
  return platform::makeDate(year, month, day);
}

constexpr int kMillisPerDay = 24 * 60 * 60 * 1000;

}  // namespace

platform::Date firstDateOfPrefix(const std::string& digits) {
  std::string full = digits.substr(0, 8);
  // Zeros make the lowest text with this prefix: 202302 becomes 20230200, and firstDateFrom raises
  // day 0 to February 1. 20230230 names no day and gives March 1.
  full += std::string(8 - full.size(), '0');
  return firstDateFrom(digitsAt(full, 0, 4), digitsAt(full, 4, 2), digitsAt(full, 6, 2));
}

platform::Timestamp firstTimestampOfPrefix(const std::string& text) {
  const std::string day = text.substr(0, 8);
  platform::Date date = firstDateOfPrefix(day);
  // A date that named no day moved on to the next one, which starts at 0:00.
  std::string full = day + std::string(8 - day.size(), '0');
  // If the date had to be moved, the time in the text belongs to a day that does not exist and is
  // ignored.
  if (platform::dtos(date) != full) return platform::Timestamp{date.julian, 0};
  std::string time = text.size() > 8 ? text.substr(8) : std::string();
  if (!time.empty() && time.front() == ' ') time.erase(0, 1);
  time = time.substr(0, 9);
  // Nine digits are two each for hour, minute and second and three for milliseconds; zeros again
  // give the earliest moment.
  time += std::string(9 - time.size(), '0');
  // Past the last hour (minute, second) the period that follows begins.
  const int hours = digitsAt(time, 0, 2), minutes = digitsAt(time, 2, 2), secs = digitsAt(time, 4, 2);
  long long millis = 0;
  // The largest unit out of range decides, and smaller ones are dropped. 2360 has minute 60, so it
  // becomes hour 24, or 86400000 ms.
  if (hours > 23)
    millis = kMillisPerDay;
  else if (minutes > 59)
    millis = (hours + 1) * 3600000LL;
  else if (secs > 59)
    millis = (hours * 60 + minutes + 1) * 60000LL;
  else
    millis = ((hours * 60 + minutes) * 60 + secs) * 1000LL + digitsAt(time, 6, 3);
  // A full day of milliseconds is no valid time of day, so it becomes 0:00 of the next date.
  if (millis >= kMillisPerDay) return platform::Timestamp{platform::addDays(date, 1).julian, 0};
  return platform::Timestamp{date.julian, static_cast<std::int32_t>(millis)};
}

platform::Date lastDateOfPrefix(const std::string& digits) {
  // Completed with nines, then the last date that is not above that text:
  // a month or day 0 names none and falls back to the one before.
  std::string full = digits.substr(0, 8);
  // 202302 becomes 20230299, and the limits below bring day 99 down to 28.
  full += std::string("99999999").substr(full.size());
  const int year = digitsAt(full, 0, 4);
  const int month = std::min(digitsAt(full, 4, 2), 12);
  // 202300 lies before January 2023, so the last date not above it is December 31, 2022.
  if (month == 0) return platform::makeDate(year - 1, 12, 31);
  const int day = std::min(digitsAt(full, 6, 2), platform::daysInMonth(year, month));
  // 20230300 lies before March 1, so one day is taken off, giving February 28.
  if (day == 0) return platform::addDays(platform::makeDate(year, month, 1), -1);
  return platform::makeDate(year, month, day);
}

platform::Timestamp lastTimestampOfPrefix(const std::string& text) {
  const platform::Date date = lastDateOfPrefix(text.substr(0, 8));
  std::string time = text.size() > 8 ? text.substr(8) : std::string();
  if (!time.empty() && time.front() == ' ') time.erase(0, 1);
  time = time.substr(0, 9);
  time += std::string("235959999").substr(time.size());
  auto number = [&](std::size_t at, std::size_t n) { return std::atoi(time.substr(at, n).c_str()); };
  // Each part is limited by itself, so the result stays within the day, at most 86399999 ms.
  const int hours = std::min(number(0, 2), 23);
  const int minutes = std::min(number(2, 2), 59);
  const int secs = std::min(number(4, 2), 59);
  const int millis = ((hours * 60 + minutes) * 60 + secs) * 1000 + number(6, 3);
  return platform::Timestamp{date.julian, millis};
}

bool nullPasses(const platform::Value& value, const std::string& op, NullRule rule) {
  // Operators are matched with their surrounding blanks; one written differently reaches the final
  // false.
  if (op == " LIKE ") return value.isText() && platform::rtrim(value.asText()).empty();
  const bool empty = value.isEmpty();
  // In key order NULL shares the place of the empty value, below all others, negative numbers
  // included: it passes < -5 here, but not under the other rule.
  if (rule == NullRule::KeyOrder) {
    if (empty) return op == " = " || op == " >= " || op == " <= ";
    return op == " < " || op == " <= ";
  }
  // The empty value against the value: below it, equal, or (only a number's
  // 0 against a negative number) above it.
  const int order = value.isNumber() ? (value.asNumber() < 0 ? 1 : value.asNumber() > 0 ? -1 : 0) : empty ? 0 : -1;
  // Outside key order NULL counts as the empty value, for a number 0. Against -5 the order is 1,
  // so > and >= let it pass; against 5 it is -1, so < and <= do.
  if (op == " = ") return order == 0;
  if (op == " >= ") return order >= 0;
  if (op == " > ") return order > 0;
  if (op == " <= ") return order <= 0;
  if (op == " < ") return order < 0;
  return false;
}

std::string withNulls(const std::string& comparison, const std::string& ref, const sql::ColumnDescription& column,
                      const platform::Value& value, const std::string& op, NullRule rule) {
  if (!column.nullable || !nullPasses(value, op, rule)) return comparison;
  // SQL yields unknown for a comparison with NULL and would drop the row, hence the separate test.
  // The parentheses keep the OR together when the condition is joined to others by AND.
  return "( " + comparison + " OR " + ref + " IS NULL )";
}

namespace {

// The letter each byte of cp1252 stands for without case and accent; other
// bytes stand for themselves.
struct BlindLetters {
  char of[256];
  BlindLetters() {
    for (int b = 0; b < 256; ++b) of[b] = static_cast<char>(b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b);
    const auto set = [this](const char* bytes, char letter) {
      // The cast matters where char is signed: bytes from 0x80 up would otherwise give a negative
      // index.
      for (const char* c = bytes; *c; ++c) of[static_cast<unsigned char>(*c)] = letter;
    };
    set("\xC0\xC1\xC2\xC3\xC4\xC5\xE0\xE1\xE2\xE3\xE4\xE5", 'A');
    set("\xC7\xE7", 'C');
    set("\xC8\xC9\xCA\xCB\xE8\xE9\xEA\xEB", 'E');
    set("\xCC\xCD\xCE\xCF\xEC\xED\xEE\xEF", 'I');
    set("\xD0\xF0", 'D');
    set("\xD1\xF1", 'N');
    set("\xD2\xD3\xD4\xD5\xD6\xD8\xF2\xF3\xF4\xF5\xF6\xF8", 'O');
    set("\xD9\xDA\xDB\xDC\xF9\xFA\xFB\xFC", 'U');
    set("\xDD\xFD\xFF\x9F", 'Y');
    set("\x8A\x9A", 'S');
    set("\x8E\x9E", 'Z');
  }
};

// Filled during static initialization, so blindText must not be called from another source file's
// static initializers.
const BlindLetters kBlindLetters;

}  // namespace

std::string blindText(std::string_view text) {
  std::string out(text);
  // One byte replaces one byte, so length and positions stay those of the input.
  for (char& c : out) c = kBlindLetters.of[static_cast<unsigned char>(c)];
  return out;
}

std::string comparedTo(int systemId, const sql::ColumnDescription& column, const std::string& op,
                       const std::string& literal) {
  if (op != " >= " || !sql::dialectOf(systemId).lowersNegativeDecimalBounds() ||
      column.fieldType() != sql::FieldType::Numeric || column.decimals <= 0 || literal.size() < 2 ||
      literal.front() != '-')
    return op + literal;
  const std::size_t point = literal.find('.');
  const std::string whole = literal.substr(1, point == std::string::npos ? std::string::npos : point - 1);
  std::string fraction = point == std::string::npos ? std::string() : literal.substr(point + 1);
  const auto digits = [](const std::string& t) {
    return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // A literal in another form, such as one with an exponent, is passed on unchanged.
  if (whole.empty() || !digits(whole) || !digits(fraction)) return op + literal;
  const std::size_t decimals = static_cast<std::size_t>(column.decimals);
  while (fraction.size() > decimals && fraction.back() == '0') fraction.pop_back();
  if (fraction.size() > decimals) return op + literal;  // finer than the column holds
  fraction.resize(decimals, '0');
  // With 2 decimals, -1.5 is padded to -1.50 and becomes -1.505. The bound lies just below the
  // value, and no number of two decimals falls between them, so no further value is let in.
  return op + "-" + whole + "." + fraction + "5";
}

std::string pieceLiteral(SR_WORKAREA& wa, const KeyPiece& p, const platform::Value& value) {
  // The column's own length and decimals shape the literal, so p.field must be set.
  return wa.QuotedNull(value, false, p.field->length, p.field->decimals, std::nullopt, false);
}

OrderEntry* currentOrderEntry(SR_WORKAREA& wa) {
  const int n = wa.aInfo.INFO_ORDER;
  // Order 0 and a number past the index list give nullptr, which callers must test for. Otherwise
  // the pointer leads into wa.aIndex and holds only while that entry stays in place.
  if (n < 1 || static_cast<std::size_t>(n) > wa.aIndex.size()) return nullptr;
  return &wa.aIndex[static_cast<std::size_t>(n - 1)];
}

}  // namespace vorel::sqlarea
