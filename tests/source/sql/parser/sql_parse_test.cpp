/*
 * Feeds SQL texts to SR_SQLPARSE and checks the flat array of opcodes and operands it returns, the
 * code and position it sets on failure, and what it prints. parse() makes the call and gathers all
 * of these in a Parsed, while selectFromT() and whereOfT() build the expected arrays around the
 * part a case is about. The opcodes are written as plain numbers, so a changed number fails here.
 * The last tests cover input that is not text, the depth of nesting and the numbering of
 * parameters.
 */
#include "source/sql/parser/sql_parse.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/value/date.hpp"
#include "source/sql/parser/opcodes.hpp"
#include "tests/support/print_value.hpp"

namespace vorel::sql {
namespace {

using platform::Value;
using Ops = std::vector<Value>;

// code and pos start as a text the parser does not set, which lets a test tell "not written" from
// any number.
struct Parsed {
  Value result;
  Value code = "untouched";
  Value pos = "untouched";
  std::string out;  // what the parser printed
};

// gtest captures stdout for one holder at a time, so this must not be called while another capture
// is running.
Parsed parse(const std::string& text) {
  Parsed p;
  ::testing::internal::CaptureStdout();
  p.result = SR_SQLPARSE(Value(text), &p.code, &p.pos);
  p.out = ::testing::internal::GetCapturedStdout();
  return p;
}

// A result that is no array becomes an empty list, so the comparison fails with a message instead
// of reading a wrong type.
Ops elements(const Value& array) {
  if (!array.isArray()) return {};
  return *array.asArray();
}

// The head every plain "select <list> from t" shares, and its tail.
Ops selectFromT(Ops list) {
  Ops ops{21, 0, 302, 304};
  ops.insert(ops.end(), list.begin(), list.end());
  // The table name is part of the tail, so the helper fits only texts that select from t.
  // selectFromT({4, "a"}) gives 21, 0, 302, 304, 4, "a", 9, 312, 25, "t", 26, 22, 310, 309.
  for (const Value& v : Ops{9, 312, 25, "t", 26, 22, 310, 309}) ops.push_back(v);
  return ops;
}

// The same with a WHERE part: "select a from t where <condition>".
Ops whereOfT(Ops condition) {
  // The selected column is fixed to a, and 23 followed by the condition stands where a select
  // without WHERE has 22.
  Ops ops{21, 0, 302, 304, 4, "a", 9, 312, 25, "t", 26, 23};
  ops.insert(ops.end(), condition.begin(), condition.end());
  ops.push_back(310);
  ops.push_back(309);
  return ops;
}

TEST(SqlParse, StatementsGiveTheirOpcodes) {
  struct Case {
    std::string text;
    Ops ops;
  };
  const Case cases[] = {
      {"select a from t", selectFromT({4, "a"})},
      {"SELECT LOCK DISTINCT LIMIT 10 a AS b FROM t",
       {20, 0, 303, 305, 10, 4, "a", 10, "b", 312, 25, "t", 26, 22, 310, 309}},
      {"select a from t where a = ? AND b = ??",
       whereOfT({1000, 1000, 4, "a", 1008, 6, 0, 1006, 1000, 4, "b", 1008, 13, 1})},
      {"select POWER(a, 2) from t", selectFromT({207, 4, "a", 80, 5, 2, 101})},
      {"select COUNT(*) from t", selectFromT({200, 101})},
      {"select DATE() from t", selectFromT({213})},
      {"select a - 1 from t", selectFromT({1000, 4, "a", 1016, 5, 1})},
      {"select a from t where a RIGHT OUTER JOIN b", whereOfT({1102, 4, "a", 4, "b"})},
      {"select a from t where !a = 1", whereOfT({102, 1000, 4, "a", 1008, 5, 1})},
      {"select a from t where 1 not null", whereOfT({1000, 5, 1, 1005})},
      {"select a from t where a is not null", whereOfT({1000, 4, "a", 1005})},
      {"select a from t where a = 'it\\'s'", whereOfT({1000, 4, "a", 1008, 5, "it\\'s"})},
      {"select a from t where a = [20240229] or a = [20240230] or a = null",
       whereOfT({1000,
                 1000,
                 1000,
                 4,
                 "a",
                 1008,
                 5,
                 Value(platform::makeDate(2024, 2, 29)),
                 1007,
                 1000,
                 4,
                 "a",
                 1008,
                 5,
                 Value(platform::Date{}),
                 1007,
                 1000,
                 4,
                 "a",
                 1008,
                 5,
                 Value()})},
      {"select x.* , q.:v, q.\"C\" from t", selectFromT({301, "x", 9, 80, 8, "q", 11, "v", 9, 80, 8, "q", 4, "C"})},
      {"insert into t (a, b) values (1, 'x')",
       {1, 25, "t", 100, 4, "a", 80, 4, "b", 101, 401, 100, 5, 1, 80, 5, "x", 101}},
      {"update t set a = 2.5 where b in (1, ?)",
       {2, 25, "t", 26, 1000, 4, "a", 1008, 5, 2.5, 23, 4, "b", 1002, 100, 5, 1, 80, 6, 0, 101}},
      {"delete from :tab x where x.a not like 'b%'", {3, 29, "tab", 27, "x", 23, 1000, 8, "x", 4, "a", 1020, 5, "b%"}},
      {"select a from t union all select b from u order by a desc",
       {21,  0,   302, 304, 4, "a", 9,  312, 25, "t", 26,  22,  310, 314, 21, 0,
        302, 304, 4,   "b", 9, 312, 25, "u", 26, 22,  310, 308, 307, 4,   "a"}},
      // A NUL ends the statement: what follows it is never read.
      {std::string("select a from t\0garbage(", 24), selectFromT({4, "a"})},
  };
  for (const Case& c : cases) {
    const Parsed p = parse(c.text);
    EXPECT_EQ(elements(p.result), c.ops) << c.text;
    // Success must leave both by-reference arguments unwritten and print nothing.
    EXPECT_EQ(p.code, Value("untouched")) << c.text;
    EXPECT_EQ(p.pos, Value("untouched")) << c.text;
    EXPECT_EQ(p.out, "") << c.text;
  }
}

TEST(SqlParse, FailuresGiveCodePositionAndOneReportLine) {
  struct Case {
    std::string text;
    int code;
    int pos;
  };
  // Code 1 gives the place of the refused token's last character counted from 1, or one past the
  // end when the text runs out: "select a from" has 13 characters and gives 14. The other codes
  // give the number of characters before the faulty token: 7 for the open quote in "SELECT 'abc".
  // "a-1" fails where "a - 1" parses.
  const Case cases[] = {
      {"select a-1 from t", 1, 10},
      {"select a from t where a not null", 1, 32},
      {"SELECT a FROM t;", 1, 16},
      {"", 1, 1},
      {"select a from", 1, 14},
      {"SELECT 'abc", 10, 7},
      {"SELECT \"abc", 11, 7},
      {"select a from t where a = [2024011]", 12, 26},
      {"select a from t where a = [2024", 12, 26},
      {"select COUNT (a) from t", 1, 14},
      {"select 99999999999999999999 from t", 5, 7},
      {"select 1e999 from t", 6, 7},
      {"select a from t where a = 1 \xe9", 1, 29},
      {"select a from t -- comment", 1, 17},
  };
  // regex_match has to cover the whole output, so a second line would fail; the hexadecimal value
  // itself is not compared.
  const std::regex report("Parse Error (0x)?[0-9a-f]+  syntax error\n");
  for (const Case& c : cases) {
    const Parsed p = parse(c.text);
    // A failed parse answers an empty array, unlike input that is not text, which answers Nil.
    ASSERT_TRUE(p.result.isArray()) << c.text;
    EXPECT_EQ(p.result.len(), 0u) << c.text;
    EXPECT_EQ(p.code, Value(c.code)) << c.text;
    EXPECT_EQ(p.pos, Value(c.pos)) << c.text;
    EXPECT_TRUE(std::regex_match(p.out, report)) << c.text << ": " << p.out;
  }
}

TEST(SqlParse, NonTextLeavesTheArgumentsAlone) {
  Value code = 7, pos = 8;
  for (const Value& notText : {Value(), Value(1), Value::array({"select a from t"})}) {
    EXPECT_TRUE(SR_SQLPARSE(notText, &code, &pos).isNil());
    EXPECT_EQ(code, Value(7));
    EXPECT_EQ(pos, Value(8));
  }
  // Without the by-reference arguments a failure still answers an empty array.
  ::testing::internal::CaptureStdout();
  const Value r = SR_SQLPARSE(Value("select"));
  ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(r.isArray());
  EXPECT_EQ(r.len(), 0u);
}

// nested(2) gives "select a from t where ((a = 1))".
std::string nested(int levels) {
  return "select a from t where " + std::string(static_cast<std::size_t>(levels), '(') + "a = 1" +
         std::string(static_cast<std::size_t>(levels), ')');
}

TEST(SqlParse, StackGrowsToItsCapAndNoFurther) {
  const Parsed deep = parse(nested(9900));
  ASSERT_TRUE(deep.result.isArray());
  // Without parentheses the array has 20 elements: 12 up to the 23, 6 for "a = 1" and 2 at the
  // end. Each level adds an opening and a closing one, so 9900 levels make 19820.
  EXPECT_EQ(deep.result.len(), 20u + 2 * 9900u) << deep.out;

  // Past the cap the parse fails like a syntax error, with an empty array and code 1; only the
  // printed line tells the two apart.
  const Parsed tooDeep = parse(nested(12000));
  EXPECT_EQ(tooDeep.result.len(), 0u);
  EXPECT_EQ(tooDeep.code, Value(1));
  EXPECT_TRUE(std::regex_match(tooDeep.out, std::regex("Parse Error (0x)?[0-9a-f]+  memory exhausted\n")))
      << tooDeep.out;
}

TEST(SqlParse, ParametersCountFromZeroInEveryCall) {
  // The second round would start at 3 if the counter outlived a call. Both kinds of parameter, and
  // the one in the table's place, share the one count: 0, 1, 2.
  for (int round = 0; round < 2; ++round) {
    const Parsed p = parse("select ?, ?? from ?");
    EXPECT_EQ(elements(p.result), (Ops{21, 0, 302, 304, 6, 0, 9, 80, 13, 1, 9, 312, 28, 2, 26, 22, 310, 309}));
  }
}

}  // namespace
}  // namespace vorel::sql
