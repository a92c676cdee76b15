#include "source/sql/row_converter.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/error/error.hpp"
#include "platform/os/file.hpp"
#include "platform/value/date.hpp"
#include "platform/value/decimal_digits.hpp"
#include "source/sql/literals.hpp"

namespace vorel::sql {

using platform::Date;
using platform::Timestamp;
using platform::Value;

namespace {

bool digitsAt(std::string_view t, std::size_t pos, std::size_t n, int& out) {
  if (t.size() < pos + n) return false;
  int v = 0;
  for (std::size_t i = pos; i < pos + n; ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    v = v * 10 + (t[i] - '0');
  }
  out = v;
  return true;
}

// "HH:MM:SS[.fff]" from pos with one or more hour digits; milliseconds or -1.
long long clockMillis(std::string_view t, std::size_t pos) {
  long long hours = 0;
  std::size_t i = pos;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') hours = hours * 10 + (t[i++] - '0');
  int minutes = 0, seconds = 0;
  if (i == pos || i >= t.size() || t[i] != ':' || !digitsAt(t, i + 1, 2, minutes) || t.size() <= i + 3 ||
      t[i + 3] != ':' || !digitsAt(t, i + 4, 2, seconds))
    return -1;
  i += 6;
  long long millis = ((hours * 60 + minutes) * 60 + seconds) * 1000;
  if (i < t.size() && t[i] == '.') {
    int scale = 100;
    for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i, scale /= 10) millis += (t[i] - '0') * scale;
  }
  return millis;
}

constexpr long long kDayMillis = 24LL * 60 * 60 * 1000;

std::string padTo(std::string_view text, int length) {
  std::string s(text.substr(0, static_cast<std::size_t>(length < 0 ? 0 : length)));
  if (static_cast<int>(s.size()) < length) s.append(static_cast<std::size_t>(length) - s.size(), ' ');
  return s;
}

// A number keeps up to 20 significant digits (a BIGINT, a wide NUMERIC)
// beside its double; a longer text survives only when the double it reads
// into prints back as the same digits.
bool readsExactly(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  if (i < t.size() && t[i] == '+') ++i;
  const std::string_view number = t.substr(i);
  int significant = 0, fraction = -1;
  bool leading = true;
  // One pass: this runs for every number of every row.
  for (char c : number) {
    if (c == 'e' || c == 'E') return true;  // a double's own text
    if (c == '.') {
      fraction = 0;
    } else if (c >= '0' && c <= '9') {
      if (fraction >= 0) ++fraction;
      if (leading && c == '0') continue;
      leading = false;
      ++significant;
    }
  }
  if (significant <= platform::kExactDigits) return true;
  const std::string digits(number);
  const double value = std::strtod(digits.c_str(), nullptr);
  const int decimals = fraction < 0 ? 0 : fraction;
  std::string printed(static_cast<std::size_t>(std::snprintf(nullptr, 0, "%.*f", decimals, value)), '\0');
  std::snprintf(printed.data(), printed.size() + 1, "%.*f", decimals, value);
  return printed == digits;
}

void refuseChangedNumber(const ColumnDescription& col, std::string_view t, RowDialect dialect) {
  std::size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '-' || t[i] == '+')) ++i;
  if (i < t.size() && ((t[i] | 0x20) == 'n' || (t[i] | 0x20) == 'i'))
    refuseColumnValue(col, t, dialect, "which is not a finite number");
  if (!readsExactly(t)) refuseColumnValue(col, t, dialect, "more digits than a number field keeps exactly");
}

// MariaDB's zero date ("0000-00-00", with its time in a DATETIME) is how
// that server keeps a date left empty: it reads as the empty date.
bool zeroDateText(std::string_view t) { return t.find_first_not_of("0-: .") == std::string_view::npos; }

// A date or timestamp that no DBF date holds is refused, never read as the
// empty date or as another day: PostgreSQL's infinity and -infinity, a year
// before 1 or after 9999, a date before Christ (its text ends in " BC" after
// a year that would otherwise read as the same year after), a day that is
// not in the calendar.
void refuseUnheldDate(const ColumnDescription& col, std::string_view t, bool read, RowDialect dialect) {
  const bool beforeChrist = t.size() > 3 && t.substr(t.size() - 3) == " BC";
  if ((read && !beforeChrist) || zeroDateText(t)) return;
  refuseColumnValue(col, t, dialect, "a date no DBF date field holds");
}

constexpr std::string_view kRefusalOperation = "read";

void noteInvalidType(RowDialect dialect, int code) {
  appendDriverLog(dialect, "Invalid data type detected: " + std::to_string(code));
}

}  // namespace

void refuseColumnValue(const ColumnDescription& col, std::string_view text, RowDialect dialect,
                       const std::string& why) {
  constexpr std::size_t kShown = 40;
  std::string shown(text.substr(0, kShown));
  if (text.size() > kShown) shown += "...";
  platform::Error e(platform::gen::DataType, 0, dialect == RowDialect::MySql ? "SR_MYSQL" : "SR_PGS",
                    "Column " + col.name + " holds " + shown + ", " + why, std::string(kRefusalOperation));
  e.args = {Value(col.name)};
  throw e;
}

std::optional<std::string> refusedColumn(const platform::Error& e) {
  if (e.genCode != platform::gen::DataType || e.operation != kRefusalOperation || e.args.empty() || !e.args[0].isText())
    return std::nullopt;
  return e.args[0].asText();
}

Date dateFromIsoText(std::string_view t) {
  int y, m, d;
  if (!digitsAt(t, 0, 4, y) || !digitsAt(t, 5, 2, m) || !digitsAt(t, 8, 2, d)) return Date{};
  return platform::makeDate(y, m, d);
}

Date dateFromCompactText(std::string_view t) {
  int y, m, d;
  if (!digitsAt(t, 0, 4, y) || !digitsAt(t, 4, 2, m) || !digitsAt(t, 6, 2, d)) return Date{};
  return platform::makeDate(y, m, d);
}

Timestamp timestampFromText(std::string_view t) {
  // PostgreSQL's timestamptz ends in its zone ("+00", "-03:30"): the platform
  // reader takes date, time and fraction only.
  if (t.size() > 19) {
    const std::size_t zone = t.find_first_of("+-", 19);
    if (zone != std::string_view::npos) t = t.substr(0, zone);
  }
  return platform::parseIsoTimestamp(t);
}

// A TIME column may hold a duration beyond a day or below zero (MySQL allows
// -838:59:59 to 838:59:59); as a time of day it wraps into the 24 hours.
Timestamp timeOfDayFromText(std::string_view t) {
  const bool negative = !t.empty() && t[0] == '-';
  long long millis = clockMillis(t, negative ? 1 : 0);
  if (millis < 0) return Timestamp{};
  millis %= kDayMillis;
  if (negative && millis) millis = kDayMillis - millis;
  return Timestamp{0, static_cast<std::int32_t>(millis)};
}

Value numberFromText(std::string_view text, int length, int decimals) {
  return Value(numericText(text, length, decimals));
}

const char* driverLogFile(RowDialect dialect) { return dialect == RowDialect::MySql ? "mysql.log" : "pgs.log"; }

void appendDriverLog(RowDialect dialect, std::string_view line) {
  try {
    platform::appendFile(driverLogFile(dialect), std::string(line) + '\n');
  } catch (const platform::Error&) {
    // As a stream that could not open: a log line is no reason to fail the
    // row being read.
  }
}

Value convertColumnText(const ColumnDescription& col, std::string_view text, bool translate, RowDialect dialect,
                        const MemoDecoder* memo) {
  if (text.empty()) {
    switch (col.sqlType) {
      case sqltype::Char:
        return padTo("", col.length);
      case sqltype::Numeric:
      case sqltype::NumText:
        return numberFromText(" ", col.length, col.decimals);
      case sqltype::Date:
      case sqltype::DateText:
        return Date{};
      case sqltype::Time:
      case sqltype::Timestamp:
        return Timestamp{};
      case sqltype::Bit:
        return false;
      case sqltype::Memo:
        return std::string();
      default:
        noteInvalidType(dialect, col.sqlType);
        return Value();
    }
  }
  switch (col.sqlType) {
    case sqltype::Char:
      return padTo(text, col.length);
    case sqltype::Numeric:
      refuseChangedNumber(col, text, dialect);
      return numberFromText(text, col.length, col.decimals);
    case sqltype::NumText:
      return numberFromText(text, col.length, col.decimals);
    case sqltype::Date: {
      const Date d = dateFromIsoText(text);
      // The date alone is ten characters; more is a longer year or an era.
      refuseUnheldDate(col, text, !d.empty() && text.size() == 10, dialect);
      return d;
    }
    case sqltype::DateText:
      return dateFromCompactText(text);
    case sqltype::Time:
      // A duration (MySQL's TIME runs to 838:59:59) would wrap into the day.
      if (text[0] == '-' || clockMillis(text, 0) >= kDayMillis)
        refuseColumnValue(col, text, dialect, "a time outside one day");
      return timeOfDayFromText(text);
    case sqltype::Timestamp: {
      const Timestamp ts = timestampFromText(text);
      refuseUnheldDate(col, text, !ts.empty(), dialect);
      return ts;
    }
    case sqltype::Bit:
      // MySQL's logical is a TINYINT: any number but zero is true.
      if (dialect == RowDialect::MySql) return text.find_first_of("123456789") != std::string_view::npos;
      return text[0] == 't';
    case sqltype::Memo:
      return memo ? memo->decode(text, translate) : Value(std::string(text));
    case sqltype::Xml:
      if (dialect == RowDialect::PostgreSql) return memo ? memo->decodeXml(text) : Value(std::string(text));
      [[fallthrough]];
    default:
      noteInvalidType(dialect, col.sqlType);
      return Value();
  }
}

void convertColumnTextInto(Value& out, const ColumnDescription& col, std::string_view text, bool translate,
                           RowDialect dialect, const MemoDecoder* memo) {
  switch (col.sqlType) {
    case sqltype::Char: {
      const std::size_t width = static_cast<std::size_t>(col.length < 0 ? 0 : col.length);
      const std::string_view kept = text.substr(0, width);
      if (!out.isText()) out = std::string();
      std::string& s = out.textRef();
      s.assign(kept.data(), kept.size());
      if (s.size() < width) s.append(width - s.size(), ' ');
      return;
    }
    case sqltype::Numeric:
      // The same refusal as a fresh conversion: a value read changed is never kept.
      if (!text.empty()) refuseChangedNumber(col, text, dialect);
      out.setNumber(numericText(text.empty() ? std::string_view(" ") : text, col.length, col.decimals));
      return;
    case sqltype::NumText:
      out.setNumber(numericText(text.empty() ? std::string_view(" ") : text, col.length, col.decimals));
      return;
    default:
      out = convertColumnText(col, text, translate, dialect, memo);
  }
}

}  // namespace vorel::sql
