// Numbers of more digits than a double keeps: read from the texts fields and
// servers write, and written back to the last digit.

#include "platform/value/decimal_digits.hpp"

#include <gtest/gtest.h>

#include "platform/value/number_text.hpp"

using namespace vorel::platform;

TEST(DecimalDigits, TextsAreReadWithTheirDigitsWhereADoubleWouldRoundThem) {
  const struct {
    const char* text;
    DecimalRead read;
    double value;
    bool digits;       // kept beside the double
    const char* full;  // fullText of what was read
  } cases[] = {
      {"12.50", DecimalRead::Read, 12.5, false, "12.5"},
      {"   -0.30  ", DecimalRead::Read, -0.3, false, "-0.3"},
      {"+5", DecimalRead::Read, 5, false, "5"},
      {".5", DecimalRead::Read, 0.5, false, "0.5"},
      {"7.", DecimalRead::Read, 7, false, "7"},
      {"-0", DecimalRead::Read, 0, false, "0"},
      {"9007199254740993", DecimalRead::Read, 9007199254740992.0, true, "9007199254740993"},
      {"1234567890123456789", DecimalRead::Read, 1234567890123456789.0, true, "1234567890123456789"},
      {"-9223372036854775808", DecimalRead::Read, -9223372036854775808.0, true, "-9223372036854775808"},
      {"99999999999999999999", DecimalRead::Read, 1e20, true, "99999999999999999999"},
      {"123456789012.123456", DecimalRead::Read, 123456789012.123456, true, "123456789012.123456"},
      // Trailing zeros of the fraction are no digits of the number.
      {"1.50000000000000000000000", DecimalRead::Read, 1.5, false, "1.5"},
      {"0.00000000000000001234567890123456789", DecimalRead::Read, 1.234567890123456789e-17, true,
       "0.00000000000000001234567890123456789"},
      {"123456789012345678901", DecimalRead::TooManyDigits, 123456789012345678901.0, false, "123456789012345683968"},
      {"1e-07", DecimalRead::NotDecimal, 0, false, "0"},
      {"12,50", DecimalRead::NotDecimal, 0, false, "0"},
      {"1.2.3", DecimalRead::NotDecimal, 0, false, "0"},
      {"-", DecimalRead::NotDecimal, 0, false, "0"},
      {"", DecimalRead::NotDecimal, 0, false, "0"},
  };
  for (const auto& c : cases) {
    Number n;
    EXPECT_EQ(readDecimal(c.text, n), c.read) << c.text;
    EXPECT_EQ(n.value, c.value) << c.text;
    EXPECT_EQ(n.hasDigits(), c.digits) << c.text;
    EXPECT_EQ(fullText(n), c.full) << c.text;
  }
  // The NUL bytes some programs pad a field with end the number as blanks do.
  Number padded;
  EXPECT_EQ(readDecimal(std::string_view("12\0\0", 4), padded), DecimalRead::Read);
  EXPECT_EQ(padded.value, 12);
}

TEST(DecimalDigits, TextWithFewerDecimalsRoundsTheDigitsHalfAwayFromZero) {
  const struct {
    const char* text;
    int decimals;
    const char* want;
  } cases[] = {
      {"1234567890123456.785", 2, "1234567890123456.79"}, {"-1234567890123456.785", 2, "-1234567890123456.79"},
      {"1234567890123456.784", 2, "1234567890123456.78"}, {"-1234567890123456.7", 0, "-1234567890123457"},
      {"9999999999999999.99", 1, "10000000000000000.0"},  {"-0.00000000000000001234567890123456789", 2, "0.00"},
      {"9007199254740993", 3, "9007199254740993.000"},
  };
  for (const auto& c : cases) {
    Number n;
    ASSERT_EQ(readDecimal(c.text, n), DecimalRead::Read) << c.text;
    ASSERT_TRUE(n.hasDigits()) << c.text;
    EXPECT_EQ(decimalText(n, c.decimals), c.want) << c.text;
  }
}

TEST(DecimalDigits, StrAndEqualityUseTheDigits) {
  Number a, b;
  ASSERT_EQ(readDecimal("9007199254740993", a), DecimalRead::Read);
  ASSERT_EQ(readDecimal("9007199254740992", b), DecimalRead::Read);
  EXPECT_EQ(a.value, b.value);  // one double for both
  EXPECT_FALSE(a == b);
  a.width = 20;
  a.decimals = 0;
  EXPECT_EQ(str(a), "    9007199254740993");
  EXPECT_EQ(str(a, 21, 2), "  9007199254740993.00");
  EXPECT_EQ(str(a, 10, 0), "**********");
  EXPECT_EQ(strZero(a, 18, 0), "009007199254740993");
  EXPECT_EQ(numberText(a), "9007199254740993");
  // A value that changes drops the digits it no longer has.
  a.setValue(1.5);
  EXPECT_FALSE(a.hasDigits());
  EXPECT_EQ(numberText(a), "2");
  // Integers of C++ keep theirs above 2^53.
  EXPECT_EQ(numberText(Value(9007199254740993LL).asNumberFull()), "9007199254740993");
  EXPECT_EQ(numberText(Value(-9223372036854775807LL - 1).asNumberFull()), "-9223372036854775808");
  EXPECT_FALSE(Value(4503599627370496LL).asNumberFull().hasDigits());
}

// Past the 15 digits every double holds, a double is written as the decimal
// it stands for (its shortest digits), so that a value read from a text of
// up to 15 significant digits comes back as that text at any decimals.
TEST(DecimalDigits, DoublesPastTheirDigitsAreWrittenAsTheDecimalTheyStandFor) {
  const struct {
    double v;
    int width, decimals;
    const char* want;
  } cases[] = {
      {0.1, 21, 18, " 0.100000000000000000"},
      {-0.1, 21, 18, "-0.100000000000000000"},
      {1.23456789012346, 21, 18, " 1.234567890123460000"},
      {123456789012.1, 20, 6, " 123456789012.100000"},
      {0.1 + 0.2, 21, 18, " 0.300000000000000040"},
      {0.1 + 0.2, 19, 16, " 0.3000000000000000"},
      {2.0 / 3, 19, 16, " 0.6666666666666666"},
      // Integers are their own digits, even past 2^53.
      {1152921504606846976.0, 20, 0, " 1152921504606846976"},
      {2000000000000002.0, 17, 0, " 2000000000000002"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(str(c.v, c.width, c.decimals), c.want) << c.v;
    EXPECT_EQ(str(Number{c.v}, c.width, c.decimals), c.want) << c.v;
  }
  EXPECT_EQ(decimalText(Number{0.1}, 18), "0.100000000000000000");
  // Nothing changes within the digits a double holds.
  EXPECT_FALSE(beyondDoubleDigits(999999999.999999, 6));
  EXPECT_TRUE(beyondDoubleDigits(1000000000.0, 6));
  EXPECT_TRUE(beyondDoubleDigits(0.1, 16));
  Number n;
  EXPECT_FALSE(shortestDigits(1e20, n));
  EXPECT_FALSE(shortestDigits(1e-70, n));
}
