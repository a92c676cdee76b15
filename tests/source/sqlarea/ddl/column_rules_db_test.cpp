// NOT NULL rules and key constraints on both servers, checked against the
// servers' catalogues and the driver's own constraint tables.

#include <gtest/gtest.h>

#include "platform/error/error.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/table/work_areas.hpp"
#include "source/sql/literals.hpp"
#include "source/sqlarea/ddl/column_rules.hpp"
#include "source/sqlarea/driver/sqlarea_driver.hpp"
#include "tests/source/sqlarea/area_db_fixture.hpp"

namespace vorel::sqlarea {
namespace {

using platform::Value;
using Rows = std::vector<std::vector<std::string>>;

using dbtest::field;

class ColumnRulesDb : public dbtest::AreaDb {
 protected:
  bool withCatalogue() const override { return true; }
  void TearDown() override {
    platform::dbCloseAll();
    AreaDb::TearDown();
  }

  void createOpen(const std::string& file, const Value& structure) {
    platform::dbCreate(file, structure, "SQLAREA");
    ASSERT_TRUE(platform::dbUseArea(true, "SQLAREA", file, "", true));
  }
  static SR_WORKAREA& object() { return dbtest::currentObject(); }
  std::string nullable(const std::string& table, const std::string& column) {
    const int sys = conn_->nSystemID;
    auto r = rows(*conn_, std::string("SELECT IS_NULLABLE FROM information_schema.COLUMNS WHERE ") +
                              (pg() ? "table_schema = 'public'" : "TABLE_SCHEMA = DATABASE()") +
                              " AND TABLE_NAME = " + sql::SR_SUBQUOTED("C", Value(table), sys) +
                              " AND COLUMN_NAME = " + sql::SR_SUBQUOTED("C", Value(column), sys));
    return r.empty() ? "?" : r[0][0];
  }
  // The server's constraints of a table: {name, type}, names upper-cased.
  Rows serverConstraints(const std::string& table) {
    const std::string sql =
        pg() ? "SELECT upper(conname), CASE contype WHEN 'p' THEN 'PK' ELSE 'FK' END FROM pg_constraint WHERE "
               "contype IN ('p','f') AND conrelid = " +
                   sql::SR_SUBQUOTED("C", Value(sql::SR_DBQUALIFY(table, 13)), 13) + "::regclass ORDER BY 1"
             : "SELECT UPPER(CONSTRAINT_NAME), CASE CONSTRAINT_TYPE WHEN 'PRIMARY KEY' THEN 'PK' ELSE 'FK' END FROM "
               "information_schema.TABLE_CONSTRAINTS WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = " +
                   sql::SR_SUBQUOTED("C", Value(platform::lower(table)), 12) +
                   " AND CONSTRAINT_TYPE IN ('PRIMARY KEY','FOREIGN KEY') ORDER BY 1";
    return rows(*conn_, sql);
  }
  Rows registered() {
    return rows(*conn_,
                "SELECT SOURCETABLE_, TARGETTABLE_, CONSTRNAME_, CONSTRTYPE_ FROM SR_MGMNTCONSTRAINTS ORDER BY 1, 3");
  }
  Rows registeredColumns(const char* table, const char* column) {
    return rows(*conn_, std::string("SELECT SOURCETABLE_, CONSTRNAME_, ORDER_, ") + column + " FROM " + table +
                            " ORDER BY 1, 2, 3");
  }
};

TEST_P(ColumnRulesDb, NotNullFillsTheNullsOfEachTypeAndIsRefusedForOthers) {
  createOpen("rules", Value::array({field("C1", "C", 300, 0), field("N1", "N", 8, 2), field("D1", "D", 8, 0),
                                    field("L1", "L", 1, 0), field("M1", "M", 10, 0), field("T1", "T", 8, 0)}));
  exec("INSERT INTO rules (c1, n1, d1, sr_deleted) VALUES (NULL, NULL, NULL, ' '), ('x', 1.5, '2020-02-03', ' ')");
  for (const char* column : {"C1", "N1", "D1"}) {
    SCOPED_TRACE(column);
    EXPECT_TRUE(SR_ADDRULENOTNULL(column));
    EXPECT_EQ(nullable("rules", platform::lower(column)), "NO");
  }
  for (const char* column : {"L1", "M1", "T1"}) EXPECT_FALSE(SR_ADDRULENOTNULL(column)) << column;
  EXPECT_TRUE(SR_ADDRULENOTNULL("NOSUCH")) << "a column the table lacks needs no rule";
  EXPECT_EQ(rows(*conn_, std::string("SELECT ") + (pg() ? "'[' || c1 || ']'" : "CONCAT('[', c1, ']')") + ", n1, " +
                             (pg() ? "d1::text" : "CAST(d1 AS CHAR)") + " FROM rules ORDER BY sr_recno"),
            (Rows{{"[ ]", "0", "1755-01-01"}, {"[x]", "1", "2020-02-03"}}));
  const auto& fields = object().shape.aFields();
  EXPECT_FALSE(fields[0].nullable);
  EXPECT_TRUE(fields[3].nullable);

  for (const char* column : {"C1", "N1", "D1", "L1", "M1", "T1"}) {
    SCOPED_TRACE(column);
    EXPECT_TRUE(SR_DROPRULENOTNULL(column));
    EXPECT_EQ(nullable("rules", platform::lower(column)), "YES");
  }
  // A long text stays a VARCHAR through both changes on MySQL.
  EXPECT_EQ(columns(*conn_, "rules")[0], pg() ? "C1 character varying(300)" : "C1 varchar(300)");
}

TEST_P(ColumnRulesDb, KeysAreRegisteredAndAPrimaryKeyDropsItsForeignKeysFirst) {
  createOpen("parent", Value::array({field("ID", "C", 4, 0), field("NAME", "C", 10, 0)}));
  SR_CREATECONSTRAINT(Value::array({Value("ID")}), "parent", Value::array({Value::array({Value("ID")})}), "parent_pk");
  EXPECT_EQ(nullable("parent", "id"), "NO") << "a key column is made NOT NULL first";
  SR_CREATECONSTRAINT(Value::array({Value("ID")}), "parent", Value::array({Value("ID")}), "PARENT_PK");
  createOpen("child", Value::array({field("REF", "C", 4, 0), field("QTY", "N", 3, 0)}));
  SR_CREATECONSTRAINT(Value::array({Value("Ref")}), "parent", Value::array({Value("ID")}), "child_fk");

  EXPECT_EQ(serverConstraints("parent"), (Rows{{pg() ? "PARENT_PK" : "PRIMARY", "PK"}}));
  EXPECT_EQ(serverConstraints("child"), (Rows{{"CHILD_FK", "FK"}}));
  EXPECT_EQ(registered(), (Rows{{"CHILD", "PARENT", "CHILD_FK", "FK"}, {"PARENT", "PARENT", "PARENT_PK", "PK"}}));
  EXPECT_EQ(registeredColumns("SR_MGMNTCONSTRSRCCOLS", "SOURCECOLUMN_"),
            (Rows{{"CHILD", "CHILD_FK", "01", "Ref"}, {"PARENT", "PARENT_PK", "01", "ID"}}));
  EXPECT_EQ(registeredColumns("SR_MGMNTCONSTRTGTCOLS", "TARGETCOLUMN_"),
            (Rows{{"CHILD", "CHILD_FK", "01", "ID"}, {"PARENT", "PARENT_PK", "01", "ID"}}));

  EXPECT_TRUE(SR_DROPCONSTRAINT("nothing_here").asLogical());
  ASSERT_TRUE(platform::dbSelectArea(std::string_view("PARENT")));
  EXPECT_TRUE(SR_DROPCONSTRAINT("parent_pk", true).asLogical());
  EXPECT_EQ(serverConstraints("parent"), Rows{});
  EXPECT_EQ(serverConstraints("child"), Rows{});
  EXPECT_EQ(registered(), Rows{});
  EXPECT_EQ(registeredColumns("SR_MGMNTCONSTRSRCCOLS", "SOURCECOLUMN_"), Rows{});
}

// The registered type decides the statement, so a primary key dropped
// without cascading is dropped as one on MySQL too.
TEST_P(ColumnRulesDb, APrimaryKeyDropsWithoutCascadingAndAHostileNameIsQuoted) {
  createOpen("o'k", Value::array({field("ORDER", "C", 4, 0)}));
  const std::string name = "k\"ey`; x";
  SR_CREATECONSTRAINT(Value::array({Value("ORDER")}), object().cFileName, Value::array({Value("ORDER")}), name);
  EXPECT_EQ(serverConstraints(object().cFileName).size(), 1u);
  EXPECT_EQ(registered().size(), 1u);
  EXPECT_TRUE(SR_DROPCONSTRAINT(name, false).asLogical());
  EXPECT_EQ(serverConstraints(object().cFileName), Rows{});
  EXPECT_EQ(registered(), Rows{});
}

TEST_P(ColumnRulesDb, AKeyThatCannotBeNotNullOrListsThatDoNotPairUpAreRefused) {
  createOpen("flags", Value::array({field("ON", "L", 1, 0), field("A", "C", 2, 0), field("B", "C", 2, 0)}));
  try {
    SR_CREATECONSTRAINT(Value::array({Value("ON")}), "flags", Value::array({Value("ON")}), "flags_pk");
    ADD_FAILURE() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.subCode, 30);
    EXPECT_NE(e.description.find("Error altering NOT NULL column Table: FLAGS Column: ON"), std::string::npos);
    EXPECT_NE(e.description.find(" - RollBack executed."), std::string::npos);
  }
  try {
    SR_CREATECONSTRAINT(Value::array({Value("A"), Value("B")}), "flags", Value::array({Value("A")}), "flags_pk");
    ADD_FAILURE() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.subCode, 29);
  }
  EXPECT_EQ(serverConstraints("flags"), Rows{});
  EXPECT_EQ(registered(), Rows{});
}

INSTANTIATE_TEST_SUITE_P(Servers, ColumnRulesDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         sql::testing::paramName);

}  // namespace
}  // namespace vorel::sqlarea
