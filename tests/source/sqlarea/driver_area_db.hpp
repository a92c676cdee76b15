#pragma once
// A table of five rows in the driver's layout, opened through the table
// engine with the driver "SQLAREA" on one of two sessions of the database,
// and the statements each session sent, in order, without comments.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/error/error.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/table/work_areas.hpp"
#include "source/sqlarea/driver/sqlarea_driver.hpp"
#include "tests/source/sqlarea/area_db_fixture.hpp"

namespace vorel::sqlarea::dbtest {

class DriverAreaDb : public AreaDb {
 protected:
  void SetUp() override {
    AreaDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    noComments(*conn_);
    makeTable("stock");
    // As a created table has it: a row lock of InnoDB then takes that row
    // only, not every row its scan passed.
    exec("CREATE UNIQUE INDEX stock_sr ON stock (SR_RECNO)");
    for (int n = 1; n <= 5; ++n)
      exec("INSERT INTO stock (NAME, QTY, SR_RECNO, SR_DELETED) VALUES ('R" + std::to_string(n) + "', " +
           std::to_string(n) + ", " + std::to_string(n) + ", ' ')");
  }
  void TearDown() override {
    platform::dbCloseAll();
    AreaDb::TearDown();
  }

  static void noComments(sql::SR_CONNECTION& c) {
    for (sql::SR_CONNECTION* s : {&c, c.oSqlTransact.get()})
      if (s) s->opts.lComments = false;
  }

  // A second session of the database, traced the same way; the first one
  // stays the active connection.
  sql::SR_CONNECTION& otherSession() {
    sql::SR_CONNECTION& other = connectBare();
    traceStatements(other);
    noComments(other);
    sql::SR_SETACTIVECONNECTION(Value(conn_->nID));
    return other;
  }

  // Opens the table in a new area of the engine and makes it current.
  void use(const std::string& alias, bool shared = true, int connection = 0, bool readOnly = false) {
    ASSERT_TRUE(platform::dbUseArea(true, "SQLAREA", "stock", alias, shared, readOnly, "",
                                    connection ? connection : conn_->nID));
  }
  static SR_WORKAREA& object() { return *static_cast<SqlWorkAreaRecord*>(platform::currentArea())->object(); }

  // Every session writes one trace file: a mark, and the statements after it
  // (the savepoint statements apart, see savepoints()).
  std::size_t mark() const { return trace().size(); }
  std::vector<std::string> sentSince(std::size_t from, bool withSavepoints = false) const {
    std::vector<std::string> out;
    const std::string text = trace().substr(from);
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find("\t\r\n", at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      if (withSavepoints || line.find("SAVEPOINT SR_UNRAISED") == std::string::npos) out.push_back(line);
      at = end + 3;
    }
    return out;
  }
  std::vector<std::string> savepointsSince(std::size_t from) const {
    std::vector<std::string> out;
    for (const std::string& line : sentSince(from, true))
      if (line.find("SAVEPOINT SR_UNRAISED") != std::string::npos) out.push_back(line);
    return out;
  }

  // A name quoted as the driver quotes it.
  std::string q(const std::string& name) const { return pg() ? '"' + name + '"' : '`' + name + '`'; }

  // What a guarded statement adds on PostgreSQL (nothing elsewhere).
  std::vector<std::string> guard(bool failed) const {
    if (!pg()) return {};
    return {"SAVEPOINT SR_UNRAISED", failed ? "ROLLBACK TO SAVEPOINT SR_UNRAISED" : "RELEASE SAVEPOINT SR_UNRAISED"};
  }

  // The record numbers an order walk visits, from the top or from the bottom.
  static std::vector<long long> walk(bool forward = true) {
    std::vector<long long> out;
    if (forward)
      for (platform::dbGoTop(); !platform::Eof(); platform::dbSkip(1)) out.push_back(platform::RecNo());
    else
      for (platform::dbGoBottom(); !platform::Bof(); platform::dbSkip(-1)) out.push_back(platform::RecNo());
    return out;
  }
  // The error text a statement raises, empty when it raises none.
  template <class F>
  static std::string raised(F f) {
    try {
      f();
    } catch (const platform::Error& e) {
      return e.description;
    }
    return {};
  }
  // The columns of a server index (lower case), in index order.
  std::vector<std::string> indexColumns(const std::string& index) {
    std::vector<std::string> out;
    const std::string sql =
        pg() ? "SELECT a.attname FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid JOIN pg_attribute a ON "
               "a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey) WHERE c.relname = '" +
                   index + "' ORDER BY array_position(i.indkey, a.attnum)"
             : "SELECT COLUMN_NAME FROM information_schema.statistics WHERE table_schema = DATABASE() AND "
               "INDEX_NAME = '" +
                   index + "' ORDER BY SEQ_IN_INDEX";
    for (auto& r : rows(*conn_, sql)) out.push_back(platform::lower(r[0]));
    return out;
  }

  // The record numbers in the table, read by the first session, which then
  // commits (its row locks go with it).
  std::vector<std::string> recnos(const std::string& where = "") {
    std::vector<std::string> out;
    for (auto& r :
         rows(*conn_, "SELECT SR_RECNO FROM stock" + (where.empty() ? "" : " WHERE " + where) + " ORDER BY SR_RECNO"))
      out.push_back(r[0]);
    return out;
  }
};

}  // namespace vorel::sqlarea::dbtest
