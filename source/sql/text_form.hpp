#pragma once
// Date, time and number texts the layer writes into logs and literals, under
// the platform's settings (date format, decimals).

#include <string>
#include <string_view>

#include "platform/value/value.hpp"

namespace vorel::sql::textform {

struct Ymd {
  int year = 0;
  int month = 0;
  int day = 0;
};

platform::Date dateFromYmd(int year, int month, int day);  // empty date when invalid
Ymd ymdOf(platform::Date d);

platform::Date today();
// Local time of day: hh:mm:ss.
std::string timeOfDay();
// Milliseconds since local midnight.
long long millisSinceMidnight();
// Seconds since local midnight times 100, the unit of statement durations.
long long hundredthsSinceMidnight();

// The date in the current date format (blank positions for the empty date).
std::string dateText(platform::Date d);
// A date read in the current date format; empty when it is not one.
platform::Date dateFromText(std::string_view text);
// YYYYMMDD, eight blanks for the empty date.
std::string dtos(platform::Date d);
// The date under the current date format, a blank and hh:mm:ss (with
// ".mmm" when the milliseconds are not 0).
std::string timestampText(platform::Timestamp t);

// The number's own text: its width and decimals when it carries them, else
// width 10 and the decimals setting for non-integers; right-aligned. A number
// too wide for its width is written in full rather than as asterisks.
std::string numberText(const platform::Number& n);
std::string numberText(double value, int width, int decimals);
// numberText trimmed of the leading blanks.
std::string numberTrimmed(const platform::Number& n);

std::string trim(std::string_view s);
std::string rtrim(std::string_view s);
std::string ltrim(std::string_view s);
std::string upper(std::string_view s);
std::string lower(std::string_view s);

}  // namespace vorel::sql::textform
