/*
 * Fixes the comparison rules for text and for values of each kind. compareText and compareValues
 * return a negative, zero or positive result and take the exact flag as an argument; textEquals
 * takes it from the global setting, and the two exact-equality functions ignore it and count
 * trailing blanks.
 */
#include "platform/value/compare.hpp"

#include <gtest/gtest.h>

#include "platform/error/error.hpp"
#include "platform/settings/settings.hpp"

using namespace vorel::platform;

TEST(Compare, EqualsUnderTheExactSetting) {
  // eqOff and eqOn are the expected equality with the exact flag false and true. When it is false,
  // "abc" equals "ab" because comparison stops at the end of the right side.
  struct Case {
    const char* a;
    const char* b;
    bool eqOff, eqOn;
  } cases[] = {
      {"abc", "ab", true, false},   // right side a shorter prefix
      {"ab", "abc", false, false},  // left side shorter: never
      {"abc", "", true, false},     {"", "", true, true},
      {"abc", "abc  ", true, true},  // trailing blanks never decide
      {"abc  ", "abc", true, true}, {"abc", "abd", false, false},
      {"ab ", "abc", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compareText(c.a, c.b, false) == 0, c.eqOff) << c.a << "|" << c.b;
    EXPECT_EQ(compareText(c.a, c.b, true) == 0, c.eqOn) << c.a << "|" << c.b;
  }
  resetSettings();
  EXPECT_TRUE(textEquals("abc", "ab"));
  setSetting(Set::Exact, true);
  EXPECT_FALSE(textEquals("abc", "ab"));
  // Restores the shared defaults so that the Exact setting does not reach later tests.
  resetSettings();
  EXPECT_FALSE(textExactEquals("abc", "ab"));
  EXPECT_FALSE(textExactEquals("abc", "abc "));
}

TEST(Compare, OrderingUsesBytesAndBlanks) {
  // The shorter text acts as if padded with blanks, and a blank sorts below "c".
  EXPECT_LT(compareText("ab", "abc", true), 0);
  EXPECT_GT(compareText("abc", "ab", true), 0);
  EXPECT_LT(compareText("a\t", "a", true), 0);       // tab sorts below the blank
  EXPECT_GT(compareText("\xe9", "z", true), 0);      // bytes are unsigned
  EXPECT_GT(compareText("ab", "ab\x01", false), 0);  // "ab" reads as "ab " here
}

TEST(Compare, ValuesOfEachKind) {
  EXPECT_LT(compareValues(Value(1), Value(2), false), 0);
  EXPECT_EQ(compareValues(Value(Date{5}), Value(Date{5}), false), 0);
  EXPECT_GT(compareValues(Value(Timestamp{5, 2}), Value(Timestamp{5, 1}), false), 0);
  EXPECT_LT(compareValues(Value(false), Value(true), false), 0);
  EXPECT_EQ(compareValues(Value(), Value(), false), 0);
  EXPECT_EQ(compareValues(Value("abc"), Value("ab"), false), 0);
  // Different kinds raise here instead of being converted, while exactEquals below simply answers
  // false.
  EXPECT_THROW(compareValues(Value(1), Value("1"), false), Error);
  EXPECT_THROW(compareValues(Value::array(), Value::array(), false), Error);
  EXPECT_TRUE(exactEquals(Value("ab"), Value("ab")));
  EXPECT_FALSE(exactEquals(Value("ab "), Value("ab")));
  EXPECT_FALSE(exactEquals(Value(1), Value("1")));
}
