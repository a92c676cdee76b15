#pragma once
// A work area on a real table of each server, with the moves the driver makes
// around the object (go-top through a known top record, the base skip of
// skipRaw + skipFilter per row, the deleted-record filter), and every
// statement the connection sent.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/settings/settings.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/mysql/sr_mysql.hpp"
#include "source/sql/pgsql/sr_pgs.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sqlarea/core/cache_walk.hpp"
#include "source/sqlarea/core/module_settings.hpp"
#include "tests/source/sqlarea/manual_open.hpp"
#include "tests/support/db_settings.hpp"
#include "tests/support/print_value.hpp"
#include "tests/support/temp_folder.hpp"

namespace vorel::sqlarea::test {

using vorel::test::DbKind;

// Records each statement as it goes to the server.
template <class Base>
class Recording : public Base {
 public:
  std::vector<std::string> sent;
  int ExecuteRaw(const std::string& command, std::unique_ptr<sql::ResultCursor>& result) override {
    sent.push_back(command);
    return Base::ExecuteRaw(command, result);
  }
};

// One row of the test table: sr_recno, codigo (empty = NULL), deleted mark.
struct TestRow {
  RecNo recno = 0;
  std::string codigo;
  bool deleted = false;
};

using vorel::test::paramName;

class AreaOnServer : public ::testing::TestWithParam<DbKind> {
 protected:
  void SetUp() override {
    VOREL_REQUIRE_DB(server_, GetParam());
    const std::string connect = "HST=" + server_.host + ";PRT=" + std::to_string(server_.port) +
                                ";DTB=" + server_.database + ";UID=" + server_.user + ";PWD=" + server_.password;
    sql::ConnectArgs args;
    args.cConnect = connect;
    args.nTimeout = 5;
    if (GetParam() == DbKind::PostgreSQL) {
      auto c = std::make_shared<Recording<sql::SR_PGS>>();
      c->Connect(args);
      sent_ = &c->sent;
      conn_ = c;
    } else {
      auto c = std::make_shared<Recording<sql::SR_MYSQL>>();
      c->Connect(args);
      sent_ = &c->sent;
      conn_ = c;
    }
    ASSERT_NE(conn_->nSystemID, 0) << "no connection";
    table_ = vorel::test::uniqueDbName("ring");
  }

  void TearDown() override {
    wa_.reset();
    if (conn_ && conn_->nSystemID != 0) {
      conn_->Exec("DROP TABLE IF EXISTS " + table_, false);
      conn_->Commit();
      conn_->End();
    }
    platform::resetSettings();
    sql::resetSqlSettings();
    resetAreaSettings();
  }

  bool pg() const { return GetParam() == DbKind::PostgreSQL; }
  int sys() const { return conn_->nSystemID; }
  sql::SR_CONNECTION& conn() { return *conn_; }
  std::vector<std::string>& sent() { return *sent_; }
  std::string q(const std::string& name) const { return sql::SR_DBQUALIFY(name, conn_->nSystemID); }

  // Creates and fills the table; rows_ keeps what was written.
  void createTable(std::vector<TestRow> rows) {
    conn().Exec("CREATE TABLE " + table_ +
                    " (codigo char(10) NULL, nome char(30) NULL, valor numeric(12,2) NULL,"
                    " sr_deleted char(1) NOT NULL DEFAULT ' ', sr_recno numeric(15,0) NOT NULL UNIQUE)",
                true);
    for (std::size_t at = 0; at < rows.size(); at += 500) {
      std::string insert = "INSERT INTO " + table_ + " (codigo, nome, valor, sr_deleted, sr_recno) VALUES ";
      for (std::size_t i = at; i < std::min(rows.size(), at + 500); ++i) {
        const TestRow& r = rows[i];
        insert += (i == at ? "" : ",");
        insert += "(" + (r.codigo.empty() ? std::string("NULL") : "'" + r.codigo + "'") + ", 'name " +
                  std::to_string(r.recno) + "', " + std::to_string(r.recno % 97) + ".5, '" + (r.deleted ? "T" : " ") +
                  "', " + std::to_string(r.recno) + ")";
      }
      conn().Exec(insert, true);
    }
    conn().Commit();
    rows_ = std::move(rows);
  }

  // Rows 1..n, every recno present.
  static std::vector<TestRow> plainRows(int n) {
    std::vector<TestRow> rows;
    for (int i = 1; i <= n; ++i) rows.push_back({i, "K" + std::to_string(1000 + i), false});
    return rows;
  }

  // The state a table open leaves: on the phantom record, nothing read.
  SR_WORKAREA& openArea() {
    wa_ = std::make_unique<SR_WORKAREA>();
    RecNo last = 0;
    for (const TestRow& r : rows_) last = std::max(last, r.recno);
    EXPECT_TRUE(openPlainTable(*wa_, conn(), table_, last));
    sent().clear();
    return *wa_;
  }

  int column(const std::string& name) const { return wa_->shape.namePosition(name); }

  // Makes an order over the given columns and the record number current.
  void useOrder(const std::vector<std::string>& names) {
    SR_WORKAREA& wa = *wa_;
    OrderEntry e;
    e.ascendingOrderBy = e.descendingOrderBy = " ORDER BY ";
    std::vector<std::string> all = names;
    all.push_back("SR_RECNO");
    for (const std::string& n : all) {
      e.keyColumns.push_back({n, column(n)});
      e.ascendingOrderBy += " A." + q(n) + (pg() ? " NULLS FIRST," : ",");
      e.descendingOrderBy += " A." + q(n) + (pg() ? " DESC NULLS LAST," : " DESC,");
      wa.aSelectList[static_cast<std::size_t>(column(n) - 1)] = 1;
    }
    e.ascendingOrderBy.back() = ' ';
    e.descendingOrderBy.back() = ' ';
    wa.aIndex.push_back(e);
    wa.aInfo.INFO_ORDER = static_cast<int>(wa.aIndex.size());
    wa.lOrderValid = true;
    wa.lStable = false;
    wa.ring.invalidate();
  }

  // The rows as the current order lists them (NULL codes first).
  std::vector<RecNo> modelOrder(bool byCode, bool hideDeleted = false) const {
    std::vector<TestRow> rows;
    for (const TestRow& r : rows_)
      if (!(hideDeleted && r.deleted)) rows.push_back(r);
    std::sort(rows.begin(), rows.end(), [byCode](const TestRow& a, const TestRow& b) {
      if (byCode && a.codigo != b.codigo) return a.codigo < b.codigo;
      return a.recno < b.recno;
    });
    std::vector<RecNo> out;
    for (const TestRow& r : rows) out.push_back(r.recno);
    return out;
  }

  // --- the driver's moves (the engine reads the area's own flags) --------
  void goTop() {
    if (wa_->ring.INFO_TOP_RECNO() != 0)
      wa_->sqlGoTo(Value(wa_->ring.INFO_TOP_RECNO()));
    else
      wa_->sqlGoTop();
    skipFilter(1);
  }

  void goBottom() {
    if (wa_->ring.INFO_BOTTOM_RECNO() != 0)
      wa_->sqlGoTo(Value(wa_->ring.INFO_BOTTOM_RECNO()));
    else
      wa_->sqlGoBottom();
    skipFilter(-1);
  }

  void goTo(RecNo n) { wa_->sqlGoTo(Value(n)); }

  void skipFilter(long long direction) {
    if (!platform::setDeleted()) return;
    const long long step = direction <= 0 ? -1 : 1;
    for (;;) {
      if (bof() || eof()) break;
      if (!wa_->position.INFO_DELETED()) return;
      skipRaw(*wa_, step, afterDeletion_, moves());
    }
    if (step < 0) {
      goTop();
      wa_->SetBOF();
    }
  }

  void skip(long long n) {
    if (n == 0) {
      skipRaw(*wa_, 0, afterDeletion_, moves());
      return;
    }
    const long long step = n > 0 ? 1 : -1;
    for (long long left = n > 0 ? n : -n; left > 0; --left) {
      skipRaw(*wa_, step, afterDeletion_, moves());
      skipFilter(step);
      if (bof() || eof()) break;
    }
    // As the engine's base skip does, through its link to the flags.
    if (step < 0)
      wa_->position.engineFlags().eof = false;
    else
      wa_->position.engineFlags().bof = false;
    afterDeletion_ = false;
  }

  FallbackMoves moves() {
    return {[this] { goBottom(); }, [this](RecNo r) { goTo(r); }};
  }

  RecNo recno() const { return wa_->position.INFO_RECNO(); }
  bool eof() const { return wa_->position.INFO_EOF(); }
  bool bof() const { return wa_->position.INFO_BOF(); }

  // Statements sent since the last call.
  std::vector<std::string> takeSent() {
    std::vector<std::string> out;
    out.swap(*sent_);
    return out;
  }

  vorel::test::TempCwd cwd_;  // the layer's logs go to the current folder
  vorel::test::DbServer server_;
  std::shared_ptr<sql::SR_CONNECTION> conn_;
  std::vector<std::string>* sent_ = nullptr;
  std::string table_;
  std::vector<TestRow> rows_;
  std::unique_ptr<SR_WORKAREA> wa_;
  bool afterDeletion_ = false;
};

}  // namespace vorel::sqlarea::test
