// Opening ERP tables by alias in the SQL storage, on both servers: the
// tables are made empty in the driver's layout, and the orders the opening
// gives them are read back from the server, its registry and the area.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "app/catalogue/abrir_arq.hpp"
#include "app/catalogue/table_opening.hpp"
#include "source/sql/mgmt/catalogue_ops.hpp"
#include "sql_catalogue_db_fixture.hpp"

namespace vorel::app::testing {
namespace {

using Texts = std::vector<std::string>;
using sqlarea::dbtest::field;

class SqlOpening : public SqlCatalogueDb {
 protected:
  void SetUp() override {
    SqlCatalogueDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Every text the status line and row 13 showed, in order: each progress
    // message overwrites the one before it.
    console_->backend().onPresent = [this](const con::Screen& s) {
      for (auto [row, into] : {std::pair{kStatusRow, &statusShown}, std::pair{13, &row13Shown}}) {
        const std::string text = s.rowText(row);
        if (platform::alltrim(text).empty() || (!into->empty() && into->back() == text)) continue;
        into->push_back(text);
      }
    };
  }

  void makeTable(const std::string& file, const Value& structure) {
    platform::dbCreate(file, structure, "SQLAREA");
    ASSERT_TRUE(sql::SR_EXISTTABLE(Value(file)));
  }
  void makeUsers() {
    makeTable("m001_dbf",
              Value::array({field("C001", "C", 3, 0), field("C002", "C", 20, 0), field("C004", "C", 2, 0)}));
  }

  // {TAG_, the registered columns} of a table's registry rows, in tag order.
  std::vector<Texts> registry(const std::string& table) {
    std::vector<Texts> out;
    for (auto& r :
         rows(*conn_, "SELECT TAG_, IDXKEY_ FROM SR_MGMNTINDEXES WHERE TABLE_ = '" + table + "' ORDER BY TAGNUM_"))
      out.push_back(r);
    return out;
  }
  static Texts orderKeys() {
    Texts keys;
    for (int i = 1; i <= platform::OrdCount(); ++i) keys.push_back(platform::OrdKey(Value(i)));
    return keys;
  }
  static double wseque() { return platform::memvarGet("WSEQUE").asNumber(); }
  static std::vector<std::string> trimmed(const std::vector<std::string>& rows) {
    std::vector<std::string> out;
    for (const std::string& r : rows) out.push_back(platform::alltrim(r));
    return out;
  }

  std::vector<std::string> statusShown;
  std::vector<std::string> row13Shown;
};

// US's keys as the SQL area gives them back, rebuilt from the registered columns.
const Texts kUserKeys{"C001", "C002", "C004 + C002"};

TEST_P(SqlOpening, AFirstOpenCreatesTheListsIndexesAsTagsOfTheBag) {
  makeUsers();
  ABRIR_ARQ("US", Value("N"), Value("S"));
  EXPECT_EQ(trimmed(statusShown), (Texts{"Espere, abrindo o arquivo 1", "Espere, criando o indice 2",
                                         "Espere, criando o indice 3", "Espere, criando o indice 4"}));
  EXPECT_TRUE(row13Shown.empty());
  EXPECT_EQ(wseque(), 4);

  EXPECT_EQ(platform::Alias(), "US");
  EXPECT_EQ(orderKeys(), kUserKeys);
  EXPECT_EQ(registry("M001_DBF"), (std::vector<Texts>{{"01", "\"C001\",\"SR_RECNO\""},
                                                      {"02", "\"C002\",\"SR_RECNO\""},
                                                      {"03", "\"C004\",\"C002\",\"SR_RECNO\""}}));
  const auto onServer = indexes(*conn_, "m001_dbf");
  for (const char* name : {"M001_DBF_X_01", "M001_DBF_X_02", "M001_DBF_X_03"})
    EXPECT_TRUE(onServer.count(name)) << name;
}

TEST_P(SqlOpening, ALaterOpenAttachesTheRegisteredIndexesAndCreatesNone) {
  makeUsers();
  ABRIR_ARQ("US", Value("N"), Value("S"));
  platform::dbCloseAll();
  const auto onServer = indexes(*conn_, "m001_dbf");
  struct Case {
    const char* attachOnly;
    const char* index;
    int messages;  // the opening's own, unless it only attaches
  } cases[] = {{"N", "S", 1}, {"N", "N", 1}, {"S", "N", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.attachOnly) + c.index);
    const double seq = wseque();
    ABRIR_ARQ("US", Value(c.attachOnly), Value(c.index));
    EXPECT_EQ(wseque() - seq, c.messages);
    EXPECT_EQ(orderKeys(), kUserKeys);
    EXPECT_EQ(platform::OrdName(Value(3)), "03");
    EXPECT_EQ(registry("M001_DBF").size(), 3u);
    EXPECT_EQ(indexes(*conn_, "m001_dbf"), onServer);
    platform::dbCloseAll();
  }
}

TEST_P(SqlOpening, SalesGetTheirTenOrdersWithSyntheticColumnsWhereAKeyIsNoColumnList) {
  makeTable("m208_dbf", Value::array({field("C037", "C", 3, 0), field("C458", "C", 3, 0), field("C033", "C", 6, 0),
                                      field("C801", "C", 2, 0), field("C014", "C", 6, 0), field("C112", "D", 8, 0),
                                      field("C113", "C", 5, 0), field("C036", "C", 6, 0), field("C317", "C", 6, 0),
                                      field("C074", "C", 6, 0), field("C800", "C", 6, 0), field("C012", "C", 14, 0),
                                      field("C768", "C", 6, 0)}));
  ABRIR_ARQ("VD", Value("N"), Value("S"));
  EXPECT_EQ(wseque(), 11);
  ASSERT_EQ(platform::OrdCount(), 10);
  const auto reg = registry("M208_DBF");
  ASSERT_EQ(reg.size(), 10u);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(reg[i - 1][0], (i < 10 ? "0" : "") + std::to_string(i));
  // DESCEND() is no column: its order runs on a synthetic column.
  const auto column = rows(*conn_, "SELECT IDXCOL_ FROM SR_MGMNTINDEXES WHERE TABLE_ = 'M208_DBF' AND TAG_ = '02'");
  ASSERT_EQ(column.size(), 1u);
  EXPECT_FALSE(column[0][0].empty());
  platform::dbCloseAll();
  ABRIR_ARQ("VD", Value("S"), Value("N"));
  EXPECT_EQ(platform::OrdCount(), 10);
  EXPECT_EQ(wseque(), 11);
}

TEST_P(SqlOpening, IndexesOfAnotherBagAreNeitherAttachedNorBuiltOver) {
  makeUsers();
  ASSERT_TRUE(platform::dbUseArea(true, "SQLAREA", "m001_dbf", "MAKE", true));
  platform::OrdCreate("m001_dbf_y", "01", "C002");
  platform::dbCloseAll();
  ABRIR_ARQ("US", Value("N"), Value("S"));
  EXPECT_EQ(platform::Alias(), "US");
  EXPECT_EQ(platform::OrdCount(), 0);
  EXPECT_EQ(wseque(), 1);
  EXPECT_EQ(registry("M001_DBF").size(), 1u);
}

TEST_P(SqlOpening, PositionsWithoutAKeyAreSkippedAndTheOthersKeepTheirPositionsTag) {
  // As EV's list has it (nine positions, two keys known), on US's table:
  // EV's own keys need synthetic columns on PostgreSQL.
  makeUsers();
  TableOpenRequest request;
  request.attachOnly = Value("N");
  request.tableBase = "m001";
  request.alias = "US";
  request.close = Value("N");
  request.index = Value("S");
  request.indexes = {{"m001a", "C001"}, {"m001b", std::nullopt}, {"m001c", "C004+C002"}};
  ABRIR_FILE(request);
  EXPECT_EQ(wseque(), 3);
  const auto reg = registry("M001_DBF");
  ASSERT_EQ(reg.size(), 2u);
  EXPECT_EQ(reg[0][0], "01");
  EXPECT_EQ(reg[1][0], "03");
  EXPECT_EQ(platform::OrdCount(), 2);
  EXPECT_EQ(platform::OrdName(Value(2)), "03");
  EXPECT_EQ(platform::OrdKey(Value(2)), "C004 + C002");
}

TEST_P(SqlOpening, AnAttachOnlyOpenOfATableWithoutIndexesStillMakesThemAtRow13) {
  // Attach-only shows no opening message but, with nothing registered, the
  // indexes are made; away from the status line each text is centred on
  // column 39 of row 13.
  makeUsers();
  platform::memvarSet("WPAR_IMET", Value(2));
  platform::memvarSet("WSEQUE", Value(3));
  ABRIR_ARQ("US", Value("S"), Value("N"));
  ASSERT_EQ(row13Shown.size(), 3u);
  for (int n = 0; n < 3; ++n) {
    const std::string text = "Espere, criando o indice " + std::to_string(4 + n);
    EXPECT_EQ(row13Shown[n].find(text), 26u) << row13Shown[n];
    EXPECT_EQ(platform::alltrim(row13Shown[n]), text);
  }
  EXPECT_TRUE(statusShown.empty());
  EXPECT_EQ(orderKeys(), kUserKeys);
}

TEST_P(SqlOpening, EntriesWithoutIndexesOpenWithoutOrdersAndStayOpen) {
  makeTable("m226_dbf", Value::array({field("C524", "C", 1, 0)}));
  makeTable("m2261_dbf", Value::array({field("C100", "C", 1, 0)}));
  ABRIR_ARQ("CG", Value("N"), Value("S"));
  ABRIR_ARQ("CG4", Value("N"), Value("S"));
  // Both have close flag "S": A1_CLOS_ leaves them open.
  EXPECT_EQ(platform::Alias(), "CG4");
  EXPECT_GT(platform::FieldPos("C100"), 0u);  // m2261_dbf, not CG's table
  EXPECT_EQ(platform::OrdCount(), 0);
  ASSERT_TRUE(platform::dbSelectArea("CG"));
  EXPECT_GT(platform::FieldPos("C524"), 0u);
  EXPECT_EQ(platform::OrdCount(), 0);
  EXPECT_TRUE(registry("M226_DBF").empty());
  EXPECT_EQ(wseque(), 2);
}

TEST_P(SqlOpening, TheOtherDatabaseOpensOnItsConnectionAndAttachesItsBag) {
  // RV may come from the other database (the customer group). Its bag there
  // is taken as made, so it is attached and nothing is created.
  makeTable("m294_dbf", Value::array({field("C036", "C", 6, 0)}));
  ABRIR_ARQ("RV", Value("N"), Value("S"));
  platform::dbCloseAll();

  sql::SR_CONNECTION& other = connectBare();
  sql::SR_SETACTIVECONNECTION(Value(conn_->nID));
  platform::memvarSet("V_USAR_ARQ_IMP_EXP_DE_OUTRA_DATABASE", Value("S"));
  for (const char* s : {"V_FORNECEDOR_IMP_EXP_DE_OUTRA_DATABASE", "V_ITEM_IMP_EXP_DE_OUTRA_DATABASE",
                        "V_PESSOA_IMP_EXP_DE_OUTRA_DATABASE"})
    platform::declarePublic(s) = Value("N");
  platform::declarePublic("V_CLIENTE_IMP_EXP_DE_OUTRA_DATABASE") = Value("S");
  platform::declarePublic("NCNN_OUTRA_DATABASE") = Value(other.nID);
  platform::memvarSet("WSEQUE", Value(0));

  ABRIR_ARQ("RV", Value("N"), Value("S"));
  EXPECT_EQ(sqlarea::dbtest::currentObject().oSql, &other);
  EXPECT_EQ(orderKeys(), Texts{"C036"});
  EXPECT_EQ(wseque(), 1);
  EXPECT_EQ(registry("M294_DBF").size(), 1u);
}

TEST_P(SqlOpening, AMissingTableIsReportedByItsSqlNameAndEndsTheProgram) {
  console_->backend().keys.push_back('x');
  std::vector<con::Screen> waits;
  console_->backend().onWait = [&](const con::Screen& s) { waits.push_back(s); };
  EXPECT_THROW(ABRIR_ARQ("US", Value("N"), Value("S")), ProgramExit);
  ASSERT_EQ(waits.size(), 2u);
  EXPECT_EQ(platform::alltrim(waits[0].rowText(kStatusRow)), "Nao encontrou o arquivo m001_dbf");
  EXPECT_EQ(platform::alltrim(waits[1].rowText(kStatusRow)), "Nao Definido \"G_FIM()\"");
  const auto& tones = console_->backend().tones;
  ASSERT_GE(tones.size(), 1u);
  EXPECT_EQ(tones[0].frequency, 900);
  EXPECT_EQ(tones[0].ms, static_cast<int>(std::lround(15 * 1000 / 18.2)));
  EXPECT_TRUE(console_->backend().keys.empty());  // the key wait took it
  EXPECT_NE(exit_->errorLog().find("WIIIAB1934"), std::string::npos);
  EXPECT_EQ(platform::errorLevel(), 1);
  EXPECT_FALSE(platform::Used());
}

INSTANTIATE_TEST_SUITE_P(Servers, SqlOpening, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         sql::testing::paramName);

}  // namespace
}  // namespace vorel::app::testing
