// Generated statements run on the real servers over a few fixture rows: the
// rows they return (or leave behind) are what the statement means.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/value/date.hpp"
#include "source/sql/codegen/sql_codegen.hpp"
#include "source/sql/mgmt/naming_blocks.hpp"
#include "source/sql/parser/sql_parse.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sql/system_ids.hpp"
#include "tests/support/db_settings.hpp"
#include "tests/support/naming_blocks_kept.hpp"
#include "tests/support/temp_database.hpp"

namespace vorel::sql {
namespace {

using platform::Value;
using Rows = std::vector<std::string>;

// Each test runs once per server kind, on a database that SetUp fills with tables t and u. The
// path is the same throughout: generate turns statement text into SQL, and run executes it and
// returns the rows as text.
class SqlCodegenDb : public ::testing::TestWithParam<test::DbKind> {
 protected:
  void SetUp() override {
    resetSqlSettings();
    // Comes before the statements below, which go to db_.server().
    VOREL_REQUIRE_OWN_DB(db_, GetParam());
    // The gaps are deliberate material for the cases: t has a row without qty and one without a
    // date, rows 3 and 4 of t have no partner in u, and the last row of u points at a t_id that
    // does not exist.
    for (const char* sql : {
             "CREATE TABLE t (id INT, name VARCHAR(40), qty INT, d DATE, grp VARCHAR(5))",
             "CREATE TABLE u (id INT, t_id INT, k INT, note VARCHAR(40))",
             "INSERT INTO t VALUES (1, 'alpha', 10, '2024-01-05', 'A'), (2, 'beta', 20, '2024-02-10', 'A'),"
             " (3, 'gamma', NULL, '2024-03-15', 'B'), (4, 'delta', 40, NULL, 'B')",
             "INSERT INTO u VALUES (1, 1, 1, 'x'), (2, 1, 0, 'y'), (3, 2, 1, 'z'), (4, 9, 1, 'orphan')",
         }) {
      std::string why;
      // A failure here is fatal, so googletest does not go on to the test body with half a
      // fixture.
      ASSERT_TRUE(test::adminStatement(GetParam(), db_.server(), sql, why)) << why;
    }
  }
  void TearDown() override { resetSqlSettings(); }

  // The MariaDB server gets its statements generated under the MySQL id.
  int system() const { return GetParam() == test::DbKind::PostgreSQL ? sysid::PostgreSql : sysid::MySql; }

  std::string generate(const std::string& text, const Value& params) const {
    const Value code = SR_SQLPARSE(Value(text));
    // A text that was not parsed shows as an empty array, reported here with the statement itself.
    EXPECT_GT(code.len(), 0u) << text;
    return SR_SQLCODEGEN(code, params, system());
  }

  // Runs the generated statements in one session set up as the layer sets its
  // own (Latin-1 texts; on MySQL "||" concatenates); the rows of the last.
  Rows run(const std::vector<std::string>& statements) const {
    // The session commands go into the same call ahead of the statements, since they hold only for
    // their own session. In MySQL's default mode "||" is a logical OR, so the CONCAT case would
    // return a number instead of "alphaA". The encoding lets the accented single-byte texts pass
    // as Latin-1.
    std::vector<std::string> all;
    if (GetParam() == test::DbKind::PostgreSQL) {
      all.push_back("SET CLIENT_ENCODING TO 'LATIN1'");
    } else {
      all.push_back("SET NAMES latin1");
      all.push_back("SET SESSION sql_mode = 'PIPES_AS_CONCAT'");
    }
    all.insert(all.end(), statements.begin(), statements.end());
    // A row comes back as one string, its columns joined by "|" and a NULL written as "<null>".
    Rows rows;
    std::string why;
    EXPECT_TRUE(test::adminRows(GetParam(), db_.server(), all, rows, why)) << why;
    return rows;
  }

  // The table-info block gives table t one filter: the rows of group A.
  static void filterGroupA() {
    // The code generator calls this block for each mapped table. Arguments that were not passed
    // are replaced by nil, and the name is compared in upper case because that is how it arrives
    // after mapping. Other tables keep their attributes unchanged.
    SR_SETTABLEINFOBLOCK(Value::block([](std::span<const Value> a) {
      Value info = SR_TABLEATTR(a.size() > 0 ? a[0] : Value(), a.size() > 1 ? a[1] : Value());
      if (info.at(tableinfo::TableName).asText() == "T")
        info.at(tableinfo::Filters) = Value::array({"<ALIAS>.grp = 'A'"});
      return info;
    }));
  }

  test::NamingBlocksKept blocks_;  // filterGroupA replaces the table-info block
  test::TempDatabase db_;
};

TEST_P(SqlCodegenDb, QueriesReturnTheirRows) {
  // The params are used up in the order of the question marks: in the first case 20 goes to qty
  // and 4 to id, which finds beta and delta.
  struct Case {
    std::string text;
    std::vector<Value> params;
    Rows rows;
  };
  // In the joins the upper-case AND belongs to the ON part, so rows of t without a partner stay,
  // with a NULL note. In the last case "t.id < 4" is a WHERE condition instead and removes delta
  // altogether. The DATE() case counts 3 because the fourth date is NULL and the others lie in the
  // past.
  const Case cases[] = {
      {"select name from t where qty = ? or id = ?? order by id", {20, 4}, {"beta", "delta"}},
      {"select name from t where qty = ? order by id", {0}, {}},  // 0 after "?" is NULL: no row equals it
      {"select DISTINCT grp from t order by grp", {}, {"A", "B"}},
      {"select LIMIT 2 id from t order by id desc", {}, {"4", "3"}},
      {"select grp, COUNT(*), SUM(qty) from t group by grp order by grp", {}, {"A|2|30", "B|2|40"}},
      {"select id from t where id = 1 union all select id from u where note = 'orphan' order by id", {}, {"1", "4"}},
      {"select x.name from (select LIMIT 5 name, id from t where id < 3) x order by x.name", {}, {"alpha", "beta"}},
      {"select name from t where id in (select t_id from u where k = 1) order by id", {}, {"alpha", "beta"}},
      {"select name from t where id not in (1, 2) order by id", {}, {"gamma", "delta"}},
      {"select name from t where name like '%a' and name not like 'b%' order by id", {}, {"alpha", "gamma", "delta"}},
      {"select name CONCAT grp from t where id = 1", {}, {"alphaA"}},
      {"select ABS(id - 10), ISNULL(qty, 0), POWER(id, 2), SUBSTR(name, 2, 3), SUBSTR(name, 4), TRIM(grp) from t "
       "where id = 3",
       {},
       {"7|0|9|amm|ma|B"}},
      {"select MAX(qty), MIN(qty), COUNT(qty) from t", {}, {"40|10|3"}},
      {"select name from t where d >= [20240201] and d < ? order by id",
       {Value(platform::makeDate(2024, 3, 1))},
       {"beta"}},
      {"select COUNT(*) from t where DATE() >= d", {}, {"3"}},
      {"select id from t where qty is null or d is null order by id", {}, {"3", "4"}},
      // Outer joins with an AND folded into the ON part (a 0 literal included).
      {"select a.name, b.note from t a, u b where a.id LEFT OUTER JOIN b.t_id AND b.k = 0 order by a.id",
       {},
       {"alpha|y", "beta|<null>", "gamma|<null>", "delta|<null>"}},
      {"select a.name, b.note from t a, u b where a.id RIGHT OUTER JOIN b.t_id AND b.k = 1 order by b.id",
       {},
       {"alpha|x", "<null>|y", "beta|z", "<null>|orphan"}},
      // Unaliased tables are found by name whatever the letter case.
      {"select t.name, u.note from t, u where t.id LEFT OUTER JOIN u.t_id AND u.k = 1 and t.id < 4 order by t.id",
       {},
       {"alpha|x", "beta|z", "gamma|<null>"}},
  };
  for (const Case& c : cases) {
    Value params = Value::array();
    for (const Value& p : c.params) params.push(p);
    const std::string sql = generate(c.text, params);
    // The generated SQL is printed with a mismatch, as the case shows only the source text.
    EXPECT_EQ(run({sql}), c.rows) << c.text << "\n" << sql;
  }
}

TEST_P(SqlCodegenDb, InsertedTextsReadBackEqual) {
  // Quotes, backslashes, a comment sign and bytes above ASCII: a literal escaped wrongly would end
  // early or come back altered.
  const std::string hostile[] = {"O'Brien", "back\\slash", "ends in \\", "\\'; --", "Jo\xe3o \xe7\xe1 \xfa"};
  std::vector<std::string> statements;
  // Ids start at 10, clear of the fixture's 1 to 4, so the closing SELECT returns just these
  // texts, in the order of the list.
  int id = 10;
  for (const std::string& text : hostile)
    statements.push_back(
        generate("insert into u (id, t_id, k, note) values (?, 0, 0, ?)", Value::array({Value(id++), Value(text)})));
  statements.push_back("SELECT note FROM u WHERE id >= 10 ORDER BY id");
  EXPECT_EQ(run(statements), Rows(std::begin(hostile), std::end(hostile)));
}

TEST_P(SqlCodegenDb, UpdateAndDeleteStayInsideTheFilter) {
  filterGroupA();
  // Without parentheses around the condition the ORs would reach rows of group B.
  const std::string update = generate("update t set qty = 0 where id = 1 or id = 3", Value::array());
  // The filter and the condition must both hold: row 1 is in group A and changes, while row 3
  // meets the condition but is in group B and keeps its NULL.
  EXPECT_EQ(run({update, "SELECT id, qty FROM t ORDER BY id"}), (Rows{"1|0", "2|20", "3|<null>", "4|40"})) << update;
  // Works on what the update left, as the calls share one database. Row 2 goes, and row 4 is held
  // back by the filter.
  const std::string del = generate("delete from t where id = 2 or id = 4", Value::array());
  EXPECT_EQ(run({del, "SELECT id FROM t ORDER BY id"}), (Rows{"1", "3", "4"})) << del;
  // Without a condition the filter alone becomes the WHERE part, so the rows of group B survive.
  const std::string all = generate("delete from t", Value::array());
  EXPECT_EQ(run({all, "SELECT id FROM t ORDER BY id"}), (Rows{"3", "4"})) << all;
}

INSTANTIATE_TEST_SUITE_P(Servers, SqlCodegenDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         test::paramName);

}  // namespace
}  // namespace vorel::sql
