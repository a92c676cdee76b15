#pragma once
// The decimal digits a number keeps when a double would round them (a
// BIGINT near its limit, an N 20,0 field): reading them from a number's
// text and writing a number's text from them, rounded only where a field
// keeps fewer decimals, half away from zero as STR rounds.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/value/value.hpp"

namespace vorel::platform {

// The most significant digits a number keeps exactly.
inline constexpr int kExactDigits = 20;

enum class DecimalRead : std::uint8_t { Read, TooManyDigits, NotDecimal };

// Reads a plain decimal text, as fields and servers write numbers: blanks,
// an optional sign, digits with at most one point (a digit on at least one
// side), then nothing but blanks or NUL bytes. Read: n.value is the nearest
// double, and a text of 16 to 20 significant digits (trailing zeros of the
// fraction do not count) leaves them in n as well. TooManyDigits: more than
// 20, n.value the nearest double all the same. NotDecimal: anything else
// (exponents, commas, a second point), n untouched. Width and decimals are
// the caller's.
DecimalRead readDecimal(std::string_view text, Number& n);

// Gives n the digits mantissa / 10^scale (negated when negative), when they
// are more than a double keeps; n.value is the caller's. Trailing zeros of
// the fraction are dropped, so that equal numbers keep equal digits.
void keepDigits(Number& n, std::uint64_t mantissa, int scale, bool negative);

// Whether v written with `decimals` decimals shows more than the 15
// significant digits every double holds: past them its binary expansion
// is noise, no digit of the value ("%.18f" of 0.1 is 0.100000000000000006).
bool beyondDoubleDigits(double v, int decimals);

// The digits of the decimal a double stands for: the shortest text that
// reads back as it (0.1 for the double nearest 0.1). Every decimal of up to
// 15 significant digits read into a double comes back this way as itself.
// False, n untouched, for a double no number field holds: NaN, an infinity,
// 20 or more integer digits, more than 60 decimals. n.value becomes v.
bool shortestDigits(double v, Number& n);

// n's text with `decimals` decimals (0 and up): without blanks, "-" only
// when what is left is not zero. From the digits when n has them (rounded
// half away from zero, exactly), else as STR writes the double (from its
// shortest digits past the 15 it holds).
std::string decimalText(const Number& n, int decimals);

// Every digit the number has, in fixed notation: its digits, or the
// shortest text that reads back as the double ("0.0000001", never "1e-07").
// What a message shows of a value it names.
std::string fullText(const Number& n);

// The decimals of fullText(n) (0 for an integer).
int decimalPlaces(const Number& n);

}  // namespace vorel::platform
