// The literals and quoted names of the layer, stored and read back by the
// real servers.
#include <gtest/gtest.h>

#include <string>

#include "source/sql/connection.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/mysql/mys_session.hpp"
#include "source/sql/pgsql/pgs_session.hpp"
#include "tests/support/db_settings.hpp"
#include "tests/support/print_value.hpp"
#include "tests/support/temp_database.hpp"
#include "tests/support/temp_folder.hpp"

namespace vorel::sql {
namespace {

using platform::Value;

// Texts that break naive quoting: quotes, backslashes at the end and before a
// quote, Latin-1 bytes, line breaks and an attempt to end the literal.
const std::string kTexts[] = {
    "it's",
    "back\\slash",
    "ends in \\",
    "\\'; DROP TABLE x; --",
    "\"double\" and 'single'",
    "Jo\xe3o \xe7\xe1 \xfa",
    "two\r\nlines",
};

// The fixture keeps its folder object as a member, so it exists before a test body starts and
// lasts until the body has ended, sessions included.
class LiteralsDbTest : public ::testing::Test {
 protected:
  test::TempCwd cwd_;
};

TEST_F(LiteralsDbTest, MariaDbReadsBackEveryText) {
  // Brings `my`, the connection settings used below, into scope.
  VOREL_REQUIRE_OWN_MY(my);
  MysSessionPtr s = MYSCONNECT(my.host, my.user, my.password, my.database, Value(my.port), Value(), Value(5), Value());
  ASSERT_TRUE(s);
  ASSERT_EQ(MYSSTATUS(s.get()), 0) << MYSERRMSG(*s);
  // An ASSERT inside the lambda returns from the lambda alone: a failed statement marks the test
  // as failed, but the body goes on with its next step.
  auto run = [&](const std::string& sql) {
    MysCursor r = MYSEXEC(*s, sql);
    ASSERT_EQ(MYSRESULTSTATUS(*s), 0) << sql << ": " << MYSERRMSG(*s);
    MYSCLEAR(r);
  };
  // A server configured against backslash escapes is put right by the session statements.
  run("SET SESSION sql_mode = 'NO_BACKSLASH_ESCAPES'");
  // These must run before the first INSERT. Under NO_BACKSLASH_ESCAPES the server would read
  // 'it\'s' as a text that ends at the quote after the backslash.
  for (const std::string& st : mySqlEscapingStatements()) run(st);

  // The table name holds a backtick on purpose: quoting has to double it, as in `na``me` for the
  // column, or the name would end early and the CREATE would fail.
  const std::string table = SR_DBQUALIFY(test::uniqueDbName("lit") + "`x", sysid::MySql);
  run("CREATE TABLE " + table + " (id INT, " + SR_DBQUALIFY("Na`me", sysid::MySql) + " TEXT)");
  for (std::size_t i = 0; i < std::size(kTexts); ++i)
    run("INSERT INTO " + table + " VALUES (" + std::to_string(i) + ", " +
        SR_SUBQUOTED("C", Value(kTexts[i]), sysid::MySql) + ")");
  // Ordering by id returns the rows in the order of kTexts, which the loop below relies on to pair
  // row and text.
  MysCursor r = MYSEXEC(*s, "SELECT " + SR_DBQUALIFY("Na`me", sysid::MySql) + " FROM " + table + " ORDER BY id");
  ASSERT_EQ(MYSRESULTSTATUS(*s), 0) << MYSERRMSG(*s);
  ColumnDescriptions cols = MYSQUERYATTR(r);
  ASSERT_EQ(cols.size(), 1u);
  // The position is set by hand before the description is used to read rows; the PostgreSQL test
  // passes its descriptions on as PGSQUERYATTR returned them.
  cols[0].position = 1;
  for (const std::string& text : kTexts) {
    ASSERT_EQ(MYSFETCH(r), 0);
    platform::ArrayData line;
    // Fills `line` with the fetched row, one item per described column, so the single TEXT column
    // is item 0.
    MYSLINEPROCESSED(r, 4096, cols, false, sysid::MySql, true, line);
    EXPECT_EQ(line.at(0), Value(text));
  }
  MYSCLEAR(r);
  run("DROP TABLE " + table);
}

TEST_F(LiteralsDbTest, PostgresReadsBackEveryText) {
  VOREL_REQUIRE_OWN_PG(pg);
  PgsSessionPtr s = PGSCONNECT({{"host", pg.host},
                                {"user", pg.user},
                                {"password", pg.password},
                                {"dbname", pg.database},
                                {"port", std::to_string(pg.port)},
                                {"connect_timeout", "5"}});
  ASSERT_EQ(PGSSTATUS(s.get()), 0) << PGSERRMSG(*s);
  auto run = [&](const std::string& sql) {
    PgsCursor r = PGSEXEC(*s, sql);
    ASSERT_EQ(PGSRESULTSTATUS(r), 0) << sql << ": " << PGSERRMSG(*s);
    PGSCLEAR(r);
  };
  // The texts hold single Latin-1 bytes such as \xe3. With a UTF-8 client encoding the server
  // would refuse them as invalid sequences.
  run("SET CLIENT_ENCODING to 'LATIN1'");
  // With this on, a backslash in a plain '...' literal is an ordinary character and escapes work
  // only in E'...', the form the layer writes for texts with a backslash.
  run("SET standard_conforming_strings = on");
  // The same trap as for MariaDB with this server's own quote character: the double quote inside
  // the name must be doubled.
  const std::string table = SR_DBQUALIFY(test::uniqueDbName("lit") + "\"x", sysid::PostgreSql);
  run("CREATE TABLE " + table + " (id INT, " + SR_DBQUALIFY("Na\"me", sysid::PostgreSql) + " TEXT)");
  for (std::size_t i = 0; i < std::size(kTexts); ++i)
    run("INSERT INTO " + table + " VALUES (" + std::to_string(i) + ", " +
        SR_SUBQUOTED("C", Value(kTexts[i]), sysid::PostgreSql) + ")");
  PgsCursor r = PGSEXEC(*s, "SELECT " + SR_DBQUALIFY("Na\"me", sysid::PostgreSql) + " FROM " + table + " ORDER BY id");
  ASSERT_EQ(PGSRESULTSTATUS(r), 0) << PGSERRMSG(*s);
  ColumnDescriptions cols = PGSQUERYATTR(r);
  ASSERT_EQ(cols.size(), 1u);
  for (const std::string& text : kTexts) {
    ASSERT_EQ(PGSFETCH(r), 0);
    platform::ArrayData line;
    PGSLINEPROCESSED(r, 4096, cols, false, sysid::PostgreSql, true, line);
    // The comparison covers the whole text, so a lost trailing backslash or a changed line break
    // fails here.
    EXPECT_EQ(line.at(0), Value(text));
  }
  PGSCLEAR(r);
  run("DROP TABLE " + table);
}

}  // namespace
}  // namespace vorel::sql
