/*
 * Formats values through a picture made of optional "@" functions followed by a template. For text
 * the template sets the length, and for numbers it sets the width, with blanks in front. An empty
 * picture gives the value in its own form, which for dates follows the DateFormat setting.
 */
#include "platform/value/transform.hpp"

#include <gtest/gtest.h>

#include "platform/settings/settings.hpp"
#include "platform/value/date.hpp"

using namespace vorel::platform;

TEST(Transform, TextPictures) {
  EXPECT_EQ(transform(Value("m"), "!"), "M");
  EXPECT_EQ(transform(Value("abc"), "@!"), "ABC");
  // With @R the point and dash are inserted and use up no character of the value.
  EXPECT_EQ(transform(Value("12345678"), "@R 99.999-999"), "12.345-678");
  EXPECT_EQ(transform(Value("ab-cd"), "XX/XX"), "ab/cd");  // literals laid over without @R
  EXPECT_EQ(transform(Value("ab"), "XXXX"), "ab  ");
  EXPECT_EQ(transform(Value("abc"), "@! XX"), "AB");
}

TEST(Transform, NumberPictures) {
  EXPECT_EQ(transform(Value(1234.5), "9,999.99"), "1,234.50");
  EXPECT_EQ(transform(Value(34.5), "9,999.99"), "   34.50");
  EXPECT_EQ(transform(Value(-34.5), "9,999.99"), "  -34.50");
  // A number too big for the template fills its whole width, comma included, with asterisks.
  EXPECT_EQ(transform(Value(12345), "9,999"), "*****");
  EXPECT_EQ(transform(Value(7), "@L 999"), "007");
  EXPECT_EQ(transform(Value(0), "@Z 999"), "   ");
  EXPECT_EQ(transform(Value(1234.5), "@E 9,999.99"), "1.234,50");
  EXPECT_EQ(transform(Value(-5), "@( 999"), "(  5)");
  EXPECT_EQ(transform(Value(Number{42, 5, 0}), ""), "   42");
  EXPECT_EQ(transform(Value(Number{42, 5, 0}), "@B"), "42   ");
}

TEST(Transform, OtherTypes) {
  resetSettings();
  setSetting(Set::DateFormat, "dd/mm/yyyy");
  EXPECT_EQ(transform(Value(makeDate(2024, 1, 2)), ""), "02/01/2024");
  EXPECT_EQ(transform(Value(true), ""), "T");
  EXPECT_EQ(transform(Value(false), "Y"), "N");
  EXPECT_EQ(transform(Value(), "999"), "");
  resetSettings();
}
