// The opening wrappers in the SQL storage, on both servers: the ERP's tables
// are opened first by the catalogue, and the wrappers only select them.

#include <gtest/gtest.h>

#include <functional>

#include "app/catalogue/abrir_arq.hpp"
#include "app/catalogue/opening_wrappers.hpp"
#include "app/erp/erp_functions.hpp"
#include "sql_catalogue_db_fixture.hpp"
#include "tests/support/forked_station.hpp"
#include "tests/support/server_login.hpp"

namespace vorel::app::testing {
namespace {

using sqlarea::dbtest::field;

class SqlWrappers : public SqlCatalogueDb {
 protected:
  // A table of the ERP in the driver's layout, opened by the catalogue.
  void openErpTable(const std::string& alias, const std::string& table, const Value& structure) {
    platform::dbCreate(table, structure, "SQLAREA");
    ABRIR_ARQ(alias, Value("N"), Value("S"));
    ASSERT_EQ(platform::Alias(), alias);
  }

  // NV with two records, standing on the last, and another area current.
  void openNv() {
    openErpTable("NV", "m230_dbf", Value::array({field("C1", "C", 1, 0)}));
    for (const char* code : {"A", "B"}) {
      platform::dbAppend();
      platform::FieldPutByName("C1", Value(code));
    }
    platform::dbCommit();
    platform::dbUnlock();  // an append keeps its record locked
    conn_->Commit();       // the other station must see the rows to lock them
    platform::dbGoBottom();
    platform::dbSelectArea(0);
  }

  // Another station: its own session locks every row of m230_dbf in a
  // transaction it holds until told ('r'), then commits.
  void holdNvRows(test::Station& s) {
    test::DbServer server = server_;
    server.database = dbName_;
    test::PgConn pgSession;
    test::MyConn mySession;
    // Runs a statement; the rows it gave, or -1 when it failed.
    std::function<long(const char*)> run;
    if (pg()) {
      pgSession = test::pgConnect(server);
      if (PQstatus(pgSession.get()) != CONNECTION_OK) ::_exit(1);
      run = [&](const char* sql) {
        PGresult* r = PQexec(pgSession.get(), sql);
        const ExecStatusType st = PQresultStatus(r);
        const long n = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK ? PQntuples(r) : -1;
        PQclear(r);
        return n;
      };
    } else {
      std::string why;
      mySession = test::myConnect(server, why);
      if (!mySession) ::_exit(1);
      run = [&](const char* sql) {
        if (mysql_query(mySession.get(), sql) != 0) return -1L;
        long n = 0;
        if (MYSQL_RES* r = mysql_store_result(mySession.get())) {
          n = static_cast<long>(mysql_num_rows(r));
          mysql_free_result(r);
        }
        return n;
      };
    }
    if (run("BEGIN") < 0) ::_exit(2);
    const long locked = run("SELECT * FROM m230_dbf FOR UPDATE");
    s.tell(locked == 2 ? 'H' : static_cast<char>('0' + locked));
    s.await();
    if (run("COMMIT") < 0) ::_exit(2);
    s.tell('R');
    s.await();
  }

  ErpFunctionsScope erp_;
};

}  // namespace

TEST_P(SqlWrappers, EveryWrapperSelectsTheOpenTableAndOpensNothing) {
  const Value oneField = Value::array({field("C1", "C", 1, 0)});
  openErpTable("US", "m001_dbf",
               Value::array({field("C001", "C", 3, 0), field("C002", "C", 20, 0), field("C004", "C", 2, 0)}));
  openErpTable("CG1", "m326_dbf", oneField);
  openErpTable("CG2", "m3261_dbf", oneField);
  openErpTable("CG", "m226_dbf", oneField);
  const int areas = platform::Select();
  const double seq = platform::memvarGet("WSEQUE").asNumber();

  const struct {
    const char* name;
    const char* selected;
    std::function<void()> call;
  } cases[] = {
      {"G_ABRE", "US", [] { EXPECT_FALSE(G_ABRE("us")); }},
      {"G_ABRE1", "US", [] { G_ABRE1("US"); }},
      {"G_ABRE1 CG1", "CG1", [] { G_ABRE1("CG1"); }},
      {"G_ABRE2", "US", [] { G_ABRE2("us"); }},
      {"G_ABRE5", "US", [] { G_ABRE5("us"); }},
      {"G_ABRCG1", "CG1", [] { G_ABRCG1(); }},
      {"G_ABRCG2", "CG2", [] { G_ABRCG2(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::dbSelectArea("CG");
    c.call();
    EXPECT_EQ(platform::Alias(), c.selected);
    EXPECT_EQ(platform::Alias(areas + 1), "") << "no area opened";
  }
  EXPECT_EQ(platform::memvarGet("WSEQUE").asNumber(), seq);
}

TEST_P(SqlWrappers, NvWaitsOnItsFirstRecordWhileItIsInUseWithAMessageEvery80Tries) {
  openNv();

  // In use for 170 asks: two messages, then free.
  int asks = 0;
  std::vector<int> askedAtMessage;
  erpFunctions().G_EM_USO = [&asks](ErpArgs) {
    EXPECT_EQ(platform::Alias(), "NV");
    EXPECT_EQ(platform::RecNo(), 1);
    return Value(++asks <= 170);
  };
  backend().onWait = [&](const con::Screen& s) {
    if (platform::alltrim(s.rowText(kStatusRow)) == "Esperando destravar o Arquivo NV") askedAtMessage.push_back(asks);
  };
  EXPECT_FALSE(G_ABRE("NV"));
  EXPECT_EQ(asks, 171);
  EXPECT_EQ(askedAtMessage, (std::vector<int>{80, 160}));

  // G_ABRE5 and the other wrappers do not wait.
  asks = 0;
  for (auto open : {G_ABRE1, G_ABRE2, G_ABRE5}) open("NV");
  EXPECT_EQ(asks, 0);
}

TEST_P(SqlWrappers, NvLockedByAnotherStationIsWaitedForUntilItsSessionLetsGo) {
  openNv();
  for (sql::SR_CONNECTION* c : {conn_, conn_->oSqlTransact.get()})
    if (c) c->cLockWait = " NOWAIT";  // a refused lock answers at once
  test::Station other([this](test::Station& s) { holdNvRows(s); });
  ASSERT_EQ(other.receive(), 'H');

  // In use while the engine cannot lock the record; a lock once taken stays
  // with the caller.
  int asks = 0;
  erpFunctions().G_EM_USO = [&asks](ErpArgs) {
    ++asks;
    return Value(!platform::RLock());
  };
  int messages = 0;
  backend().onWait = [&](const con::Screen& s) {
    if (platform::alltrim(s.rowText(kStatusRow)) != "Esperando destravar o Arquivo NV") return;
    EXPECT_EQ(asks, 80);
    if (++messages == 1) {
      other.send('r');
      EXPECT_EQ(other.receive(), 'R');
    }
  };
  EXPECT_FALSE(G_ABRE("NV"));
  EXPECT_EQ(messages, 1);
  EXPECT_EQ(asks, 81);
  EXPECT_EQ(platform::Alias(), "NV");
  EXPECT_EQ(platform::RecNo(), 1);
  other.send('x');
  EXPECT_EQ(other.wait(), 0);
}

TEST_P(SqlWrappers, WithTheDefaultRecordInUseCheckTheNvWaitEndsTheProgram) {
  openNv();
  resetErpFunctions();
  std::vector<std::string> shown;
  backend().onWait = [&](const con::Screen& s) { shown.push_back(platform::alltrim(s.rowText(kStatusRow))); };
  EXPECT_THROW(G_ABRE("NV"), ProgramExit);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), "Nao Definido \"g_em_uso()\"");
  EXPECT_NE(exit_->errorLog().find("WIIIAB1934"), std::string::npos);
  EXPECT_EQ(platform::errorLevel(), 1);
}

INSTANTIATE_TEST_SUITE_P(Servers, SqlWrappers, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         test::paramName);

}  // namespace vorel::app::testing
