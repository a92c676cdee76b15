/*
 * Turns dates, times and numbers into text and back, and trims or changes the case of text. A date
 * is held as a Julian day number: dateFromYmd builds it and ymdOf takes it apart, and the other
 * date functions go through these two. dateText and dateFromText read the date format setting at
 * each call, so a text has to be read back under the format it was written with. Clock readings
 * share localNow and are in local time. Impossible dates become the empty Date instead of raising
 * an error.
 */
#include "source/sql/text_form.hpp"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/settings/settings.hpp"

namespace vorel::sql::textform {

using platform::Date;

// Answers the empty Date for a year outside 1 to 9999 or a day the month does not have, so 29
// February passes in leap years only.
Date dateFromYmd(int y, int m, int d) {
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return Date{};
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  int dim = days[m - 1] + (m == 2 && leap ? 1 : 0);
  if (d > dim) return Date{};
  // Julian day number of a Gregorian date.
  long a = (14 - m) / 12;
  // The year is counted from March, which puts the leap day last: a is 1 for January and February
  // and moves them to the year before. For 1 March 2024, a is 0, yy 6824 and mm 0, and the result
  // is 2460371.
  long yy = y + 4800 - a;
  long mm = m + 12 * a - 3;
  long jd = d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
  return Date{static_cast<std::int32_t>(jd)};
}

// The inverse of dateFromYmd: b counts centuries, dd the years within one, and m the months from
// March. Day 2460371 gives b 68, dd 24, e 0 and m 0, which is 1 March 2024. The empty date gives a
// default Ymd.
Ymd ymdOf(Date d) {
  if (d.empty()) return {};
  long a = d.julian + 32044;
  long b = (4 * a + 3) / 146097;
  long c = a - 146097 * b / 4;
  long dd = (4 * c + 3) / 1461;
  long e = c - 1461 * dd / 4;
  long m = (5 * e + 2) / 153;
  Ymd r;
  r.day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
  r.month = static_cast<int>(m + 3 - 12 * (m / 10));
  r.year = static_cast<int>(100 * b + dd - 4800 + m / 10);
  return r;
}

namespace {
std::tm localNow(long long* millis = nullptr) {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  if (millis) {
    // Taken from the same instant as tm, so the seconds and the milliseconds belong together.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    *millis = (tm.tm_hour * 3600LL + tm.tm_min * 60LL + tm.tm_sec) * 1000LL + ms;
  }
  return tm;
}
}  // namespace

Date today() {
  std::tm tm = localNow();
  return dateFromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

std::string timeOfDay() {
  std::tm tm = localNow();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

long long millisSinceMidnight() {
  long long ms = 0;
  localNow(&ms);
  return ms;
}

long long hundredthsSinceMidnight() { return millisSinceMidnight() / 10; }

// Replaces each run of d, m or y in the format by as many digits and keeps the other characters.
// An empty date gets blanks in place of digits.
std::string dateText(Date d) {
  std::string fmt = platform::setDateFormat();
  Ymd v = ymdOf(d);
  std::string out = fmt;
  std::size_t i = 0;
  while (i < fmt.size()) {
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(fmt[i])));
    if (c != 'd' && c != 'm' && c != 'y') {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < fmt.size() && std::tolower(static_cast<unsigned char>(fmt[j])) == c) ++j;
    std::size_t n = j - i;
    int value = c == 'd' ? v.day : c == 'm' ? v.month : v.year;
    std::string digits;
    if (!d.empty()) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%0*d", static_cast<int>(n), value);
      digits = buf;
      // Keeps the last digits when the run is shorter than the number: 2024 in a two-letter year
      // run becomes "24".
      if (digits.size() > n) digits = digits.substr(digits.size() - n);
    } else {
      digits.assign(n, ' ');
    }
    // The replacement is exactly n characters long, so positions in fmt stay valid in out.
    out.replace(i, n, digits);
    i = j;
  }
  return out;
}

// Reads digits at the positions where the format has its letters; separators in the text are not
// checked. Blanks are skipped, and a part the text is too short for stays 0, which dateFromYmd
// turns into the empty date when it is the day or month.
Date dateFromText(std::string_view text) {
  std::string fmt = platform::setDateFormat();
  int d = 0, m = 0, y = 0, yDigits = 0;
  std::size_t i = 0;
  while (i < fmt.size()) {
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(fmt[i])));
    std::size_t j = i;
    while (j < fmt.size() && std::tolower(static_cast<unsigned char>(fmt[j])) == c) ++j;
    if (c == 'd' || c == 'm' || c == 'y') {
      int v = 0;
      for (std::size_t k = i; k < j && k < text.size(); ++k) {
        if (text[k] == ' ') continue;
        if (!std::isdigit(static_cast<unsigned char>(text[k]))) return Date{};
        v = v * 10 + (text[k] - '0');
      }
      if (c == 'd') d = v;
      else if (c == 'm') m = v;
      else {
        y = v;
        yDigits = static_cast<int>(j - i);
      }
    }
    i = j;
  }
  // A short year lands in the hundred years that start at the epoch: with epoch 1930, 45 becomes
  // 1945, while 24 becomes 1924, lies before the epoch and moves to 2024.
  if (yDigits <= 2 && d + m + y > 0) {
    int epoch = platform::setEpoch();
    int century = epoch / 100 * 100;
    y += century;
    if (y < epoch) y += 100;
  }
  return dateFromYmd(y, m, d);
}

std::string dtos(Date d) {
  // Eight blanks keep the width of a real date and sort before one.
  if (d.empty()) return std::string(8, ' ');
  Ymd v = ymdOf(d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", v.year, v.month, v.day);
  return buf;
}

std::string timestampText(platform::Timestamp t) {
  std::string s = dateText(Date{t.julian});
  int ms = t.millis;
  char buf[32];
  std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60);
  s += buf;
  if (ms % 1000 != 0) {
    std::snprintf(buf, sizeof buf, ".%03d", ms % 1000);
    s += buf;
  }
  return s;
}

// The width is a minimum: a longer number comes out whole and makes the text wider.
std::string numberText(double value, int width, int decimals) {
  if (decimals < 0) decimals = 0;
  if (!std::isfinite(value)) value = 0;  // never a text the server cannot read
  char buf[400];
  std::snprintf(buf, sizeof buf, "%*.*f", width < 0 ? 0 : width, decimals, value);
  std::string s = buf;
  if (s == "-0" || (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-')) s.erase(0, 1);
  if (width > 0 && static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
  return s;
}

std::string numberText(const platform::Number& n) {
  int decimals = n.decimals;
  if (decimals < 0) decimals = std::floor(n.value) == n.value ? 0 : platform::setDecimals();
  int width = n.width;
  // The extra place is for the decimal point: 2.5 with two decimals gets width 13.
  if (width < 0) width = 10 + (decimals > 0 ? decimals + 1 : 0);
  return numberText(n.value, width, decimals);
}

std::string numberTrimmed(const platform::Number& n) { return ltrim(numberText(n)); }

std::string ltrim(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return std::string(s.substr(i));
}

std::string rtrim(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return std::string(s.substr(0, n));
}

std::string trim(std::string_view s) { return ltrim(rtrim(s)); }

// Only ASCII letters change, whatever the locale, so the bytes of multibyte characters stay
// intact.
std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

}  // namespace vorel::sql::textform
