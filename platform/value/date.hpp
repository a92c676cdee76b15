#pragma once
// Dates, times and timestamps. A Date is a Julian day number (0 = empty); a
// Timestamp adds milliseconds since midnight. Date texts follow the date-format
// setting ("dd/mm/yyyy" and the like) and the epoch of two-digit years.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/value/value.hpp"

namespace vorel::platform {

struct CivilDate {
  int year = 0;   // 0 for the empty date
  int month = 0;  // 1..12
  int day = 0;    // 1..31
};

// Day number of a calendar date; the empty date when the date does not exist
// (month 13, 31 February, year outside 1..9999).
Date makeDate(int year, int month, int day);
CivilDate civil(Date d);  // {0,0,0} for the empty date
bool isLeapYear(int year);
int daysInMonth(int year, int month);

int year(Date d);  // 0 for the empty date, likewise below
int month(Date d);
int day(Date d);
int dow(Date d);             // 1 Sunday .. 7 Saturday
std::string cdow(Date d);    // "Sunday" .. "Saturday", "" when empty
std::string cmonth(Date d);  // "January" .. "December", "" when empty

// Date arithmetic: an empty date stays empty.
Date addDays(Date d, long long days);
// Difference in days (an empty date counts as day 0).
inline long long daysBetween(Date later, Date earlier) { return static_cast<long long>(later.julian) - earlier.julian; }

// Local clock.
Date today();
std::string timeText();         // TIME(): "hh:mm:ss"
double secondsSinceMidnight();  // SECONDS(): with hundredths
Timestamp now();

// DTOS: "YYYYMMDD", eight blanks for the empty date. STOD: the reverse; any
// text that is not eight digits of a real date gives the empty date.
std::string dtos(Date d);
void appendDtos(std::string& out, Date d);
Date stod(std::string_view s);

// DTOC under a date format / the current date format. The format's letters
// d, m and y (either case) are the day, month and year runs; everything else
// is copied. A year run of 4 or more shows the century. The empty date shows
// blanks where the digits go ("  /  /    ").
std::string dtoc(Date d, std::string_view format);
std::string dtoc(Date d);
// CTOD: digit groups of the text are matched in order to the format's runs.
// A year below 100 is placed in the hundred years that start at the epoch
// (epoch 1930: 29 -> 2029, 30 -> 1930). Blank, malformed or impossible texts
// give the empty date.
Date ctod(std::string_view s, std::string_view format, int epoch);
Date ctod(std::string_view s);
// The two-digit-year rule on its own.
int applyEpoch(int year, int epoch);

// Time of day "hh:mm:ss" from milliseconds since midnight (fraction dropped).
std::string timeOfDayText(std::int32_t millis);
// Reads "HHMMSS[.fff]": hours from the first two characters, minutes from the
// next two, seconds with fraction from the fifth on. Returns milliseconds;
// -1 when the text is malformed or out of range.
std::int32_t parseCompactTime(std::string_view s);
// Reads "hh:mm[:ss[.fff]]"; -1 when malformed or out of range.
std::int32_t parseTimeText(std::string_view s);

// Timestamp texts.
// Full: the date in the date format, a blank, "hh:mm:ss.fff"; the empty
// timestamp shows blanks where the digits go.
std::string timestampText(Timestamp t, std::string_view format);
std::string timestampText(Timestamp t);
// Short: as full, but the date part is left out when the date is empty and
// trailing zero digits of the fraction (then the point) are dropped.
std::string timestampShortText(Timestamp t, std::string_view format);
// "YYYY-MM-DD HH:MM:SS" (with ".fff" when withMillis), regardless of settings.
std::string timestampIsoText(Timestamp t, bool withMillis = false);
// Reads "YYYY-MM-DD[ HH:MM[:SS[.fff]]]" (also with "T" between date and time);
// the empty timestamp when malformed.
Timestamp parseIsoTimestamp(std::string_view s);
// Reads "YYYYMMDD[ ]HHMMSS[fff]"; the empty timestamp when malformed.
Timestamp stot(std::string_view s);
// "YYYYMMDDHHMMSSfff".
std::string ttos(Timestamp t);

}  // namespace vorel::platform
