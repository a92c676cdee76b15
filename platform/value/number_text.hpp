#pragma once
// Number <-> text the xBase way: STR with its default widths, STRZERO, VAL.
// These run per row in index keys and field writes, so they format into a
// stack buffer with integer arithmetic and std::to_chars: no locale (a
// terminal's locale must never turn the decimal point into a comma) and no
// allocation beyond the result.

#include <string>
#include <string_view>

#include "platform/value/value.hpp"

namespace vorel::platform {

// The width and decimals STR() uses when it is given none:
// - a number that carries a width (a field value, a literal) keeps it and its
//   decimals (unset decimals count as 0);
// - an integer (decimals 0) is 10 wide, or 20 when it has more than 10 digits;
// - any other computed number has 10 integer places, the point and the
//   decimals setting (or its own decimals when it carries them).
struct NumberLayout {
  int width;
  int decimals;
};
NumberLayout defaultLayout(const Number& n);

// STR(n): default layout. STR(n, w): w wide, no decimals. STR(n, w, d).
// Right-aligned, rounded half away from zero; a result that does not fit in
// the width is that many asterisks. A width below 1 means "not given"; a
// decimals count that leaves no room for "0." is reduced to fit.
std::string str(const Number& n);
// STR(n, width, decimals) of a number that may keep digits a double does not
// (decimal_digits.hpp): those are written exactly.
std::string str(const Number& n, int width, int decimals);
std::string str(double v, int width);
std::string str(double v, int width, int decimals);
// Appends STR(v, width, decimals) to out (index keys build one text per row).
void appendStr(std::string& out, double v, int width, int decimals);

// STRZERO: STR with the leading blanks turned into zeros; a negative number
// keeps its "-" first, then the zeros ("-0005").
std::string strZero(const Number& n);
std::string strZero(double v, int width);
std::string strZero(double v, int width, int decimals);
std::string strZero(const Number& n, int width, int decimals);

// The number's text without the leading blanks of STR (logs, literals).
std::string numberText(const Number& n);

// VAL: leading blanks skipped, optional sign, digits with one optional point;
// reading stops at the first byte that cannot continue the number. The result
// carries as decimals the digits seen after the point. "" and junk give 0.
Number val(std::string_view s);

}  // namespace vorel::platform
