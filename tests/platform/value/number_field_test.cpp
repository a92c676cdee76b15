// A number as the text of a number field: the rule both table drivers and
// the transfer runs share. Doubles are written as the formatter prints
// them; numbers that keep their digits (16 to 20 of them) exactly.

#include "platform/value/number_field.hpp"

#include <gtest/gtest.h>

#include <algorithm>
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
      // Negative zero is zero, and takes no sign's place ("-" in an N 1,0).
      {Number{-0.0}, 5, 2, FieldFit::Exact, " 0.00"},
      {Number{-0.0}, 4, 2, FieldFit::Exact, "0.00"},
      {Number{-0.0}, 1, 0, FieldFit::Exact, "0"},
      {Number{-0.001}, 4, 2, FieldFit::Rounded, "0.00"},
      // Too wide in the usual form, held in a shorter one of the same value:
      // without the 0 before the point, then without trailing zeros.
      {Number{-0.25}, 4, 2, FieldFit::Exact, "-.25"},
      {Number{-0.5}, 3, 1, FieldFit::Exact, "-.5"},
      {Number{0.25}, 3, 2, FieldFit::Exact, ".25"},
      {Number{-0.255}, 4, 2, FieldFit::Rounded, "-.26"},
      {Number{-99.9}, 5, 2, FieldFit::Exact, "-99.9"},
      {Number{999.9}, 5, 2, FieldFit::Exact, "999.9"},
      {Number{-0.5}, 3, 2, FieldFit::Exact, "-.5"},
      {Number{0.0}, 2, 2, FieldFit::Exact, " 0"},
      {Number{999}, 5, 2, FieldFit::Exact, "  999"},
      {Number{1000}, 5, 2, FieldFit::TooWide, ""},
      {Number{1e12}, 18, 6, FieldFit::TooWide, ""},
      {Number{-99.99}, 5, 2, FieldFit::TooWide, ""},
      {Number{-0.25}, 3, 2, FieldFit::TooWide, ""},
      // Past the 15 digits a double holds, the decimal it stands for: never
      // the expansion of its binary fraction (0.100000000000000006).
      {Number{0.1}, 20, 18, FieldFit::Exact, "0.100000000000000000"},
      {Number{-0.1}, 20, 18, FieldFit::Exact, "-.100000000000000000"},
      {Number{1.23456789012346}, 20, 18, FieldFit::Exact, "1.234567890123460000"},
      {Number{0.1 + 0.2}, 20, 18, FieldFit::Exact, "0.300000000000000040"},
      {Number{0.1 + 0.2}, 18, 6, FieldFit::Rounded, "          0.300000"},
      {Number{1.0 / 3}, 18, 16, FieldFit::Exact, "0.3333333333333333"},
      {Number{123456789012.1}, 19, 6, FieldFit::Exact, "123456789012.100000"},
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
      {read("-0.1234567890123456"), 18, 16, FieldFit::Exact, "-.1234567890123456"},
      {read("-1234567890123456.70"), 19, 2, FieldFit::Exact, "-1234567890123456.7"},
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

// The number fields write what "%*.*f" prints while it shows no more than
// the 15 digits a double holds (past them the cases above), for every width
// and decimals, on both sides of the values that skip the formatter:
// halves, values a double does not hold exactly, negative zero, too wide
// for the field; and where the text is too wide, the same value without the
// 0 before the point and without trailing zeros.
TEST(NumberField, DoublesAreWrittenAsTheFormatterPrintsThem) {
  const auto significant = [](const std::string& text) {
    const std::size_t first = text.find_first_of("123456789");
    if (first == std::string::npos) return std::size_t{0};
    std::size_t n = 0;
    for (std::size_t i = first; i < text.size(); ++i) n += text[i] >= '0' && text[i] <= '9';
    return n;
  };
  const auto shorter = [](std::string text, std::size_t width, int decimals) {
    const std::size_t sign = text[0] == '-' ? 1 : 0;
    // No more digits before the point than the width leaves the decimals.
    std::size_t whole = std::min(text.find('.'), text.size()) - sign;
    if (whole == 1 && text[sign] == '0') whole = 0;
    if (text.size() > width && whole > width - std::min(width, static_cast<std::size_t>(decimals))) return text;
    if (text.size() > width && text.compare(sign, 2, "0.") == 0) text.erase(sign, 1);
    if (text.size() > width && text.find('.') != std::string::npos) {
      while (text.back() == '0') text.pop_back();
      if (text.back() == '.') text.pop_back();
      if (text.empty()) text = "0";
    }
    return text;
  };
  std::mt19937_64 rnd(11);
  std::vector<double> values = {0.0,
                                -0.0,
                                0.5,
                                -0.5,
                                2.5,
                                0.125,
                                0.005,
                                -0.004,
                                -0.25,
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
      char printed[400];
      std::snprintf(printed, sizeof printed, "%.*f", decimals, v);
      std::string want = printed;
      if (significant(want) > 15) continue;
      if (want[0] == '-' && significant(want) == 0) want.erase(0, 1);
      for (const std::size_t width : {std::size_t{3}, std::size_t{12}, std::size_t{20}}) {
        const std::string text = shorter(want, width, decimals);
        const bool fits = text.size() <= width;
        char got[32];
        ASSERT_EQ(fieldHolds(numberFieldText(Number{v}, width, decimals, got)), fits)
            << v << " " << width << "," << decimals;
        if (fits) {
          ASSERT_EQ(std::string(got, width), std::string(width - text.size(), ' ') + text)
              << v << " " << width << "," << decimals;
        }
      }
    }
  }
}

// The digits before the point a column of a precision and scale counts:
// rounded to the field's decimals first, a zero before the point none.
TEST(NumberField, IntegerDigitsAfterRounding) {
  const struct {
    Number n;
    int decimals;
    int digits;
  } cases[] = {
      {Number{0.0}, 2, 0},
      {Number{-0.25}, 2, 0},
      {Number{-99.9}, 2, 2},
      {Number{999.996}, 2, 4},
      {Number{123456789012.12345}, 6, 12},
      {Number{-12345.0}, 0, 5},
      {read("99999999999999999999"), 0, 20},
      {read("-99999999999.9999995"), 6, 12},
  };
  for (const auto& c : cases) EXPECT_EQ(integerDigits(c.n, c.decimals), c.digits) << fullText(c.n);
}
