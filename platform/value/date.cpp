/*
 * Turns day numbers and milliseconds into calendar parts and texts, and reads such texts back.
 * makeDate and civil are the two conversions the rest stands on: the readers collect digits and
 * end in makeDate, which refuses impossible dates, while the writers split the day number with
 * civil and take year 0 as the sign to print blanks or leave the date out. Parsed times go through
 * timeOf, where -1 means failure, and printed ones through clampMillis. The clock functions share
 * localNow.
 */
#include "platform/value/date.hpp"

#include <ctime>

#include "platform/settings/settings.hpp"
#include "platform/value/text.hpp"

namespace vorel::platform {
namespace {

constexpr std::int32_t kFirstJulian = 1721426;  // 0001-01-01
constexpr std::int32_t kLastJulian = 5373484;   // 9999-12-31
constexpr std::int32_t kMillisPerDay = 86400000;

const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Appends v as exactly n digits (the low ones), zero-filled.
void appendDigits(std::string& out, long long v, int n) {
  char buf[24];
  for (int i = n - 1; i >= 0; --i) {
    buf[i] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  out.append(buf, static_cast<std::size_t>(n));
}

// Reads exactly n digits at s[pos]; -1 when they are not all digits.
int readDigits(std::string_view s, std::size_t pos, std::size_t n) {
  // Text that is too short also gives -1, so a caller that got a number may index any character
  // before pos + n without a length check of its own.
  if (pos + n > s.size()) return -1;
  int v = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!isDigit(s[pos + i])) return -1;
    v = v * 10 + (s[pos + i] - '0');
  }
  return v;
}

// Keeps printed hours below 24: 86400000 becomes 86399999, which shows as 23:59:59.
std::int32_t clampMillis(std::int32_t ms) { return ms < 0 ? 0 : (ms >= kMillisPerDay ? kMillisPerDay - 1 : ms); }

std::int32_t timeOf(int h, int m, double s) {
  // The negated comparisons also refuse NaN, and the -1 that readSeconds returns for malformed
  // text fails here, so callers pass its result straight in.
  if (h < 0 || h > 23 || m < 0 || m > 59 || !(s >= 0) || !(s < 60)) return -1;
  auto ms = static_cast<std::int32_t>(s * 1000.0 + 0.5);
  // 59.9996 seconds round to 60000, which would spill into the next minute, and at 23:59 into the
  // next day.
  if (ms >= 60000) ms = 59999;
  return (h * 3600 + m * 60) * 1000 + ms;
}

// Reads "ss[.fff...]" from the whole of s; -1 when malformed.
double readSeconds(std::string_view s) {
  if (s.size() < 2 || !isDigit(s[0]) || !isDigit(s[1])) return -1;
  double v = (s[0] - '0') * 10 + (s[1] - '0');
  if (s.size() == 2) return v;
  // A point without digits after it is accepted: "30." reads as 30.
  if (s[2] != '.') return -1;
  double scale = 0.1;
  for (std::size_t i = 3; i < s.size(); ++i) {
    if (!isDigit(s[i])) return -1;
    v += (s[i] - '0') * scale;
    scale /= 10;
  }
  return v;
}

void appendTime(std::string& out, std::int32_t ms, bool withMillis) {
  ms = clampMillis(ms);
  appendDigits(out, ms / 3600000, 2);
  out += ':';
  appendDigits(out, ms / 60000 % 60, 2);
  out += ':';
  appendDigits(out, ms / 1000 % 60, 2);
  if (withMillis) {
    out += '.';
    appendDigits(out, ms % 1000, 3);
  }
}

// Seconds and nanoseconds come from a single clock reading, so a caller that adds them cannot mix
// two different seconds.
std::tm localNow(long* nanos = nullptr) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  if (nanos) *nanos = ts.tv_nsec;
  return tm;
}

}  // namespace

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12) return 0;
  return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

Date makeDate(int y, int m, int d) {
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) return Date{};
  // January and February count as months 10 and 11 of the year before (a = 1), which puts the leap
  // day at the end of the counted year. For 2000-01-01, yy is 6799 and mm is 10, and the sum is 1
  // + 306 + 2481635 + 1699 - 67 + 16 - 32045 = 2451545.
  long long a = (14 - m) / 12;
  long long yy = y + 4800 - a;
  long long mm = m + 12 * a - 3;
  long long jdn = d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
  return Date{static_cast<std::int32_t>(jdn)};
}

CivilDate civil(Date dt) {
  // Day numbers outside the supported years look like the empty date to every caller of civil.
  if (dt.julian < kFirstJulian || dt.julian > kLastJulian) return {};
  // Undoes makeDate: b counts centuries, d the years within one, and m the months from March. Day
  // 2451545 gives a = 2483589, b = 67, c = 36465, d = 99, e = 306 and m = 10, which is 1 January
  // 2000.
  long long a = dt.julian + 32044LL;
  long long b = (4 * a + 3) / 146097;
  long long c = a - 146097 * b / 4;
  long long d = (4 * c + 3) / 1461;
  long long e = c - 1461 * d / 4;
  long long m = (5 * e + 2) / 153;
  CivilDate r;
  r.day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
  r.month = static_cast<int>(m + 3 - 12 * (m / 10));
  r.year = static_cast<int>(100 * b + d - 4800 + m / 10);
  return r;
}

int year(Date d) { return civil(d).year; }
int month(Date d) { return civil(d).month; }
int day(Date d) { return civil(d).day; }

int dow(Date d) {
  if (civil(d).year == 0) return 0;
  // For 2000-01-01, 2451546 leaves 6 when divided by 7, so the result is 7, a Saturday.
  return (d.julian + 1) % 7 + 1;
}

std::string cdow(Date d) {
  int n = dow(d);
  return n == 0 ? std::string() : std::string(kDayNames[n - 1]);
}

std::string cmonth(Date d) {
  int m = month(d);
  return m == 0 ? std::string() : std::string(kMonthNames[m - 1]);
}

Date addDays(Date d, long long days) {
  if (d.empty()) return d;
  long long j = d.julian + days;
  // The bounds are tested on the 64-bit sum before it is narrowed; the day after 9999-12-31
  // becomes the empty date.
  if (j < kFirstJulian || j > kLastJulian) return Date{};
  return Date{static_cast<std::int32_t>(j)};
}

Date today() {
  std::tm tm = localNow();
  return makeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

std::string timeText() {
  std::tm tm = localNow();
  std::string out;
  appendTime(out, (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) * 1000, false);
  return out;
}

double secondsSinceMidnight() {
  long ns = 0;
  std::tm tm = localNow(&ns);
  // Cut, not rounded: 0.999 s gives .99, so the value does not reach the next second early.
  long hundredths = ns / 10000000;
  return tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec + hundredths / 100.0;
}

Timestamp now() {
  long ns = 0;
  std::tm tm = localNow(&ns);
  Date d = makeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return Timestamp{d.julian,
                   static_cast<std::int32_t>((tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) * 1000 + ns / 1000000)};
}

void appendDtos(std::string& out, Date d) {
  CivilDate c = civil(d);
  if (c.year == 0) {
    out.append(8, ' ');
    return;
  }
  appendDigits(out, c.year, 4);
  appendDigits(out, c.month, 2);
  appendDigits(out, c.day, 2);
}

std::string dtos(Date d) {
  std::string out;
  out.reserve(8);
  appendDtos(out, d);
  return out;
}

Date stod(std::string_view s) {
  // readDigits looks only at its own positions, so without this test a longer text such as
  // "202401159" would pass.
  if (s.size() != 8) return Date{};
  int y = readDigits(s, 0, 4), m = readDigits(s, 4, 2), d = readDigits(s, 6, 2);
  if (y < 0 || m < 0 || d < 0) return Date{};
  return makeDate(y, m, d);
}

std::string dtoc(Date d, std::string_view format) {
  CivilDate c = civil(d);
  std::string out;
  out.reserve(format.size());
  for (std::size_t i = 0; i < format.size();) {
    char f = lowerChar(format[i]);
    if (f != 'd' && f != 'm' && f != 'y') {
      out += format[i++];
      continue;
    }
    std::size_t n = 1;
    while (i + n < format.size() && lowerChar(format[i + n]) == f) ++n;
    i += n;
    if (c.year == 0) {
      out.append(n, ' ');
      continue;
    }
    int v = f == 'd' ? c.day : (f == 'm' ? c.month : c.year);
    // A single letter prints no leading zero and at most two digits: day 5 gives "5", day 15 gives
    // "15", and year 2024 gives "24".
    if (n == 1) {
      if (v >= 10) out += static_cast<char>('0' + v / 10 % 10);
      out += static_cast<char>('0' + v % 10);
    } else {
      appendDigits(out, v, static_cast<int>(n));
    }
  }
  return out;
}

std::string dtoc(Date d) { return dtoc(d, setDateFormat()); }

int applyEpoch(int y, int epoch) {
  if (y < 0 || y >= 100) return y;
  // With epoch 1950, 49 first becomes 1949, which lies before the epoch and moves on to 2049,
  // while 50 stays 1950.
  int full = epoch / 100 * 100 + y;
  return full < epoch ? full + 100 : full;
}

Date ctod(std::string_view s, std::string_view format, int epoch) {
  // The order of the day, month and year runs in the format.
  char order[3];
  int runs = 0;
  for (std::size_t i = 0; i < format.size() && runs < 3;) {
    char f = lowerChar(format[i]);
    if (f == 'd' || f == 'm' || f == 'y') {
      // A letter that returns in a later run is skipped, so order holds three different letters; a
      // format lacking one of them yields the empty date.
      bool seen = false;
      for (int k = 0; k < runs; ++k) seen = seen || order[k] == f;
      if (!seen) order[runs++] = f;
      while (i < format.size() && lowerChar(format[i]) == f) ++i;
    } else {
      ++i;
    }
  }
  if (runs != 3) return Date{};
  int values[3] = {0, 0, 0};
  int got = 0;
  std::size_t i = 0;
  while (got < 3) {
    while (i < s.size() && !isDigit(s[i])) ++i;
    if (i >= s.size()) break;
    // A day or month takes at most two digits and a year four, so that
    // "20240115" reads under "yyyymmdd" as well as "15/01/2024" under "dd/mm/yyyy".
    std::size_t limit = order[got] == 'y' ? 4 : 2;
    int v = 0;
    std::size_t n = 0;
    while (i < s.size() && isDigit(s[i]) && n < limit) {
      v = v * 10 + (s[i++] - '0');
      ++n;
    }
    values[got++] = v;
  }
  // Text after the third value is not looked at, so "15/01/2024 10:20" still reads as a date under
  // "dd/mm/yyyy".
  if (got < 3) return Date{};
  int d = 0, m = 0, y = 0;
  for (int k = 0; k < 3; ++k) {
    if (order[k] == 'd') d = values[k];
    if (order[k] == 'm') m = values[k];
    if (order[k] == 'y') y = values[k];
  }
  return makeDate(applyEpoch(y, epoch), m, d);
}

Date ctod(std::string_view s) { return ctod(s, setDateFormat(), setEpoch()); }

std::string timeOfDayText(std::int32_t millis) {
  std::string out;
  appendTime(out, millis, false);
  return out;
}

std::int32_t parseCompactTime(std::string_view s) {
  int h = readDigits(s, 0, 2), m = readDigits(s, 2, 2);
  if (h < 0 || m < 0) return -1;
  // Four characters mean zero seconds; a fifth one alone reaches readSeconds as a single digit and
  // fails.
  double sec = s.size() == 4 ? 0 : readSeconds(s.substr(4));
  return timeOf(h, m, sec);
}

std::int32_t parseTimeText(std::string_view s) {
  int h = readDigits(s, 0, 2), m = readDigits(s, 3, 2);
  // Minutes read at position 3 prove that five characters exist, so s[2] is within the text; once
  // size 5 is handled, s[5] is too.
  if (h < 0 || m < 0 || s[2] != ':') return -1;
  if (s.size() == 5) return timeOf(h, m, 0);
  if (s[5] != ':') return -1;
  return timeOf(h, m, readSeconds(s.substr(6)));
}

std::string timestampText(Timestamp t, std::string_view format) {
  std::string out = dtoc(Date{t.julian}, format);
  out += ' ';
  if (t.empty())
    out += "  :  :  .   ";
  else
    appendTime(out, t.millis, true);
  return out;
}

std::string timestampText(Timestamp t) { return timestampText(t, setDateFormat()); }

std::string timestampShortText(Timestamp t, std::string_view format) {
  std::string out;
  if (t.julian != 0) {
    out = dtoc(Date{t.julian}, format);
    out += ' ';
  }
  appendTime(out, t.millis, true);
  while (out.back() == '0') out.pop_back();
  // The loop stops at the point at the latest, so zeros of the seconds survive: 10:20:30.000
  // becomes 10:20:30, and 10:20:30.500 becomes 10:20:30.5.
  if (out.back() == '.') out.pop_back();
  return out;
}

std::string timestampIsoText(Timestamp t, bool withMillis) {
  std::string out;
  CivilDate c = civil(Date{t.julian});
  if (c.year != 0) {
    appendDigits(out, c.year, 4);
    out += '-';
    appendDigits(out, c.month, 2);
    out += '-';
    appendDigits(out, c.day, 2);
    out += ' ';
  }
  appendTime(out, t.millis, withMillis);
  return out;
}

Timestamp parseIsoTimestamp(std::string_view s) {
  int y = readDigits(s, 0, 4), mo = readDigits(s, 5, 2), d = readDigits(s, 8, 2);
  // The day read at position 8 proves ten characters, so both separators can be indexed.
  if (y < 0 || mo < 0 || d < 0 || s[4] != '-' || s[7] != '-') return {};
  Date date = makeDate(y, mo, d);
  if (date.empty()) return {};
  if (s.size() == 10) return Timestamp{date.julian, 0};
  if (s[10] != ' ' && s[10] != 'T') return {};
  std::string_view rest = s.substr(11);
  // A zone suffix ("+00", "-03:00", "Z") is not converted: the value is the
  // wall-clock time the server wrote.
  std::size_t cut = rest.find_first_of("+-Z", 5);
  // The search starts behind "hh:mm", the shortest time allowed; "10:20:30-03:00" is cut to
  // "10:20:30".
  if (cut != std::string_view::npos) rest = rest.substr(0, cut);
  std::int32_t ms = parseTimeText(rest);
  if (ms < 0) return {};
  return Timestamp{date.julian, ms};
}

Timestamp stot(std::string_view s) {
  if (s.size() < 8) return {};
  Date date = stod(s.substr(0, 8));
  if (date.empty()) return {};
  std::string_view rest = s.substr(8);
  // Only one blank may separate date and time; a second would be read as an hour digit and fail.
  if (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
  if (rest.empty()) return Timestamp{date.julian, 0};
  int h = readDigits(rest, 0, 2), m = readDigits(rest, 2, 2), sec = readDigits(rest, 4, 2);
  if (h < 0 || m < 0 || sec < 0) return {};
  int frac = 0;
  if (rest.size() > 6) {
    std::string_view f = rest.substr(6);
    if (f[0] == '.') f.remove_prefix(1);
    // A finer fraction is refused here, not rounded.
    if (f.size() > 3) return {};
    frac = readDigits(f, 0, f.size());
    if (frac < 0) return {};
    // Scales a short fraction up to milliseconds: ".5" goes from 5 to 50 to 500.
    for (std::size_t k = f.size(); k < 3; ++k) frac *= 10;
  }
  std::int32_t ms = timeOf(h, m, sec);
  if (ms < 0) return {};
  // This cannot pass midnight: whole seconds give at most 86399000, and frac is at most 999.
  return Timestamp{date.julian, ms + frac};
}

std::string ttos(Timestamp t) {
  std::string out;
  appendDtos(out, Date{t.julian});
  // Clamped so that the time fills exactly nine digits; the 17 characters then sort in time order,
  // with empty dates first.
  std::int32_t ms = clampMillis(t.millis);
  appendDigits(out, ms / 3600000, 2);
  appendDigits(out, ms / 60000 % 60, 2);
  appendDigits(out, ms / 1000 % 60, 2);
  appendDigits(out, ms % 1000, 3);
  return out;
}

}  // namespace vorel::platform
