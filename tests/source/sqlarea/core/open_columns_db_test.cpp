// Columns the open describes from the catalogue rather than from the
// server: multi-language memo columns and, in the compatibility layout, the
// field modifiers and the reserved compatibility columns.

#include <gtest/gtest.h>

#include "platform/table/db_functions.hpp"
#include "platform/value/date.hpp"
#include "platform/value/text.hpp"
#include "source/sql/mgmt/session_env.hpp"
#include "source/sql/registry.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sqlarea/driver/sqlarea_driver.hpp"
#include "tests/source/sqlarea/area_db_fixture.hpp"

namespace vorel::sqlarea {
namespace {

class OpenColumnsDb : public dbtest::AreaDb {
 protected:
  // The tests insert into SR_MGMNTLANG, so the catalogue tables have to exist.
  bool withCatalogue() const override { return true; }
  // A test may leave an area open through dbUseArea; it is closed before the base fixture takes
  // its own state down.
  void TearDown() override {
    platform::dbCloseAll();
    AreaDb::TearDown();
  }

  // The answer refers into the area's shape, so it must not outlive the area. An unknown name
  // fails the test but still yields an empty description, so the caller can go on.
  const sql::ColumnDescription& field(const SR_WORKAREA& a, const std::string& name) {
    for (const auto& f : a.shape.aFields())
      if (f.name == name) return f;
    ADD_FAILURE() << "no column " << name;
    static const sql::ColumnDescription none;
    return none;
  }
  // Writes each column as name:type, length.decimals, so a numeric of 12 with 2 decimals reads
  // A1_VALOR:N12.2.
  static std::vector<std::string> visible(const SR_WORKAREA& a) {
    std::vector<std::string> out;
    for (const IniField& f : a.shape.aIniFields())
      out.push_back(f.name + ":" + f.type + std::to_string(f.length) + "." + std::to_string(f.decimals));
    return out;
  }
  std::string memoType() const { return pg() ? "TEXT" : "LONGTEXT"; }
  std::string num() const { return pg() ? "NUMERIC" : "DECIMAL"; }
};

TEST_P(OpenColumnsDb, MultiLanguageMemoTakesItsRegisteredTypeWhileTheSwitchIsOn) {
  exec("CREATE TABLE notes (TITLE " + memoType() + ", DESCR " + memoType() + ", CODE CHAR(5), SR_RECNO " + num() +
       "(15,0) NOT NULL)");
  // DESCR is a registered memo; CODE is registered too but is no memo.
  exec(
      "INSERT INTO SR_MGMNTLANG (TABLE_, COLUMN_, TYPE_, LEN_, DEC_) VALUES ('NOTES', 'DESCR', 'C', '      40', "
      "'0'), ('NOTES', 'CODE', 'M', '10', '0')");
  // The rows went in by plain SQL, so the connection has to reload its registered columns before
  // an open can use them.
  sql::SR_RELOADMLHASH(*conn_);

  sql::SR_SETMULTILANG(Value(true));
  auto on = open("notes");
  ASSERT_TRUE(on->lOpened);
  // DESCR takes C and 40 from its registration, whose length is padded text. TITLE is a memo
  // without a registration and stays M. CODE keeps C5 although it is registered as M10, because
  // the column itself is no memo.
  EXPECT_EQ(visible(*on), (std::vector<std::string>{"TITLE:M10.0", "DESCR:C40.0", "CODE:C5.0"}));
  EXPECT_FALSE(field(*on, "TITLE").multiLang);
  EXPECT_TRUE(field(*on, "DESCR").multiLang);
  EXPECT_FALSE(field(*on, "CODE").multiLang);
  // Four values against three visible columns: SR_RECNO has a place in the buffer too. The empty
  // value of a multi-language column is an array without elements, not blank text.
  ASSERT_EQ(on->shape.aEmptyBuffer().size(), 4u);
  EXPECT_TRUE(on->shape.aEmptyBuffer()[1].isArray());
  EXPECT_EQ(on->shape.aEmptyBuffer()[1].len(), 0u);
  EXPECT_TRUE(on->shape.aEmptyBuffer()[2].isText());
  on->sqlClose();

  // Without this the second open could reuse the description made while the switch was on.
  sql::SR_CLEANTABINFOCACHE();
  sql::SR_SETMULTILANG(Value(false));
  auto off = open("notes");
  EXPECT_EQ(visible(*off), (std::vector<std::string>{"TITLE:M10.0", "DESCR:M10.0", "CODE:C5.0"}));
  EXPECT_FALSE(field(*off, "DESCR").multiLang);
  EXPECT_FALSE(off->shape.aEmptyBuffer()[1].isArray());
  off->sqlClose();
}

TEST_P(OpenColumnsDb, RefusesAFieldTypeTheEngineCannotHoldWithoutAnErrorOfItsOwn) {
  exec("CREATE TABLE odd (CODE CHAR(4), DESCR " + memoType() + ", SR_RECNO " + num() + "(15,0) NOT NULL)");
  exec("INSERT INTO odd (CODE, DESCR, SR_RECNO) VALUES ('A', 'x', 1)");
  exec("INSERT INTO SR_MGMNTLANG (TABLE_, COLUMN_, TYPE_, LEN_, DEC_) VALUES ('ODD', 'DESCR', 'X', '10', '0')");
  sql::SR_RELOADMLHASH(*conn_);
  sql::SR_SETMULTILANG(Value(true));

  // The registered type X makes the open answer false; it raises no error that the test would have
  // to catch.
  EXPECT_FALSE(platform::dbUseArea(true, "SQLAREA", "odd", "", true));
  EXPECT_FALSE(platform::NetErr()) << "no lock was refused";
  EXPECT_FALSE(platform::Used());
  // Active areas are listed under the table name in upper case. No entry and an empty list both
  // count as nothing left behind.
  const auto* listed = conn_->oHashActiveWAs.Find("ODD");
  EXPECT_TRUE(!listed || listed->empty()) << "the failed open left no area behind";

  // The same table opens once the column is described by its own type (the
  // connection keeps the description it made, until told to forget it).
  sql::SR_SETMULTILANG(Value(false));
  sql::SR_CLEANTABINFOCACHE();
  ASSERT_TRUE(platform::dbUseArea(true, "SQLAREA", "odd", "", true));
  // CODE and DESCR are counted, the record number is not.
  EXPECT_EQ(platform::FCount(), 2u);
}

TEST_P(OpenColumnsDb, CompatibilityLayoutReadsFieldModifiersAndItsReservedColumns) {
  // TOP_FIELD gives the connection its field modifiers; the table then has
  // the compatibility layout's record number, deleted flag and deletion
  // record number.
  exec("CREATE TABLE TOP_FIELD (FIELD_TABLE CHAR(30), FIELD_NAME CHAR(30), FIELD_TYPE CHAR(1), FIELD_PREC " + num() +
       "(4,0), FIELD_DEC " + num() + "(4,0))");
  // P describes a number and D a date held as text. The X row must change nothing, and the SB1010
  // row belongs to another table, so A1_NOME stays C10.
  exec(
      "INSERT INTO TOP_FIELD VALUES ('SA1010', 'A1_VALOR', 'P', 12, 2), ('SA1010', 'A1_NASC', 'D', 8, 0), "
      "('SA1010', 'A1_REAL', 'D', 8, 0), ('SA1010', 'A1_SKIP', 'X', 3, 0), ('SB1010', 'A1_NOME', 'P', 5, 0)");
  exec(
      "CREATE TABLE sa1010 (A1_NOME CHAR(10), A1_VALOR CHAR(14), A1_NASC CHAR(8), A1_REAL DATE, A1_SKIP CHAR(3), "
      "D_E_L_E_T_ CHAR(1), R_E_C_N_O_ " +
      num() + "(15,0) NOT NULL, R_E_C_D_E_L_ " + num() + "(15,0))");
  exec("INSERT INTO sa1010 VALUES ('ANA', '      123.45', '20200131', NULL, 'abc', ' ', 5, 0)");
  sql::mgmt::SR_RELOADFIELDMODIFIERS(*conn_);
  ASSERT_EQ(conn_->nTCCompat, 2);

  auto a = open("sa1010");
  ASSERT_TRUE(a->lOpened);
  // The record number's length is taken from the area itself, so the list below checks only its
  // name, type and decimals.
  const std::string recno = "R_E_C_N_O_:N" + std::to_string(field(*a, "R_E_C_N_O_").length) + ".0";
  EXPECT_EQ(visible(*a), (std::vector<std::string>{"A1_NOME:C10.0", "A1_VALOR:N12.2", "A1_NASC:D8.0", "A1_REAL:D8.0",
                                                   "A1_SKIP:C3.0", recno}));
  // The column is CHAR on the server though the area shows it as N; this type tells the row reader
  // to convert its text.
  EXPECT_EQ(field(*a, "A1_VALOR").sqlType, sql::sqltype::NumText);
  EXPECT_EQ(field(*a, "A1_NASC").sqlType, sql::sqltype::DateText);
  EXPECT_EQ(field(*a, "A1_REAL").sqlType, sql::sqltype::Date) << "already a date";
  // Only the record number was declared NOT NULL, yet no column of this layout is described as
  // nullable.
  for (const auto& f : a->shape.aFields()) EXPECT_FALSE(f.nullable) << f.name;
  EXPECT_EQ(a->cRecnoName, "R_E_C_N_O_");
  EXPECT_EQ(a->cDeletedName, "D_E_L_E_T_");
  // Positions count from one over all the table's columns, hidden ones included: five A1_ columns,
  // then the deleted flag as 6 and the record number as 7.
  EXPECT_EQ(a->shape.hnRecno(), 7);
  EXPECT_EQ(a->shape.hnDeleted(), 6);
  EXPECT_EQ(a->nTCCompat, 4);
  EXPECT_FALSE(a->lUseSequences);
  EXPECT_EQ(a->aInfo.INFO_LAST_RECNO, 5);

  // The row reader converts the text columns the modifiers describe.
  a->sqlGoTop();
  ASSERT_FALSE(a->position.INFO_EOF());
  // The buffer counts from zero, so 1 is A1_VALOR; its leading blanks do not disturb the
  // conversion.
  EXPECT_DOUBLE_EQ(a->aLocalBuffer[1].asNumber(), 123.45);
  EXPECT_EQ(a->aLocalBuffer[2].asDate(), platform::makeDate(2020, 1, 31));
  EXPECT_EQ(platform::alltrim(a->aLocalBuffer[4].asText()), "abc");
  a->sqlClose();
}

INSTANTIATE_TEST_SUITE_P(Servers, OpenColumnsDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         sql::testing::paramName);

}  // namespace
}  // namespace vorel::sqlarea
