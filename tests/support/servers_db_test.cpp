// Proves that both throwaway servers are up and set up as the db tests expect:
// the test user logs in with its password (and not without it) to the
// database of the settings and may create and drop databases.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <mysql.h>

#include <memory>
#include <string>

#include "tests/support/db_settings.hpp"
#include "tests/support/server_login.hpp"
#include "tests/support/temp_database.hpp"

using vorel::test::DbServer;

namespace {

using vorel::test::MyConn;
using vorel::test::PgConn;

struct PgClear {
  void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, PgClear>;

DbServer withPassword(const DbServer& s, const std::string& password) {
  DbServer other = s;
  other.password = password;
  return other;
}

PgConn pgConnect(const DbServer& s, const std::string& password) {
  return vorel::test::pgConnect(withPassword(s, password));
}

// Runs sql; returns the first field of the first row, or the error text.
std::string pgQuery(PGconn* c, const char* sql) {
  PgResult r(PQexec(c, sql));
  auto status = PQresultStatus(r.get());
  if (status == PGRES_TUPLES_OK) return PQntuples(r.get()) ? PQgetvalue(r.get(), 0, 0) : "";
  if (status == PGRES_COMMAND_OK) return "ok";
  return std::string("error: ") + PQerrorMessage(c);
}

// Returns the connection, or nothing with the client's error text in `why`.
MyConn myConnect(const DbServer& s, const std::string& password, std::string& why) {
  return vorel::test::myConnect(withPassword(s, password), why);
}

std::string myQuery(MYSQL* m, const std::string& sql) {
  if (mysql_query(m, sql.c_str()) != 0) return std::string("error: ") + mysql_error(m);
  MYSQL_RES* res = mysql_store_result(m);
  if (!res) return mysql_field_count(m) == 0 ? "ok" : std::string("error: ") + mysql_error(m);
  std::string value;
  if (MYSQL_ROW row = mysql_fetch_row(res); row && row[0]) value = row[0];
  mysql_free_result(res);
  return value;
}

}  // namespace

TEST(PgSmoke, SelectOne) {
  VOREL_REQUIRE_PG(server);
  PgConn c = pgConnect(server, server.password);
  ASSERT_EQ(PQstatus(c.get()), CONNECTION_OK) << PQerrorMessage(c.get());
  EXPECT_EQ(pgQuery(c.get(), "SELECT 1"), "1");
}

TEST(PgSmoke, WrongPasswordIsRefused) {
  VOREL_REQUIRE_PG(server);
  PgConn c = pgConnect(server, server.password + "x");
  EXPECT_EQ(PQstatus(c.get()), CONNECTION_BAD);
  EXPECT_NE(std::string(PQerrorMessage(c.get())).find("password authentication failed"), std::string::npos)
      << PQerrorMessage(c.get());
}

// The rights every test that connects relies on: each works in a database of
// its own (see temp_database.hpp).
TEST(PgSmoke, TestUserCreatesAndDropsDatabases) {
  std::string name;
  {
    VOREL_REQUIRE_OWN_PG(own);
    name = own.database;
    PgConn d = pgConnect(own, own.password);
    ASSERT_EQ(PQstatus(d.get()), CONNECTION_OK) << PQerrorMessage(d.get());
    EXPECT_EQ(pgQuery(d.get(), "SELECT current_database()"), name);
  }
  VOREL_REQUIRE_PG(server);
  PgConn c = pgConnect(server, server.password);
  ASSERT_EQ(PQstatus(c.get()), CONNECTION_OK) << PQerrorMessage(c.get());
  EXPECT_EQ(pgQuery(c.get(), ("SELECT count(*) FROM pg_database WHERE datname = '" + name + "'").c_str()), "0");
}

TEST(MySmoke, SelectOne) {
  VOREL_REQUIRE_MY(server);
  std::string why;
  MyConn m = myConnect(server, server.password, why);
  ASSERT_TRUE(m) << why;
  EXPECT_EQ(myQuery(m.get(), "SELECT 1"), "1");
}

TEST(MySmoke, WrongPasswordIsRefused) {
  VOREL_REQUIRE_MY(server);
  std::string why;
  MyConn m = myConnect(server, server.password + "x", why);
  EXPECT_FALSE(m);
  EXPECT_NE(why.find("Access denied"), std::string::npos) << why;
}

TEST(MySmoke, TestUserCreatesAndDropsDatabases) {
  std::string name;
  std::string why;
  {
    VOREL_REQUIRE_OWN_MY(own);
    name = own.database;
    MyConn m = myConnect(own, own.password, why);
    ASSERT_TRUE(m) << why;
    EXPECT_EQ(myQuery(m.get(), "SELECT DATABASE()"), name);
  }
  VOREL_REQUIRE_MY(server);
  MyConn m = myConnect(server, server.password, why);
  ASSERT_TRUE(m) << why;
  EXPECT_EQ(myQuery(m.get(), "SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '" + name + "'"),
            "0");
}
