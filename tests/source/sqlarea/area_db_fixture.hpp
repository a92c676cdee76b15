#pragma once
// A fresh database per test on either server, a connection of the layer to
// it, tables made with plain SQL in the driver's layout, areas opened on
// them, and the statements the connection traced.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/table/work_areas.hpp"
#include "source/sql/mgmt/naming_blocks.hpp"
#include "source/sqlarea/core/module_settings.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"
#include "source/sqlarea/driver/sqlarea_driver.hpp"
#include "tests/support/mgmt_db_fixture.hpp"
#include "tests/support/temp_folder.hpp"

namespace vorel::sqlarea::dbtest {

// A structure row {name, type, length, decimals} as dbCreate takes it.
inline Value field(const std::string& name, const std::string& type, int len, int dec) {
  return Value::array({Value(name), Value(type), Value(len), Value(dec)});
}
// The same asking for a column that may hold NULL (a number column is NOT
// NULL unless asked).
inline Value nullableField(const std::string& name, const std::string& type, int len, int dec) {
  Value row = field(name, type, len, dec);
  row.push(Value(true));
  return row;
}

// The SQL object behind the current area.
inline SR_WORKAREA& currentObject() {
  auto* record = dynamic_cast<SqlWorkAreaRecord*>(platform::currentArea());
  if (!record || !record->object()) throw std::runtime_error("no SQL area");
  return *record->object();
}

class AreaDb : public sql::testing::MgmtDb {
 protected:
  void SetUp() override {
    MgmtDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    resetAreaSettings();
    sql::resetNamingBlocks();
    SR_WORKAREA::aExclusive.clear();
    conn_ = withCatalogue() ? &connect() : &connectBare();
    traceStatements(*conn_);
  }
  void TearDown() override {
    SR_WORKAREA::aExclusive.clear();
    resetAreaSettings();
    MgmtDb::TearDown();
  }

  // Tests that take named locks or register indexes need the catalogue tables.
  virtual bool withCatalogue() const { return false; }

  static void traceStatements(sql::SR_CONNECTION& c) {
    for (sql::SR_CONNECTION* s : {&c, c.oSqlTransact.get()})
      if (s) s->opts.lLowLevSqlDbg = true;
  }

  // A table in the driver's layout: record number and deleted flag last, the
  // name in lower case as the driver quotes it.
  void makeTable(const std::string& name, bool withRecno = true) {
    const std::string num = pg() ? "NUMERIC(15,0)" : "DECIMAL(15,0)";
    exec("CREATE TABLE " + name + " (NAME CHAR(10), QTY NUMERIC(8,2), BORN DATE" +
         (withRecno ? ", SR_RECNO " + num + " NOT NULL" : std::string()) + ", SR_DELETED CHAR(1))");
  }
  void exec(const std::string& sql) {
    conn_->Exec(sql, true);
    conn_->Commit();
  }

  std::shared_ptr<SR_WORKAREA> open(const std::string& name, bool shared = true, int area = 1, int connection = 0) {
    auto a = std::make_shared<SR_WORKAREA>();
    a->sqlOpenArea(name, area, shared, false, "T", Value(connection));
    return a;
  }

  // The statements sent so far, one text per trace line.
  std::string trace() const { return vorel::test::readBytes("sqltrace.log"); }
  static std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  sql::SR_CONNECTION* conn_ = nullptr;
};

}  // namespace vorel::sqlarea::dbtest
