// Rows compared and searched by key on the client.
#include "source/sqlarea/core/row_order.hpp"

#include <gtest/gtest.h>

#include "platform/value/date.hpp"

namespace vorel::sqlarea {
namespace {

TEST(ItemCmp, ComparesBoundedUnsignedBytesUpToAZeroByte) {
  const struct {
    std::string_view a, b;
    std::size_t n;
    int sign;
  } cases[] = {
      {"ABC", "ABD", 3, -1},
      {"ABC", "ABD", 2, 0},  // only the first n bytes count
      {"AB", "ABC", 3, -1},  // the end of a text is a zero byte
      {"ABC", "AB", 2, 0},
      {"\xE9", "z", 1, 1},                                               // bytes are unsigned
      {std::string_view("A\0X", 3), std::string_view("A\0Y", 3), 3, 0},  // nothing after a zero byte
      {"", "", 5, 0},
      {"B", "A", 0, 0},
  };
  for (const auto& c : cases) {
    const int r = ITEMCMP(c.a, c.b, c.n);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b << " / " << c.n;
  }
}

TEST(Aord, ComparesTheKeyTextsOfTheGivenColumns) {
  const Row early{Value("AB"), Value(platform::makeDate(2024, 1, 2)), Value(7)};
  const Row late{Value("AB"), Value(platform::makeDate(2024, 10, 1)), Value(3)};
  // A date counts as YYYYMMDD: "20240102" < "20241001", where the day
  // numbers in any other text form could sort the other way.
  EXPECT_TRUE(AORD(early, late, {1, 2}));
  EXPECT_FALSE(AORD(late, early, {1, 2}));
  EXPECT_FALSE(AORD(early, early, {1, 2})) << "equal keys: not before";
  EXPECT_TRUE(AORD(late, early, {3})) << "only the columns listed";
  EXPECT_FALSE(AORD(early, late, {9})) << "a position outside the row adds nothing";
}

// Keys B B D F H in column 2 of rows {n, key}.
Value sortedRows() {
  Value rows = Value::array();
  int n = 0;
  for (const char* key : {"BA", "BB", "DA", "FA", "HA"}) rows.push(Value::array({Value(++n), Value(key)}));
  return rows;
}

TEST(AscanIndexed, FindsTheFirstOfARunOrWhereTheTextWouldStand) {
  const Value rows = sortedRows();
  const struct {
    const char* text;
    std::size_t length;
    bool soft;
    std::size_t answer;
  } cases[] = {
      {"B", 1, false, 1},  // the first of the run, not the middle's
      {"BB", 2, false, 2}, {"HA", 2, false, 5},  {"DA", 2, false, 3},
      {"C", 1, false, 0},  {"C", 1, true, 3},    {"A", 1, true, 1},  // before every key: the first row
      {"Z", 1, true, 5},                                             // after every key: the last
      {"E", 1, true, 4},   {"DAX", 2, false, 3},                     // only the first length bytes count
      {"D", 0, false, 1},                                            // no byte to compare: every key is equal
  };
  for (const auto& c : cases)
    EXPECT_EQ(ASCANINDEXED(rows, Value(2), c.text, c.soft, c.length), c.answer)
        << c.text << " / " << c.length << (c.soft ? " soft" : "");
  EXPECT_EQ(ASCANINDEXED(Value::array(), Value(2), "B", true, 1), 0u);
}

TEST(AscanIndexed, TakesTheKeyFromABlockGivenTheRowNumberAndTheRows) {
  const Value rows = sortedRows();
  // The key of row i is its key text lower-cased.
  const Value lower = Value::block([](std::span<const Value> a) -> Value {
    std::string key = a[1].at(static_cast<std::size_t>(a[0].asInt())).at(2).asText();
    for (char& c : key) c = static_cast<char>(c | 0x20);
    return Value(key);
  });
  EXPECT_EQ(ASCANINDEXED(rows, lower, "fa", false, 2), 4u);
  EXPECT_EQ(ASCANINDEXED(rows, lower, "FA", false, 2), 0u) << "bytes compared as they are";
}

}  // namespace
}  // namespace vorel::sqlarea
