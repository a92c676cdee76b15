/*
 * Checks how valuesEqual compares values of mixed types, first over a table of pairs and then with
 * the Exact setting off and on, and that SR_SETCURRENTFOUND raises an error when no area is open.
 */
#include "source/sqlarea/driver/area_functions.hpp"

#include <gtest/gtest.h>

#include "platform/error/error.hpp"
#include "platform/settings/settings.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/value/date.hpp"

namespace vorel::sqlarea {
namespace {

using platform::Value;

TEST(ValuesEqual, MixesNumbersDatesAndOneCharacterTextsButNeverNil) {
  const Value day = Value(platform::makeDate(2003, 12, 31));
  // The date's own julian number, which the table pairs with the date as a plain number and
  // expects to be equal.
  const long long julian = day.asDate().julian;
  const struct {
    Value a, b;
    bool equal;
  } cases[] = {
      {Value(7), Value(7.0), true},
      {Value(7), Value(8), false},
      {Value(0.5), Value(0.5), true},
      {day, Value(julian), true},
      {day, Value(platform::makeDate(2004, 1, 1)), false},
      {Value("A"), Value(65), true},  // a one-character text is its code
      {Value(65), Value("A"), true},
      {Value("AB"), Value(65), false},
      {Value(), Value(), false},
      {Value(), Value(0), false},
      {Value(true), Value(true), false},
      {Value::array(), Value::array(), false},
  };
  for (const auto& c : cases) EXPECT_EQ(valuesEqual(c.a, c.b), c.equal) << c.a.typeLetter() << c.b.typeLetter();
}

TEST(ValuesEqual, ComparesTextsUnderTheExactSetting) {
  // setSetting hands back the value it replaces, and the last line restores it; a failed EXPECT
  // does not end the test, so that line is still reached.
  const Value before = platform::setSetting(platform::Set::Exact, Value(false));
  EXPECT_TRUE(valuesEqual(Value("ABC"), Value("AB")));  // the right side's length decides
  EXPECT_FALSE(valuesEqual(Value("AB"), Value("ABC")));
  platform::setSetting(platform::Set::Exact, Value(true));
  EXPECT_FALSE(valuesEqual(Value("ABC"), Value("AB")));
  EXPECT_TRUE(valuesEqual(Value("AB "), Value("AB")));  // trailing blanks never count
  platform::setSetting(platform::Set::Exact, before);
}

TEST(SetCurrentFound, WithoutACurrentAreaRaisesTheMissingAreaError) {
  platform::dbCloseAll();
  try {
    SR_SETCURRENTFOUND(Value(true));
    // Without this a call that returns normally would pass, since the checks sit in the catch
    // block.
    ADD_FAILURE() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.genCode, 35);
    EXPECT_EQ(e.subCode, 2001);
  }
}

}  // namespace
}  // namespace vorel::sqlarea
