#pragma once
// The platform's date, time, number and text functions under the short names
// the layer uses, plus the clock readings statement timing needs.

#include <cmath>
#include <string>
#include <string_view>

#include "platform/value/date.hpp"
#include "platform/value/number_text.hpp"
#include "platform/value/text.hpp"
#include "platform/value/value.hpp"

namespace vorel::sql::textform {

using platform::dtos;
using platform::lower;
using platform::ltrim;
using platform::rtrim;
using platform::today;
using platform::upper;

// Both ends (the platform's trim() is TRIM(), the right end only).
inline std::string trim(std::string_view s) { return platform::alltrim(s); }

inline std::string dateText(platform::Date d) { return platform::dtoc(d); }
inline platform::Date dateFromText(std::string_view s) { return platform::ctod(s); }
inline std::string timeOfDay() { return platform::timeText(); }
inline std::string timestampText(platform::Timestamp t) { return platform::timestampText(t); }

// STR() of the number / with a width and decimals.
inline std::string numberText(const platform::Number& n) { return platform::str(n); }
inline std::string numberText(double v, int width, int decimals) { return platform::str(v, width, decimals); }
// The number's text without the leading blanks of STR().
inline std::string numberTrimmed(const platform::Number& n) { return platform::numberText(n); }
inline std::string integerText(double v) { return platform::numberText(platform::Number{v, -1, 0}); }

inline long long millisSinceMidnight() { return std::llround(platform::secondsSinceMidnight() * 1000.0); }
// Seconds since midnight times 100: the unit of statement durations.
inline long long hundredthsSinceMidnight() { return std::llround(platform::secondsSinceMidnight() * 100.0); }

}  // namespace vorel::sql::textform
