/*
 * Turns numbers into right-aligned text and reads numbers back out of text. A Number holds a
 * value, a width and a count of decimals, where -1 stands for "not given" and brings in default
 * widths and the Decimals setting. The overloads that take a plain double get width and decimals
 * as arguments instead. Since Decimals lives outside the tests, the test that changes it resets
 * the settings before and after.
 */
#include "platform/value/number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/settings/settings.hpp"

using namespace vorel::platform;

TEST(Str, DefaultWidths) {
  resetSettings();
  setSetting(Set::Decimals, 5);
  EXPECT_EQ(str(Value(42).asNumberFull()), "        42");  // integer: 10 wide
  EXPECT_EQ(str(Number{-7, -1, 0}), "        -7");
  EXPECT_EQ(str(Number{12345678901.0, -1, 0}), "         12345678901");  // long integer: 20 wide
  // With Decimals at 5 the text takes 10 + 1 + 5 = 16 columns, nine of them blank. Own decimals of
  // 2 in the next check make it 13.
  EXPECT_EQ(str(Number{1.5, -1, -1}), "         1.50000");               // computed: 10 + point + decimals
  EXPECT_EQ(str(Number{1.5, -1, 2}), "         1.50");                   // carries its own decimals
  EXPECT_EQ(str(Number{3.25, 8, 2}), "    3.25");                        // field: its width
  EXPECT_EQ(str(Number{3, 5, -1}), "    3");
  setSetting(Set::Decimals, 0);
  // Without decimals the point goes too, which leaves 10 columns, and the half rounds away from
  // zero.
  EXPECT_EQ(str(Number{2.5, -1, -1}), "         3");
  resetSettings();
}

TEST(Str, ExplicitWidthsRoundingAndOverflow) {
  // Decimals are first cut to what the width holds beside one digit and the point, so 1.5 in 3
  // columns keeps one of its 2 decimals. A rounded text that is still too long becomes asterisks:
  // 99.996 rounds to 100.00, six characters for five columns. A negative value that rounds to zero
  // loses its sign.
  struct Case {
    double v;
    int w, d;
    const char* want;
  } cases[] = {
      {123.456, 8, 2, "  123.46"},
      {-123.456, 8, 2, " -123.46"},
      {2.5, 3, 0, "  3"},
      {-2.5, 3, 0, " -3"},
      {1.005, 6, 2, "  1.01"},
      {2.675, 5, 2, " 2.68"},
      {-0.004, 6, 2, "  0.00"},
      {0.5, 1, 0, "1"},
      {12345, 4, 0, "****"},
      {-1234, 4, 0, "****"},
      {99.996, 5, 2, "*****"},
      {1.5, 3, 2, "1.5"},
      {7, 1, 3, "7"},
      {0, 4, 1, " 0.0"},
      {1e20, 24, 2, "100000000000000000000.00"},
      // Past seven digits the tolerance for 1.005 would span whole units of
      // the double: the decimal it stands for decides.
      {2000000000000002.0, 17, 0, " 2000000000000002"},
      {5000000000000.3, 14, 0, " 5000000000000"},
      {5000000000000.5, 14, 0, " 5000000000001"},
      {123456789012.45, 15, 1, " 123456789012.5"},
      {-2000000000000002.0, 17, 0, "-2000000000000002"},
  };
  for (const auto& c : cases) EXPECT_EQ(str(c.v, c.w, c.d), c.want) << c.v << " " << c.w << " " << c.d;
  EXPECT_EQ(str(12.7, 5), "   13");
  EXPECT_EQ(str(std::numeric_limits<double>::infinity(), 4, 0), "****");
  EXPECT_EQ(str(std::nan(""), 3, 0), "***");
  // The 13 columns rest on Decimals standing at 2, so a setting left changed by another test would
  // show here.
  EXPECT_EQ(str(1.0, 0).size(), 10u + 1 + 2);  // width 0 means "not given"
}

TEST(Str, AppendBuildsKeys) {
  // The text already in key stays, and 17 follows it right-aligned in 15 columns, behind 13
  // blanks.
  std::string key = "A";
  appendStr(key, 17, 15, 0);
  EXPECT_EQ(key, "A             17");
}

TEST(StrZero, NegativesPutTheSignFirst) {
  EXPECT_EQ(strZero(5, 5), "00005");
  EXPECT_EQ(strZero(-5, 5), "-0005");
  // The sign counts in the width: one sign, two zeros and "1.5" fill the six columns.
  EXPECT_EQ(strZero(-1.5, 6, 1), "-001.5");
  EXPECT_EQ(strZero(12.5, 14, 4), "000000012.5000");
  EXPECT_EQ(strZero(123456, 4), "****");
  EXPECT_EQ(strZero(Number{42, -1, 0}), "0000000042");
}

TEST(Val, ReadsTheLeadingNumber) {
  // Reading stops at the first character that cannot continue the number, so "1e5" gives 1 and the
  // second point ends "1.2.3". The decimals are the digits read after the point, none for "12.".
  struct Case {
    const char* s;
    double v;
    int decimals;
  } cases[] = {
      {"12", 12, 0}, {"  -3.25", -3.25, 2}, {"+7", 7, 0},      {"1.5abc", 1.5, 1}, {".5", 0.5, 1}, {"", 0, 0},
      {"abc", 0, 0}, {"-", 0, 0},           {"1.2.3", 1.2, 1}, {"12.", 12, 0},     {"1e5", 1, 0},  {"00042", 42, 0},
  };
  for (const auto& c : cases) {
    Number n = val(c.s);
    EXPECT_DOUBLE_EQ(n.value, c.v) << c.s;
    EXPECT_EQ(n.decimals, c.decimals) << c.s;
  }
  // The width of 10 is ignored here: no padding, but the two decimals stay.
  EXPECT_EQ(numberText(Number{-3.5, 10, 2}), "-3.50");
}
