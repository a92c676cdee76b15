#pragma once
// A number as the text of a number field (N, F) of a given width and
// decimals, and whether it fits there: the one rule both table drivers keep,
// the DBF driver when it writes a field and the SQL driver when a field is
// assigned, and which the transfer runs ask before a value changes.

#include <cstddef>
#include <cstdint>

#include "platform/value/value.hpp"

namespace vorel::platform {

enum class FieldFit : std::uint8_t {
  Exact,      // the field holds the number as it is
  Rounded,    // it holds it with fewer decimals than the number has
  TooWide,    // its text needs more bytes than the field has
  NotFinite,  // NaN or an infinity, which no field holds
};

// Writes n right-aligned into exactly `width` bytes at out, with `decimals`
// decimals, when it fits (Exact or Rounded); otherwise out is left as it
// was. A number that keeps its digits is written from them, exactly; a
// double as "%*.*f" prints it, negative zero as zero, and past the 15
// significant digits a double holds, as the decimal it stands for (its
// shortest digits). A text too wide in that form is written shorter when the
// value allows it: "-.25" in an N 4,2, "-99.9" in an N 5,2.
FieldFit numberFieldText(const Number& n, std::size_t width, int decimals, char* out);

// The same answer without the text.
FieldFit numberFieldFit(const Number& n, std::size_t width, int decimals);

// The digits before the point of n once rounded to `decimals` decimals, 0
// for a number below 1: what a column of a given precision and scale holds
// at most precision - scale of.
int integerDigits(const Number& n, int decimals);

inline bool fieldHolds(FieldFit fit) { return fit == FieldFit::Exact || fit == FieldFit::Rounded; }

}  // namespace vorel::platform
