// One daily run on each server, on SQL tables that the catalogue opened
// first (the wrappers only select them in the SQL storage), with the ERP
// functions replaced and the record-in-use check over the SQL area's row
// locks.

#include <gtest/gtest.h>

#include <optional>

#include "app/catalogue/abrir_arq.hpp"
#include "app/catalogue/daily_routines.hpp"
#include "daily_fixture.hpp"
#include "sql_catalogue_db_fixture.hpp"

namespace vorel::app::testing {
namespace {

using Texts = std::vector<std::string>;

// Puts the daily catalogue and the recording ERP functions on top of the SQL server fixture. The
// test creates its tables with make() and then opens them through ABRIR_ARQ.
class DailySql : public SqlCatalogueDb {
 protected:
  void SetUp() override {
    SqlCatalogueDb::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so without this
    // check the rest would run on a fixture that isn't ready.
    if (IsSkipped() || HasFatalFailure()) return;
    catalogue_.emplace(dailyCatalogue());
    declareDailyVariables();
    // Must come before install(), which overwrites entries of the shared erpFunctions() table.
    functions_.emplace();
    fakes_.install();
  }
  void TearDown() override {
    // The areas are closed first, before the base fixture takes its own part down.
    platform::dbCloseAll();
    functions_.reset();
    catalogue_.reset();
    SqlCatalogueDb::TearDown();
  }

  // Creates and fills one table; an alias not in dailyTables() does nothing. The test calls it
  // twice for some aliases, first without rows, so dbCreate must cope with a table that is already
  // there. A failed ASSERT leaves make() only, not the test.
  void make(const std::string& alias, const std::vector<std::map<std::string, Value>>& rows) {
    for (const DailyTable& t : dailyTables()) {
      if (t.alias != alias) continue;
      Value structure = Value::array();
      for (const Value& f : t.fields) structure.asArray()->push_back(f);
      const std::string table = platform::lower(t.file.substr(0, t.file.size() - 4)) + "_dbf";
      platform::dbCreate(table, structure, "SQLAREA");
      // Selects a free area, since dbUseArea(false, ...) opens in the current one and would close
      // what is there.
      platform::dbSelectArea(0);
      ASSERT_TRUE(platform::dbUseArea(false, "SQLAREA", table, "SEED", true));
      for (const auto& r : rows) addRow(r);
      platform::dbCloseArea();
    }
  }

  // Optional, so that they start in SetUp and end in TearDown instead of living as long as the
  // test object.
  std::optional<CatalogueReplacement> catalogue_;
  std::optional<ErpFunctionsScope> functions_;
  DailyFakes fakes_;
};

TEST_P(DailySql, ARunCancelsChecksNotifiesAndLogsOnTheServer) {
  // Tables that get no rows must exist too, because the loop below opens every one.
  for (const DailyTable& t : dailyTables()) make(t.alias, {});
  make("CG1", {{{"C110", Value("S")},
                {"C118", Value(daysFromToday(-1))},
                {"C119", Value("10:00:00")},
                {"C121", Value("F")},
                {"C111", Value("S")},
                {"C112", Value("S")},
                {"C113", Value("S")},
                {"C114", Value("S")},
                {"C115", Value("S")},
                {"C116", Value("S")},
                {"C117", Value("S")},
                {"C122", Value("ASSUNT")}}});
  make("CG", {{{"C524", Value("S")}, {"C5019", Value(0)}, {"C5023", Value(1)}, {"C5024", Value("S")}}});
  // kind holds C801 and C802 in one text, so "AO" gives "A" and "O"; validity counts days from
  // today, so -4 is four days ago.
  auto document = [](const char* kind, const char* number, long long validity) {
    return std::map<std::string, Value>{{"C801", Value(std::string(1, kind[0]))},
                                        {"C802", Value(std::string(1, kind[1]))},
                                        {"C037", Value("001")},
                                        {"C033", Value(number)},
                                        {"C036", Value("CLI001")},
                                        {"C804", Value(daysFromToday(validity))},
                                        {"C112", Value(daysFromToday(-30))}};
  };
  // Cancelled: both quotes; the order within its grace day stays.
  make("EV", {document("AO", "000002", -1), document("AP", "000003", -1), document("AO", "000001", -4)});
  // The newest backup is three days old, which leads to the log's missing-backup line for
  // yesterday.
  make("BK", {{{"C834", Value(daysFromToday(-3))}, {"C835", Value("A")}}});
  make("AH8", {{{"C607", Value("BKP")}, {"C603", Value("U")}, {"C604", Value("001")}, {"C606", Value("A")}}});
  make("US", {{{"C001", Value("001")}, {"C002", Value("ANA")}}});
  // As the ERP has them before any routine: open, with their orders.
  for (const DailyTable& t : dailyTables()) ABRIR_ARQ(t.alias, Value("N"), Value("S"));
  // Zeroed after the openings above, so the later check sees only what the run adds.
  platform::memvarSet("WSEQUE", Value(0));

  // Queued first, since nothing can press a key once the call has begun.
  console_->backend().keys.push_back('S');
  EXPECT_TRUE(ROTINA_DIARIA_N_ABREAR());

  // The rows went in as 000002, 000003, 000001, so this result shows that the run follows the
  // numbers, not the record order.
  EXPECT_EQ(fakes_.cancelled, (Texts{"000001", "000002"}));
  EXPECT_EQ(fakes_.numbered.size(), 2u);
  // Nothing was opened by the routines, and no progress message came.
  for (const std::string& c : fakes_.closed) EXPECT_EQ(c.substr(c.size() - 2), " N") << c;
  EXPECT_EQ(platform::memvarGet("WSEQUE").asNumber(), 0);

  // Another session sees what the run wrote.
  sql::SR_CONNECTION& other = connectBare();
  EXPECT_EQ(count(other, "m709_dbf"), 1u);
  EXPECT_EQ(count(other, "m725_dbf"), 2u);
  EXPECT_EQ(count(other, "m326_dbf", "C121 = 'F'"), 1u);
  EXPECT_EQ(rows(*conn_, "SELECT C492, C494, C495 FROM m709_dbf"), (std::vector<Texts>{{"00000001", "F", "INICIO"}}));
  EXPECT_EQ(rows(*conn_, "SELECT C512, C515 FROM m724_dbf ORDER BY C512 DESC"),
            (std::vector<Texts>{{"ORC", "Cancelamento Automatico de Orcamentos Vencidos"},
                                {"BKP", "Erro no Backup, Nao Executado como Programado..."}}));
  // C513 comes from the replaced VDCM_CHAVE, "EV" plus C033: document 000001 gives EV000001.
  EXPECT_EQ(rows(*conn_, "SELECT C512, C494, C513 FROM m725_dbf ORDER BY C494"),
            (std::vector<Texts>{{"ORC", "0002", "EV000001"}, {"ORC", "0003", "EV000002"}}));
  EXPECT_EQ(rows(*conn_, "SELECT C121 FROM m326_dbf"), (std::vector<Texts>{{"F"}}));
  EXPECT_EQ(rows(*conn_, "SELECT C439 FROM m001_dbf"), (std::vector<Texts>{{"M"}}));
  EXPECT_EQ(rows(*conn_, "SELECT C014, C0141 FROM m330_dbf"), (std::vector<Texts>{{"001", "VRL"}}));
  EXPECT_EQ(rows(*conn_, "SELECT C014, C888 FROM m332_dbf"), (std::vector<Texts>{{"001", "00000001"}}));

  // The run's log, read back through its area, holds both passes' parts.
  const auto ah9 = rowsOf("AH9");
  // Stops the test when the log is missing, since ah9[0] is read next.
  ASSERT_EQ(ah9.size(), 1u);
  const std::string& log = ah9[0].at("C496");
  EXPECT_NE(log.find("==> Cancelamento de Orcamentos Vencidos\r\n"), std::string::npos);
  // The one order, 000003, was not cancelled, so the log must not speak of orders.
  EXPECT_EQ(log.find("Pedidos"), std::string::npos);
  EXPECT_NE(log.find("==> Nao Achou o Ultimo Backup Esperado no dia " + platform::dtoc(daysFromToday(-1)) + "\r\n"),
            std::string::npos);
  EXPECT_NE(log.find("==> Gerou Pendencia/Meta para o Usuario 001\r\n"), std::string::npos);
  EXPECT_EQ(ah9[0].at("C493"), platform::dtos(platform::today()));
  // The seeded row had yesterday here; the run moves it to today.
  EXPECT_EQ(rowsOf("CG1")[0].at("C118"), platform::dtos(platform::today()));
}

INSTANTIATE_TEST_SUITE_P(Servers, DailySql, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         sql::testing::paramName);

}  // namespace
}  // namespace vorel::app::testing
