/*
 * Covers the variant type that carries nil, logicals, numbers, texts, dates, arrays and hashes,
 * and the settings that are read and written through it. Copies of an array share one content, and
 * a hash keeps its entries in the order they were first put in.
 */
#include "platform/value/value.hpp"

#include <gtest/gtest.h>

#include "platform/error/error.hpp"
#include "platform/settings/settings.hpp"

using namespace vorel::platform;

TEST(Value, TypeLettersAndEmptiness) {
  struct Case {
    Value v;
    char letter;
    bool empty;
  } cases[] = {
      {Value(), 'U', true},
      {Value(false), 'L', true},
      {Value(true), 'L', false},
      {Value(0), 'N', true},
      {Value(0.5), 'N', false},
      {Value("   "), 'C', true},
      {Value(" x "), 'C', false},
      {Value(Date{}), 'D', true},
      {Value(Date{2450000}), 'D', false},
      {Value(Timestamp{}), 'T', true},
      {Value::array(), 'A', true},
      {Value::array(1), 'A', false},
      {Value::hash(), 'H', true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.v.typeLetter(), c.letter);
    EXPECT_EQ(c.v.isEmpty(), c.empty) << c.letter;
  }
}

TEST(Value, ArraysHaveReferenceSemantics) {
  Value a = Value::array({1, "x"});
  Value b = a;
  b.at(1) = Value("changed");
  EXPECT_EQ(a.at(1).asText(), "changed");
  EXPECT_TRUE(a.sameAs(b));
  // Equal content is not enough: sameAs asks whether both are one and the same array.
  EXPECT_FALSE(a.sameAs(Value::array({"changed", "x"})));
  // Array positions run from 1 to the length, so 0 and 3 both throw for two elements.
  EXPECT_THROW(a.at(0), Error);
  EXPECT_THROW(a.at(3), Error);
  EXPECT_THROW(Value(1).asText(), Error);
}

TEST(Value, HashKeepsInsertionOrder) {
  Value h = Value::hash();
  auto& hh = *h.asHash();
  hh[Value("b")] = 1;
  hh[Value("a")] = 2;
  hh[Value(3)] = 3;
  // Writing to a known key replaces the value but keeps its first place, so the size stays 3.
  hh[Value("b")] = 4;
  ASSERT_EQ(hh.size(), 3u);
  EXPECT_EQ(hh.items()[0].first.asText(), "b");
  EXPECT_EQ(hh.items()[0].second.asNumber(), 4);
  EXPECT_TRUE(hh.erase(Value("b")));
  EXPECT_EQ(hh.find(Value(3))->asNumber(), 3);
  // The number 3 and the text "3" are different keys.
  EXPECT_EQ(hh.find(Value("3")), nullptr);
}

TEST(Settings, SetterReturnsPreviousAndIgnoresWrongKind) {
  resetSettings();
  EXPECT_FALSE(setSetting(Set::Exact, true).asLogical());
  // A text does not fit a logical setting: the value stays true, and the call still returns it.
  EXPECT_TRUE(setSetting(Set::Exact, Value("x")).asLogical());
  EXPECT_TRUE(setExact());
  setSetting(Set::DateFormat, "dd/mm/yy");
  EXPECT_FALSE(setCentury());
  // Century decides how many year digits the format shows, and switching it off brings the two
  // digits back.
  setSetting(Set::Century, true);
  EXPECT_EQ(setDateFormat(), "dd/mm/yyyy");
  setSetting(Set::Century, false);
  EXPECT_EQ(setDateFormat(), "dd/mm/yy");
  resetSettings();
}
