/*
 * Compares the exact SQL text made from parsed statements, with no server involved. SR_SQLPARSE
 * turns a text into a flat array of operation numbers and operands, and SR_SQLCODEGEN walks that
 * array with the parameters, a system id and the flags for layout and name mapping. Mapped tables
 * pass through the table-info block, which may add filters, and values are written as
 * SR_SQLQUOTEDSTRING writes them. Errors go to a handler if one is given and are thrown otherwise.
 * The settings and the block outlive a single call, so the fixture looks after both.
 */
#include "source/sql/codegen/sql_codegen.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/memvar/memvar.hpp"
#include "platform/value/date.hpp"
#include "source/sql/codegen/comparison_ops.hpp"
#include "source/sql/codegen/quoted_string.hpp"
#include "source/sql/codegen/solve_filters.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/mgmt/naming_blocks.hpp"
#include "source/sql/parser/sql_parse.hpp"
#include "source/sql/sql_settings.hpp"
#include "tests/support/naming_blocks_kept.hpp"
#include "tests/support/print_value.hpp"

namespace vorel::sql {
namespace {

using platform::Value;

// System ids as the generator takes them. 12 and 19 quote names with backticks and 13 with double
// quotes.
constexpr int My = 12;
constexpr int Pg = 13;
constexpr int Maria = 19;

// Checks with EXPECT because a fatal googletest assertion cannot be used in a function that
// returns a value.
Value parsed(const std::string& text) {
  const Value code = SR_SQLPARSE(Value(text));
  EXPECT_TRUE(code.isArray() && code.len() > 0) << text;
  return code;
}

// Settings are reset on both sides of a test, so none starts from values another has left.
class SqlCodegen : public ::testing::Test {
 protected:
  void SetUp() override { resetSqlSettings(); }
  void TearDown() override { resetSqlSettings(); }

  // A table-info block that gives table t the filter texts, others nothing.
  static void filterTable(std::vector<Value> filters) {
    // The filters are captured by value: the block is called during code generation, when
    // filterTable has long returned and its argument is gone.
    SR_SETTABLEINFOBLOCK(Value::block([filters](std::span<const Value> a) {
      Value info = SR_TABLEATTR(a.size() > 0 ? a[0] : Value(), a.size() > 1 ? a[1] : Value());
      // Table names reach the block in upper case, so "T" matches a statement that says "t".
      if (info.at(tableinfo::TableName).asText() == "T") {
        // A new array for each call, so the attributes of two tables never share one list.
        Value list = Value::array();
        for (const Value& f : filters) list.push(f);
        info.at(tableinfo::Filters) = list;
      }
      return info;
    }));
  }

  test::NamingBlocksKept blocks_;  // filterTable replaces the table-info block
};

TEST_F(SqlCodegen, StatementsRenderPerSystem) {
  // Params and layout have defaults, so a case names them only when it needs parameters or the
  // compact form.
  struct Case {
    std::string text;
    int system;
    std::string sql;
    std::vector<Value> params = {};
    // With layout on, parts are separated by line breaks and indented. With it off these are
    // dropped, not replaced, which is why "`a`FROM" runs together.
    bool layout = true;
  };
  // The common beginning of the join cases, each of which adds what follows the ON condition.
  const std::string join =
      "SELECT\r\n  `a`.`x`\r\nFROM\r\n  `t` `a`\r\n LEFT OUTER JOIN `u` `b` ON `a`.`id` = `b`.`id`";
  const Case cases[] = {
      {"select a from t", My, "SELECT\r\n  `a`\r\nFROM\r\n  `t`  "},
      {"select a from t", My, "SELECT  `a`FROM  `t`  ", {}, false},
      {"select a from t", Maria, "SELECT\r\n  `a`\r\nFROM\r\n  `t`  "},
      {"select a from t", Pg, "SELECT\r\n  \"a\"\r\nFROM\r\n  \"t\"  "},
      {"update t set a = 1 where b = ?", Pg, "UPDATE \r\n  \"t\"\r\n SET\r\n  \"a\" = 1 WHERE \"b\" = 5", {5}},
      {"update t set a = 1 where b = ?", Pg,
       "UPDATE \r\n  \"t\"\r\n SET\r\n  \"a\" = 1 WHERE \"b\" = ##PARAM_001_NOT_SUPPLIED##"},
      {"select a from t where a = ?? or b = ?", My,
       "SELECT\r\n  `a`\r\nFROM\r\n  `t`   WHERE `a` = ##PARAM_001_NOT_NULL_NOT_SUPPLIED## OR `b` = "
       "##PARAM_002_NOT_SUPPLIED##"},
      // Empty values are NULL after "?" and themselves after "??".
      {"select a from t where a = ? and b = ??",
       My,
       "SELECT  `a`FROM  `t`   WHERE `a` = NULL AND `b` = 0",
       {0, 0},
       false},
      {"select a from t where a = ? and b = ??",
       Pg,
       "SELECT  \"a\"FROM  \"t\"   WHERE \"a\" = NULL AND \"b\" = false",
       {false, false},
       false},
      {"select a from t where a = ? and b = ??",
       Pg,
       "SELECT  \"a\"FROM  \"t\"   WHERE \"a\" = NULL AND \"b\" = ' '",
       {"", ""},
       false},
      {"SELECT LOCK DISTINCT LIMIT 10 a AS b FROM t", My,
       "SELECT\r\n  DISTINCT `a` AS `b`\r\nFROM\r\n  `t`   LIMIT 10 "},
      {"select a.x from t a, u b where a.id LEFT OUTER JOIN b.id AND b.k = 1", My, join + " AND `b`.`k` = 1"},
      {"select a.x from t a, u b where a.id LEFT OUTER JOIN b.id AND b.k = 1", Maria, join + " AND `b`.`k` = 1"},
      // The folded literal is written as in the WHERE part: a 0 is no NULL.
      {"select a.x from t a, u b where a.id LEFT OUTER JOIN b.id AND b.k = 0", My, join + " AND `b`.`k` = 0"},
      {"select a.x from t a, u b where a.id LEFT OUTER JOIN b.id AND B.k IS NULL", My, join + " AND `b`.`k` IS NULL "},
      {"select a.x from t a, u b, v where a.id LEFT OUTER JOIN b.id AND v.z = 2", My,
       join + ", \r\n`v`   WHERE `v`.`z` = 2"},
      // Unaliased tables are found by their (upper-case) mapped names.
      {"select t.x from t, u where t.id RIGHT OUTER JOIN u.id", My,
       "SELECT\r\n  `t`.`x`\r\nFROM\r\n  `t` \r\n RIGHT OUTER JOIN `u`  ON `t`.`id` = `u`.`id`"},
      {"select a from t where DATE() >= d", Pg, "SELECT\r\n  \"a\"\r\nFROM\r\n  \"t\"   WHERE CURRENT_DATE  >= \"d\""},
      {"select a from t where b = 1 and DATE() >= d", My,
       "SELECT\r\n  `a`\r\nFROM\r\n  `t`   WHERE `b` = 1 AND CURDATE()  >= `d`"},
      {"select ISNULL(a, 0), COUNT(*) from t", Pg,
       "SELECT\r\n  COALESCE(\"a\",\r\n    0),\r\n  COUNT(*)\r\nFROM\r\n  \"t\"  "},
      {"select ISNULL(a, 0) from t", Pg, "SELECT  COALESCE(\"a\",  0)FROM  \"t\"  ", {}, false},
      // A sub-select's LIMIT stays inside its parentheses.
      {"select a from (select LIMIT 5 b from u) x", My,
       "SELECT\r\n  `a`\r\nFROM\r\n  (SELECT\r\n    `b`\r\n  FROM\r\n    `u`   LIMIT 5 ) `x` "},
      {"select a from t where a in (select b from u) order by a desc, t.b", Pg,
       "SELECT\r\n  \"a\"\r\nFROM\r\n  \"t\"   WHERE \"a\" IN (SELECT\r\n    \"b\"\r\n  FROM\r\n    \"u\"  )\r\n ORDER "
       "BY "
       "\"a\" DESC,\r\n  \"t\".\"b\" ASC"},
      {"select a from t union all select b from u", My,
       "SELECT\r\n  `a`\r\nFROM\r\n  `t`  \r\n UNION ALL\r\n  SELECT\r\n  `b`\r\nFROM\r\n  `u`  "},
      {"insert into t (a, b) values (?, 'x')",
       Pg,
       "INSERT INTO \"t\"\r\n  (\"a\",\r\n    \"b\")\r\n VALUES\r\n  (E'O''B',\r\n    E'x')",
       {"O'B"}},
      {"select a CONCAT b from t where a like 'x%' and not b = 1", My,
       "SELECT\r\n  `a` || `b`\r\nFROM\r\n  `t`   WHERE `a` LIKE 'x%' AND  NOT `b` = 1"},
      {"select a from t where a = 1 or (b = 2 and c = 3)", Pg,
       "SELECT\r\n  \"a\"\r\nFROM\r\n  \"t\"   WHERE \"a\" = 1 OR (\"b\" = 2 AND \"c\" = 3)"},
  };
  for (const Case& c : cases) {
    Value params = Value::array();
    for (const Value& p : c.params) params.push(p);
    // The mapping flag is left at its default, under which table names are quoted.
    EXPECT_EQ(SR_SQLCODEGEN(parsed(c.text), params, c.system, c.layout), c.sql) << c.text << " on " << c.system;
  }
}

TEST_F(SqlCodegen, ParametersBindVariablesAndUnmappedNames) {
  platform::PrivateFrame frame;
  platform::declarePrivate("cTab", Value("owner.m001"));
  platform::declarePrivate("cCol", Value("Nome"));
  platform::declarePrivate("nVal", Value(7));
  const Value code = parsed("select a.:cCol, a.? from :cTab a where a.b = :nVal and c = ? order by a.?");
  // Used up in the order of the text: "Qty" names the second column, the block is evaluated and
  // gives the 3 compared with c, and "Z" names the ORDER BY column.
  Value params = Value::array({Value("Qty"), Value::block([](std::span<const Value>) { return Value(3); }), "Z"});
  // The last flag turns table mapping off, so owner.m001 stands unquoted. Column names are still
  // lowered and quoted.
  EXPECT_EQ(SR_SQLCODEGEN(code, params, My, false, false),
            "SELECT  `a`.`nome`,  `a`.`qty`FROM  owner.m001 `a`  WHERE `a`.`b` = 7 AND `c` = 3 ORDER BY `a`.`z` ASC");

  // Unmapped, a name from a value goes into the text as it is, so it must be plain.
  for (const char* bad : {"t; DROP TABLE x", "a.b.c", "", "t`", "x y"}) {
    platform::memvarSet("cTab", Value(bad));
    EXPECT_THROW(SR_SQLCODEGEN(parsed("delete from :cTab"), Value::array(), Pg, true, false), platform::Error) << bad;
    try {
      SR_SQLCODEGEN(parsed("select a from ?"), Value::array({Value(bad)}), Pg, true, false);
      // Not fatal, so the remaining names are still tried.
      ADD_FAILURE() << bad;
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.genCode, 20402);
    }
  }
  // Mapped, it goes through the table-info block, which quotes it.
  platform::memvarSet("cTab", Value("t`; x"));
  // The backtick inside the name is doubled, which keeps the whole value one quoted name.
  EXPECT_EQ(SR_SQLCODEGEN(parsed("delete from :cTab"), Value::array(), My), "DELETE FROM `t``; x`");
}

TEST_F(SqlCodegen, FiltersGuardUpdateAndDelete) {
  // Two filters, to show that each gets its own parentheses and that they are joined by AND.
  filterTable({"<ALIAS>.k = 2", "<ALIAS>.j <> 'x'"});
  struct Case {
    std::string text;
    std::string sql;
  };
  // The statement's own condition is put in parentheses behind the filters. Without them "a = 1 OR
  // b = 2" would let rows with b = 2 past the filters, since AND binds tighter than OR. Table u
  // has no filters, so the sub-select and the delete on u keep a plain WHERE.
  const Case cases[] = {
      {"delete from t where a = 1 or b = 2",
       "DELETE FROM `t`\r\nWHERE \r\n  (`t`.k = 2) AND (`t`.j <> 'x') AND (`a` = 1 OR `b` = 2)"},
      {"delete from t", "DELETE FROM `t`\r\nWHERE\r\n  (`t`.k = 2) AND (`t`.j <> 'x') "},
      {"update t set a = 1 where b = 2 or c in (select d from u where e = 1 or f = 2)",
       "UPDATE \r\n  `t`\r\n SET\r\n  `a` = 1\r\nWHERE \r\n  (`t`.k = 2) AND (`t`.j <> 'x') AND (`b` = 2 OR `c` IN "
       "(SELECT\r\n    `d`\r\n  FROM\r\n    `u`   WHERE `e` = 1 OR `f` = 2))"},
      {"delete from u where a = 1", "DELETE FROM `u` WHERE `a` = 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(SR_SQLCODEGEN(parsed(c.text), Value::array(), My), c.sql) << c.text;
  // Unmapped, the block is not asked and no filter is added.
  EXPECT_EQ(SR_SQLCODEGEN(parsed("delete from t where a = 1"), Value::array(), My, true, false),
            "DELETE FROM t WHERE `a` = 1");
}

TEST_F(SqlCodegen, SolveFilters) {
  Value filters = Value::array();
  Value info = SR_TABLEATTR(Value("m001.dbf"), Value(Pg));
  // The 5 is no text and is skipped, so each of the two calls below adds one filter and the list
  // ends at 2.
  info.at(tableinfo::Filters) = Value::array({"<ALIAS>.a = <ALIAS>.b", 5});
  // Without an alias the placeholder becomes the quoted table name, where the dot of m001.dbf has
  // turned into an underscore. An alias that is given, like "x", goes in unquoted.
  EXPECT_TRUE(SR_SOLVEFILTERS(filters, info, std::nullopt, Pg));
  EXPECT_TRUE(SR_SOLVEFILTERS(filters, info, std::string("x"), Pg));
  ASSERT_EQ(filters.len(), 2u);
  EXPECT_EQ(filters.at(1), Value("\"m001_dbf\".a = \"m001_dbf\".b"));
  EXPECT_EQ(filters.at(2), Value("x.a = x.b"));

  // Filters are now expressions to be evaluated, after the alias is put in: 'q' + '.k = 1' gives
  // q.k = 1.
  SR_EVALFILTERS(true);
  info.at(tableinfo::Filters) = Value::array({"'<ALIAS>' + '.k = 1'"});
  EXPECT_TRUE(SR_SOLVEFILTERS(filters, info, std::string("q"), Pg));
  EXPECT_EQ(filters.at(3), Value("q.k = 1"));

  // Attributes that are nil or an array too short to hold filters return false and leave the list
  // at 3.
  for (const Value& bad : {Value(), Value::array({Value(1), Value::array()}), Value::array({Value("T")})})
    EXPECT_FALSE(SR_SOLVEFILTERS(filters, bad, std::nullopt, Pg));
  EXPECT_EQ(filters.len(), 3u);
}

TEST_F(SqlCodegen, ErrorsGoToTheHandlerOrAreThrown) {
  struct Case {
    std::string text;
    int genCode;
    std::string soFar;
  };
  // In order: a join side without a table alias, an alias that FROM does not have, a join followed
  // by OR, and a variable that does not exist. The first three carry the generator's own codes
  // above 20000, the last a code of the platform.
  const Case cases[] = {
      {"select a.x from t a where a.id LEFT OUTER JOIN id", 20400, "SELECT  `a`.`x`"},
      {"select a.x from t a where a.id LEFT OUTER JOIN z.id", 20400, "SELECT  `a`.`x`"},
      {"select a.x from t a, u b where a.id LEFT OUTER JOIN b.id OR c = 1", 20401, "SELECT  `a`.`x`"},
      {"delete from t where a = :noSuchVariable", 14, "DELETE FROM `t`"},
  };
  for (const Case& c : cases) {
    const Value code = parsed(c.text);
    std::vector<platform::Error> seen;
    // The handler records the error and answers nil. The call then returns text instead of
    // throwing, and exactly one error is expected per statement.
    const std::string text = SR_SQLCODEGEN(code, Value::array(), My, false, true, [&](const platform::Error& e) {
      seen.push_back(e);
      return Value();
    });
    ASSERT_EQ(seen.size(), 1u) << c.text;
    EXPECT_EQ(seen[0].genCode, c.genCode) << c.text;
    // Only the generator's own errors are held to these fields.
    if (c.genCode > 20000) {
      EXPECT_EQ(seen[0].subSystem, "SQLCodGen");
      EXPECT_EQ(seen[0].description, "");
      EXPECT_TRUE(seen[0].canRetry);
      EXPECT_FALSE(seen[0].canDefault);
    }
    // Only the beginning is compared: it must hold what was written before the error.
    EXPECT_EQ(text.substr(0, c.soFar.size()), c.soFar) << c.text;
    // The same code without a handler throws.
    EXPECT_THROW(SR_SQLCODEGEN(code, Value::array(), My), platform::Error) << c.text;
  }
}

TEST_F(SqlCodegen, ParseErrorObject) {
  platform::Error got;
  // The error number is added to 20000, so 7 gives 20007. The missing description is replaced by
  // the standard one, and the handler's answer is what the call returns.
  const Value answer = SR_SQLPARSEERROR(Value(1), Value(2), std::nullopt, 7, "OP", [&](const platform::Error& e) {
    got = e;
    return Value("answer");
  });
  EXPECT_EQ(answer, Value("answer"));
  EXPECT_EQ(got.genCode, 20007);
  EXPECT_EQ(got.description, "SQLPARSER Error");
  EXPECT_EQ(got.operation, "OP");
  EXPECT_EQ(got.severity, 2);
  ASSERT_EQ(got.args.size(), 2u);
  EXPECT_EQ(got.args[1], Value(2));
  // An empty handler counts as none, so the error is thrown.
  EXPECT_THROW(SR_SQLPARSEERROR(Value(1), Value(), std::string("d"), 0, "", {}), platform::Error);
  try {
    SR_SQLPARSEERROR(Value(1), Value(), std::string("d"), 0, "", {});
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.genCode, 20000);
    // With a nil second argument the list is empty, although the first argument is 1.
    EXPECT_TRUE(e.args.empty());
  }
}

// Any array: unknown numbers and non-numbers are skipped, a missing or
// mistyped operand ends or skips, an unmatched STOP_EXPR ends the call.
TEST_F(SqlCodegen, OddArraysNeverReadPastTheEnd) {
  // The unknown numbers and "junk" leave no trace: the text is the same as for "select a from t".
  const Value plain = Value::array({21, 0, 9999, 302, "junk", 304, 4, "a", 9, 312, 25, "t", 26, 22, 777, 310, 309});
  EXPECT_EQ(SR_SQLCODEGEN(plain, Value::array(), My), "SELECT\r\n  `a`\r\nFROM\r\n  `t`  ");
  EXPECT_EQ(SR_SQLCODEGEN(Value::array({0, 4, 5, 4}), Value::array(), My, false), "SELECT  ");
  // The unmatched 101 still writes its parenthesis and then ends the call, so "b" is not reached.
  EXPECT_EQ(SR_SQLCODEGEN(Value::array({0, 4, "a", 101, 4, "b"}), Value::array(), My, false), "SELECT  `a`)");
  // Parentheses left open are not closed at the end of the array.
  EXPECT_EQ(SR_SQLCODEGEN(Value::array({100, 100, 4, "a"}), Value::array(), My, false), "((`a`");
  EXPECT_EQ(SR_SQLCODEGEN(Value::array({6, "x", 6, 1e300, 6, -1, 13, 0.5, 12, 2, 305}), Value::array(), My, false),
            "##PARAM_003_NOT_SUPPLIED##");
  EXPECT_EQ(SR_SQLCODEGEN(Value(), Value::array(), My), "");

  // A nested call begins at a given position, counted from 1. Element 3 is the 4 that brings in
  // "a", the 101 at element 5 ends the call, and pos is left at 6, the next element to read. The
  // caller goes on from there, so pos must not stop on the 101. The indent comes back as it was.
  std::size_t pos = 3;
  int indent = 4;
  const Value nested = Value::array({0, 100, 4, "a", 101, 4, "b"});
  EXPECT_EQ(SR_SQLCODEGEN2(nested, Value::array(), My, true, pos, indent, true), "`a`)");
  EXPECT_EQ(pos, 6u);
  EXPECT_EQ(indent, 4);
}

TEST_F(SqlCodegen, DeepestParsedStatementRenders) {
  // So many levels must pass through parser and generator alike; a change that needs more stack
  // per level, or sets a lower limit, shows here.
  const int levels = 9900;
  const std::string text = "select a from t where " + std::string(levels, '(') + "a = 1" + std::string(levels, ')');
  const std::string sql = SR_SQLCODEGEN(parsed(text), Value::array(), Pg, false);
  EXPECT_EQ(sql,
            "SELECT  \"a\"FROM  \"t\"   WHERE " + std::string(levels, '(') + "\"a\" = 1" + std::string(levels, ')'));
}

// An object with nothing but a class name, enough to be written in its serial form.
struct Serialised : platform::Object {
  std::string className() const override { return "TPOINT"; }
};

TEST(SqlQuotedString, LiteralsPerSystemAndFlag) {
  struct Case {
    Value value;
    bool notNull;
    std::string my;
    std::string pg;
  };
  const platform::Date d = platform::makeDate(2024, 3, 9);
  // The flag matters for empty values: without it they are NULL, with it they are written out, a
  // blank text as a single blank. An empty date, given without the flag, is NULL, and a hash is
  // NULL even with it. Trailing blanks are cut before quoting. MySQL escapes the quote with a
  // backslash, PostgreSQL doubles it and marks the literal with E, and both double the backslash.
  const Case cases[] = {
      {0, false, "NULL", "NULL"},
      {0, true, "0", "0"},
      {false, false, "NULL", "NULL"},
      {false, true, "0", "false"},
      {true, false, "1", "true"},
      {"", false, "NULL", "NULL"},
      {"   ", true, "' '", "' '"},
      {"O'B\\  ", false, "'O\\'B\\\\'", "E'O''B\\\\'"},
      {d, false, "str_to_date( '20240309', '%Y%m%d' )", "'20240309'"},
      {platform::Date{}, false, "NULL", "NULL"},
      {Value::number(12.5, 8, 2), false, "12.50", "12.50"},
      {-3, false, "-3", "-3"},
      {Value::array({1, "x", Value()}), false, "1, 'x', NULL", "1, E'x', NULL"},
      {Value::array(), false, "NULL", "NULL"},
      {Value::hash(), true, "NULL", "NULL"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SR_SQLQUOTEDSTRING(c.value, My, c.notNull), c.my) << c.my;
    // The MariaDB id must give the same literals as the MySQL one.
    EXPECT_EQ(SR_SQLQUOTEDSTRING(c.value, Maria, c.notNull), c.my) << c.my;
    EXPECT_EQ(SR_SQLQUOTEDSTRING(c.value, Pg, c.notNull), c.pg) << c.pg;
  }
  const Value object(std::static_pointer_cast<platform::Object>(std::make_shared<Serialised>()));
  const std::string serial = serialForm(object);
  // The serial text begins with a fixed marker of ten characters and is then quoted like other
  // text.
  EXPECT_EQ(serial.substr(0, 10), "!#SERIAL#!");
  EXPECT_EQ(SR_SQLQUOTEDSTRING(object, My), "'" + serial + "'");
  EXPECT_EQ(SR_SQLQUOTEDSTRING(object, Pg), "E'" + serial + "'");
}

TEST(SqlQuotedString, DateTextsAndComparisons) {
  const platform::Date d = platform::makeDate(2024, 3, 9);
  EXPECT_EQ(SR_DTOSDOT(d), "2024-03-09");
  EXPECT_EQ(SR_DTODOT(d), "2024.03.09");
  EXPECT_EQ(SR_DTOUS(d), "03092024");

  // Goes through every number below 1200, so that the predicate and the text table cannot drift
  // apart: a number is a comparison exactly when it has a text. A new operator therefore needs
  // both, and the count of 10 raised.
  int comparisons = 0;
  for (int op = 0; op < 1200; ++op) {
    const bool compar = SR_ISCOMPAROP(Value(op));
    comparisons += compar;
    EXPECT_EQ(compar, !SR_COMPAROPTEXT(Value(op)).empty()) << op;
    EXPECT_EQ(SR_ISCOMPARNULLOP(Value(op)), op == 1004 || op == 1005) << op;
  }
  EXPECT_EQ(comparisons, 10);
  // The texts bring their own blanks on both sides, so the generator can place them directly
  // between operands.
  EXPECT_EQ(SR_COMPAROPTEXT(Value(1020)), " NOT LIKE ");
  EXPECT_EQ(SR_COMPAROPTEXT(Value(1005)), " IS NOT NULL ");
  // A text or a number with a fraction is refused, not converted or cut down to 1008.
  EXPECT_FALSE(SR_ISCOMPAROP(Value("1008")));
  EXPECT_FALSE(SR_ISCOMPAROP(Value(1008.5)));
}

}  // namespace
}  // namespace vorel::sql
