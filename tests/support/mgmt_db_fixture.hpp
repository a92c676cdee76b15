/*
 * Gives parameterized GoogleTest cases a database on PostgreSQL or MySQL and the means to look
 * into it. SetUp resets the registry and the SQL settings and takes a database; a test then calls
 * connectBare() or connect(), and passes the returned connection to the helpers that count rows or
 * list tables, columns and indexes. Those helpers all read through rows(), so its conversion of
 * cells to text shapes their results. TearDown resets the shared state again before the database
 * is dropped.
 */
#pragma once
// A fresh, empty database per test on either server, and a connection of the
// layer to it that has gone through the catalogue set-up.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/value/text.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/mgmt/session_env.hpp"
#include "source/sql/registry.hpp"
#include "source/sql/sql_settings.hpp"
#include "tests/support/db_settings.hpp"
#include "tests/support/print_value.hpp"
#include "tests/support/temp_database.hpp"
#include "tests/support/temp_folder.hpp"

namespace vorel::sql::testing {

using platform::Value;

using test::paramName;

class MgmtDb : public ::testing::TestWithParam<test::DbKind> {
 protected:
  void SetUp() override {
    // Registry and settings outlive a single test, so they are reset on the way in as well as on
    // the way out.
    resetRegistry();
    resetSqlSettings();
    // db_ must hold its database before the two copies below are taken.
    VOREL_REQUIRE_OWN_DB(db_, GetParam());
    server_ = db_.server();
    dbName_ = db_.name();
  }
  // GoogleTest runs this even after a skipped or failed SetUp; db_.drop() returns at once when no
  // database was made.
  void TearDown() override {
    resetRegistry();
    resetSqlSettings();
    db_.drop();
  }

  bool pg() const { return GetParam() == test::DbKind::PostgreSQL; }
  int systemId() const { return pg() ? 13 : 12; }

  std::string connectText() const {
    return "HST=" + server_.host + ";PRT=" + std::to_string(server_.port) + ";DTB=" + dbName_ + ";UID=" + server_.user +
           ";PWD=" + server_.password;
  }

  // A registered connection without any set-up.
  SR_CONNECTION& connectBare() {
    AddConnectionArgs a;
    // This numbering differs from systemId(): PostgreSQL is 4 here and 13 there, MySQL 3 and 12.
    a.nType = pg() ? 4 : 3;
    a.cConnect = connectText();
    // Set-up is left to connect(), which runs it itself and can so hand back its result.
    a.lNoSetEnv = true;
    const int n = SR_ADDCONNECTION(a);
    EXPECT_GT(n, 0);
    // EXPECT_GT only records the failure and goes on; the throw ends the test, since there is no
    // connection to return a reference to.
    if (n <= 0) throw std::runtime_error("no connection");
    SR_SETACTIVECONNECTION(Value(n));
    return *SR_GETCONNECTION(Value(n));
  }

  // A registered connection after the full set-up; its result in `version`.
  SR_CONNECTION& connect(std::string* version = nullptr) {
    SR_CONNECTION& c = connectBare();
    std::string v = mgmt::SR_SETENVSQLAREA(c);
    if (version) *version = v;
    return c;
  }

  // Rows of a query sent raising, cells as trimmed texts.
  std::vector<std::vector<std::string>> rows(SR_CONNECTION& c, const std::string& sql) {
    Value out = Value::array();
    c.Exec(sql, true, true, &out);
    // Ends the transaction the query may have opened, which could otherwise keep locks in the way
    // of later table changes. It also commits work the caller has pending on this connection.
    c.Commit();
    std::vector<std::vector<std::string>> result;
    for (const Value& row : *out.asArray()) {
      std::vector<std::string> cells;
      // Nil becomes "NULL", and kinds other than text and number, such as dates, become "?".
      for (const Value& v : *row.asArray())
        cells.push_back(v.isText()     ? platform::alltrim(v.asText())
                        : v.isNumber() ? std::to_string(v.asInt())
                                       : std::string(v.isNil() ? "NULL" : "?"));
      result.push_back(std::move(cells));
    }
    return result;
  }

  // `where` is bare SQL without the keyword: "a = 1" on table t sends "SELECT COUNT(*) FROM t
  // WHERE a = 1".
  std::size_t count(SR_CONNECTION& c, const std::string& table, const std::string& where = "") {
    auto r = rows(c, "SELECT COUNT(*) FROM " + table + (where.empty() ? "" : " WHERE " + where));
    return r.empty() ? 0 : static_cast<std::size_t>(std::stoll(r[0][0]));
  }

  // The tables of the database, upper-cased.
  std::set<std::string> tables(SR_CONNECTION& c) {
    std::set<std::string> out;
    const std::string sql = pg() ? "SELECT table_name FROM information_schema.tables WHERE table_schema = 'public'"
                                 : "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()";
    for (auto& r : rows(c, sql)) out.insert(platform::upper(r[0]));
    return out;
  }

  // "NAME type" per column in column order, lower-case types as the server's
  // catalogue spells them.
  std::vector<std::string> columns(SR_CONNECTION& c, const std::string& table) {
    // PostgreSQL keeps length and precision apart from the type, so they are joined here:
    // precision 10 and scale 2 give "numeric(10,2)". MySQL's COLUMN_TYPE already contains them.
    // The table name is lower-cased for PostgreSQL because it folds unquoted names that way.
    const std::string sql =
        pg() ? "SELECT upper(column_name), CASE WHEN data_type IN ('character', 'character varying') THEN data_type || "
               "'(' || character_maximum_length || ')' WHEN data_type = 'numeric' THEN 'numeric(' || "
               "numeric_precision || ',' || numeric_scale || ')' ELSE data_type END, is_nullable FROM "
               "information_schema.columns WHERE table_schema = 'public' AND table_name = " +
                   SR_SUBQUOTED("C", Value(platform::lower(table)), 13) + " ORDER BY ordinal_position"
             : "SELECT UPPER(COLUMN_NAME), COLUMN_TYPE, IS_NULLABLE FROM information_schema.COLUMNS WHERE "
               "TABLE_SCHEMA = DATABASE() AND UPPER(TABLE_NAME) = " +
                   SR_SUBQUOTED("C", Value(platform::upper(table)), 12) + " ORDER BY ORDINAL_POSITION";
    std::vector<std::string> out;
    for (auto& r : rows(c, sql)) out.push_back(r[0] + " " + r[1] + (r[2] == "NO" ? " not null" : ""));
    return out;
  }

  std::set<std::string> indexes(SR_CONNECTION& c, const std::string& table) {
    // MySQL's STATISTICS has a row per indexed column, hence the DISTINCT; pg_indexes has one per
    // index.
    const std::string sql =
        pg() ? "SELECT upper(indexname) FROM pg_indexes WHERE schemaname = 'public' AND tablename = '" +
                   platform::lower(table) + "'"
             : "SELECT DISTINCT UPPER(INDEX_NAME) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() "
               "AND UPPER(TABLE_NAME) = '" +
                   platform::upper(table) + "'";
    std::set<std::string> out;
    for (auto& r : rows(c, sql)) out.insert(r[0]);
    return out;
  }

  // Declared first and so destroyed last: the folder goes only after the other members are gone.
  test::TempCwd cwd_;
  test::TempDatabase db_;
  test::DbServer server_;  // its `database` is db_'s
  std::string dbName_;
};

}  // namespace vorel::sql::testing
