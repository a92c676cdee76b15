// A number as the text of a number field: the rule both table drivers and
// the transfer runs share. Doubles are written as the formatter prints
// them; numbers that keep their digits (16 to 20 of them) exactly.

#include "platform/value/number_field.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/value/decimal_digits.hpp"

using namespace vorel::platform;

namespace {

Number read(const char* text) {
  Number n;
  EXPECT_EQ(readDecimal(text, n), DecimalRead::Read) << text;
  return n;
}

}  // namespace

TEST(NumberField, FitsExactlyRoundedOrNot) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    Number n;
    std::size_t width;
    int decimals;
    FieldFit fit;
    const char* text;  // when the field holds it
  } cases[] = {
      {Number{12.5}, 6, 2, FieldFit::Exact, " 12.50"},
      {Number{0.1}, 18, 6, FieldFit::Exact, "          0.100000"},
      {Number{1e-7}, 18, 6, FieldFit::Rounded, "          0.000000"},
      {Number{0.1234567891}, 18, 6, FieldFit::Rounded, "          0.123457"},
      {Number{2000000000000002.0}, 16, 0, FieldFit::Exact, "2000000000000002"},
      {Number{123456789.125}, 26, 15, FieldFit::Exact, " 123456789.125000000000000"},
      {Number{-99999}, 5, 0, FieldFit::TooWide, ""},
      {Number{9999999999.99}, 12, 2, FieldFit::TooWide, ""},
      {Number{-0.0}, 5, 2, FieldFit::Exact, " 0.00"},
      {Number{-0.0}, 4, 2, FieldFit::TooWide, ""},
      {Number{inf}, 10, 0, FieldFit::NotFinite, ""},
      {Number{std::nan("")}, 10, 0, FieldFit::NotFinite, ""},
      // Digits a double cannot hold, exactly, and rounded half away from
      // zero where the field keeps fewer decimals.
      {read("9007199254740993"), 20, 0, FieldFit::Exact, "    9007199254740993"},
      {read("-9223372036854775808"), 20, 0, FieldFit::Exact, "-9223372036854775808"},
      {read("18446744073709551615"), 20, 0, FieldFit::Exact, "18446744073709551615"},
      {read("99999999999999999999"), 20, 0, FieldFit::Exact, "99999999999999999999"},
      {read("-99999999999999999999"), 20, 0, FieldFit::TooWide, ""},
      {read("1234567890123456.78"), 19, 2, FieldFit::Exact, "1234567890123456.78"},
      {read("1234567890123456.785"), 19, 2, FieldFit::Rounded, "1234567890123456.79"},
      {read("-1234567890123456.785"), 20, 2, FieldFit::Rounded, "-1234567890123456.79"},
      {read("1234567890123456.7"), 20, 3, FieldFit::Exact, "1234567890123456.700"},
  };
  for (const auto& c : cases) {
    char out[64];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(numberFieldFit(c.n, c.width, c.decimals), c.fit) << fullText(c.n);
    EXPECT_EQ(numberFieldText(c.n, c.width, c.decimals, out), c.fit) << fullText(c.n);
    if (fieldHolds(c.fit)) {
      EXPECT_EQ(std::string(out, c.width), c.text) << fullText(c.n);
    } else {
      EXPECT_EQ(out[0], '#') << "a number the field does not hold leaves it as it was";
    }
  }
}

// The number fields write what "%*.*f" prints, for every width and decimals,
// on both sides of the values that skip the formatter: halves, values a
// double does not hold exactly, negative zero, too wide for the field.
TEST(NumberField, DoublesAreWrittenAsTheFormatterPrintsThem) {
  std::mt19937_64 rnd(11);
  std::vector<double> values = {0.0,
                                -0.0,
                                0.5,
                                -0.5,
                                2.5,
                                0.125,
                                0.005,
                                -0.004,
                                1.0 / 3,
                                12.345,
                                1e15,
                                1e16,
                                -999.99,
                                0.1 + 0.2,
                                1125899906842623.0,
                                1125899906842624.0,
                                123456789.125};
  for (int i = 0; i < 100000; ++i) {
    const long long k = static_cast<long long>(rnd() % 2000000000000ULL) - 1000000000000LL;
    const int d = static_cast<int>(rnd() % 7);
    values.push_back(static_cast<double>(k) / std::pow(10.0, d));
    values.push_back(std::ldexp(static_cast<double>(k), -static_cast<int>(rnd() % 60)));
  }
  for (const double v : values) {
    for (const int decimals : {0, 1, 2, 3, 6, 15}) {
      for (const std::size_t width : {std::size_t{3}, std::size_t{12}, std::size_t{20}}) {
        char want[400];
        int n = std::snprintf(want, sizeof want, "%*.*f", static_cast<int>(width), decimals, v);
        const bool fits = static_cast<std::size_t>(n) <= width;
        if (fits && std::strpbrk(want, "123456789") == nullptr)
          n = std::snprintf(want, sizeof want, "%*.*f", static_cast<int>(width), decimals, 0.0);
        char got[32];
        ASSERT_EQ(fieldHolds(numberFieldText(Number{v}, width, decimals, got)), fits)
            << v << " " << width << "," << decimals;
        if (fits) {
          ASSERT_EQ(std::string(got, width), std::string(want, width)) << v << " " << width << "," << decimals;
        }
      }
    }
  }
}
