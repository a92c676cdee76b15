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
using dbtest::nullableField;

// Runs the NOT NULL rules and key constraints against a live server, once per server kind. Each
// test opens tables through work areas, adds or drops a rule or key, then reads the result back
// with plain SQL from the server's own catalogue and from the SR_MGMNT tables, so that the two
// records are checked against each other. The area opened last is the current one, and the calls
// that take no table name work on it, so the order in which tables are opened or selected matters.
// A key whose target is the current table is expected as a primary key, and one that targets
// another table as a foreign key.
class ColumnRulesDb : public dbtest::AreaDb {
 protected:
  bool withCatalogue() const override { return true; }
  void TearDown() override {
    // The areas are closed first, while the base fixture is still up.
    platform::dbCloseAll();
    AreaDb::TearDown();
  }

  // Leaves the new table's area current, which the calls after it rely on. A failed ASSERT here
  // returns from this helper only, and the test goes on.
  void createOpen(const std::string& file, const Value& structure) {
    platform::dbCreate(file, structure, "SQLAREA");
    ASSERT_TRUE(platform::dbUseArea(true, "SQLAREA", file, "", true));
  }
  static SR_WORKAREA& object() { return dbtest::currentObject(); }
  // Gives "YES" or "NO" as the server says it, and "?" when there is no such column, so a missing
  // column matches neither expectation. Callers pass lower-case names because PostgreSQL compares
  // these strings by case.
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
    // Unique constraints are filtered out, since the record number column has one of its own. For
    // PostgreSQL the table name is quoted twice, as an identifier and then as a string, because
    // the cast to regclass parses its text as an identifier and would otherwise fold its case.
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
  // Sorted by source table and then constraint name, so CHILD comes before PARENT in the expected
  // rows.
  Rows registered() {
    return rows(*conn_,
                "SELECT SOURCETABLE_, TARGETTABLE_, CONSTRNAME_, CONSTRTYPE_ FROM SR_MGMNTCONSTRAINTS ORDER BY 1, 3");
  }
  // An order of the current area created with a key constraint, as the
  // engine's create record carries one.
  static void orderWithConstraint(const std::string& bag, const std::string& key, const std::string& name,
                                  const std::string& target, const std::vector<std::string>& targetColumns) {
    // The order is made on the current area, which is also the constraint's source table. A
    // refusal arrives as platform::Error and passes through the ASSERT below to the caller's
    // catch.
    platform::OrderCreateInfo info;
    info.bagName = bag;
    info.tagName = "01";
    info.keyText = key;
    info.constraintName = name;
    info.targetTable = target;
    info.targetColumns = Value::array();
    for (const std::string& c : targetColumns) info.targetColumns.push(Value(c));
    ASSERT_TRUE(platform::currentArea()->orderCreate(info));
  }
  // The name goes into the text as it is and must match the stored upper-case form, so callers
  // pass "CHILD".
  Rows orderRegistry(const std::string& table) {
    return rows(*conn_, "SELECT IDXNAME_, IDXKEY_ FROM SR_MGMNTINDEXES WHERE TABLE_ = '" + table + "'");
  }
  // The column argument picks the side that is read: source columns from one table, target columns
  // from the other.
  Rows registeredColumns(const char* table, const char* column) {
    return rows(*conn_, std::string("SELECT SOURCETABLE_, CONSTRNAME_, ORDER_, ") + column + " FROM " + table +
                            " ORDER BY 1, 2, 3");
  }
};

TEST_P(ColumnRulesDb, NotNullFillsTheNullsOfEachTypeAndIsRefusedForOthers) {
  // N1 is asked nullable because a number column is otherwise created NOT NULL, and the NULL
  // inserted below would be refused.
  createOpen("rules", Value::array({field("C1", "C", 300, 0), nullableField("N1", "N", 8, 2), field("D1", "D", 8, 0),
                                    field("L1", "L", 1, 0), field("M1", "M", 10, 0), field("T1", "T", 8, 0)}));
  // Plain SQL puts real NULLs in the first row, and the second row holds values the rule must not
  // replace with its fillers.
  exec("INSERT INTO rules (c1, n1, d1, sr_deleted) VALUES (NULL, NULL, NULL, ' '), ('x', 1.5, '2020-02-03', ' ')");
  for (const char* column : {"C1", "N1", "D1"}) {
    SCOPED_TRACE(column);
    EXPECT_TRUE(SR_ADDRULENOTNULL(column));
    EXPECT_EQ(nullable("rules", platform::lower(column)), "NO");
  }
  for (const char* column : {"L1", "M1", "T1"}) EXPECT_FALSE(SR_ADDRULENOTNULL(column)) << column;
  EXPECT_TRUE(SR_ADDRULENOTNULL("NOSUCH")) << "a column the table lacks needs no rule";
  // The brackets make the filler of C1 visible: NULL has become one blank, not an empty string.
  // The NULL date has become 1755-01-01.
  EXPECT_EQ(rows(*conn_, std::string("SELECT ") + (pg() ? "'[' || c1 || ']'" : "CONCAT('[', c1, ']')") + ", n1, " +
                             (pg() ? "d1::text" : "CAST(d1 AS CHAR)") + " FROM rules ORDER BY sr_recno"),
            (Rows{{"[ ]", "0", "1755-01-01"}, {"[x]", "1", "2020-02-03"}}));
  // The open area learns of the change without being reopened: C1 is no longer nullable there,
  // while L1, whose rule was refused, still is.
  const auto& fields = object().shape.aFields();
  EXPECT_FALSE(fields[0].nullable);
  EXPECT_TRUE(fields[3].nullable);

  // Dropping succeeds for all six columns, also for the three that never got the rule.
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
  // The target list is given here as an array of arrays, and the plain list in the repeated call
  // below must mean the same.
  SR_CREATECONSTRAINT(Value::array({Value("ID")}), "parent", Value::array({Value::array({Value("ID")})}), "parent_pk");
  EXPECT_EQ(nullable("parent", "id"), "NO") << "a key column is made NOT NULL first";
  // The same key again, its name in another case: the checks below still find one constraint on
  // the server and one registered row.
  SR_CREATECONSTRAINT(Value::array({Value("ID")}), "parent", Value::array({Value("ID")}), "PARENT_PK");
  createOpen("child", Value::array({field("REF", "C", 4, 0), field("QTY", "N", 3, 0)}));
  // The column is written "Ref" to show that the registry keeps the caller's spelling of source
  // columns, while table and constraint names are stored in upper case.
  SR_CREATECONSTRAINT(Value::array({Value("Ref")}), "parent", Value::array({Value("ID")}), "child_fk");

  // MySQL calls every primary key PRIMARY whatever name it is given, so the given name can be read
  // back only from the registry.
  EXPECT_EQ(serverConstraints("parent"), (Rows{{pg() ? "PARENT_PK" : "PRIMARY", "PK"}}));
  EXPECT_EQ(serverConstraints("child"), (Rows{{"CHILD_FK", "FK"}}));
  EXPECT_EQ(registered(), (Rows{{"CHILD", "PARENT", "CHILD_FK", "FK"}, {"PARENT", "PARENT", "PARENT_PK", "PK"}}));
  EXPECT_EQ(registeredColumns("SR_MGMNTCONSTRSRCCOLS", "SOURCECOLUMN_"),
            (Rows{{"CHILD", "CHILD_FK", "01", "Ref"}, {"PARENT", "PARENT_PK", "01", "ID"}}));
  EXPECT_EQ(registeredColumns("SR_MGMNTCONSTRTGTCOLS", "TARGETCOLUMN_"),
            (Rows{{"CHILD", "CHILD_FK", "01", "ID"}, {"PARENT", "PARENT_PK", "01", "ID"}}));

  EXPECT_TRUE(SR_DROPCONSTRAINT("nothing_here").asLogical());
  // The child was opened last and is still current, so the parent has to be selected before its
  // key is dropped.
  ASSERT_TRUE(platform::dbSelectArea(std::string_view("PARENT")));
  // With true, the foreign keys that refer to this key go as well. The server would refuse to drop
  // the primary key while CHILD_FK still stands on it.
  EXPECT_TRUE(SR_DROPCONSTRAINT("parent_pk", true).asLogical());
  EXPECT_EQ(serverConstraints("parent"), Rows{});
  EXPECT_EQ(serverConstraints("child"), Rows{});
  EXPECT_EQ(registered(), Rows{});
  EXPECT_EQ(registeredColumns("SR_MGMNTCONSTRSRCCOLS", "SOURCECOLUMN_"), Rows{});
}

// The registered type decides the statement, so a primary key dropped
// without cascading is dropped as one on MySQL too.
TEST_P(ColumnRulesDb, APrimaryKeyDropsWithoutCascadingAndAHostileNameIsQuoted) {
  // The table name holds a string quote, the column is a reserved word, and the constraint name
  // below holds the identifier quotes of both servers. Each has to be quoted in its own way in the
  // DDL and in the registry's SQL.
  createOpen("o'k", Value::array({field("ORDER", "C", 4, 0)}));
  const std::string name = "k\"ey`; x";
  SR_CREATECONSTRAINT(Value::array({Value("ORDER")}), object().cFileName, Value::array({Value("ORDER")}), name);
  EXPECT_EQ(serverConstraints(object().cFileName).size(), 1u);
  EXPECT_EQ(registered().size(), 1u);
  EXPECT_TRUE(SR_DROPCONSTRAINT(name, false).asLogical());
  EXPECT_EQ(serverConstraints(object().cFileName), Rows{});
  EXPECT_EQ(registered(), Rows{});
}

// A logical column cannot take the NOT NULL rule, so a primary key over it stops with sub code 30
// before any constraint is made. Two source columns against one target column stop with 29.
// ADD_FAILURE catches the case where the call returns normally and the catch block is skipped.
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

// An order asked to carry a key constraint makes the order, then the
// constraint over the key's columns cut to the target's list.
TEST_P(ColumnRulesDb, AnOrderCreatedWithAKeyConstraintMakesBoth) {
  createOpen("parent", Value::array({field("ID", "C", 4, 0), field("NAME", "C", 10, 0)}));
  exec("INSERT INTO parent (id, name, sr_deleted) VALUES ('P1', 'a', ' '), ('P2', 'b', ' ')");
  orderWithConstraint("pbag", "ID", "parent_pk", "parent", {"ID"});
  createOpen("child", Value::array({field("REF", "C", 4, 0), field("QTY", "N", 3, 0)}));
  exec("INSERT INTO child (ref, qty, sr_deleted) VALUES ('P1', 1, ' '), ('P2', 2, ' ')");
  // The key has two columns, REF and QTY, and the target list has one, so the constraint covers
  // REF alone while the index keeps both.
  orderWithConstraint("cbag", "REF+STR(QTY,3)", "child_fk", "PARENT", {"ID"});

  EXPECT_EQ(serverConstraints("parent"), (Rows{{pg() ? "PARENT_PK" : "PRIMARY", "PK"}}));
  EXPECT_EQ(nullable("parent", "id"), "NO");
  EXPECT_EQ(serverConstraints("child"), (Rows{{"CHILD_FK", "FK"}}));
  EXPECT_EQ(registered(), (Rows{{"CHILD", "PARENT", "CHILD_FK", "FK"}, {"PARENT", "PARENT", "PARENT_PK", "PK"}}));
  EXPECT_EQ(registeredColumns("SR_MGMNTCONSTRSRCCOLS", "SOURCECOLUMN_"),
            (Rows{{"CHILD", "CHILD_FK", "01", "REF"}, {"PARENT", "PARENT_PK", "01", "ID"}}));
  // The index still starts with REF, which InnoDB needs for the foreign key that stands on it.
  EXPECT_EQ(orderRegistry("CHILD"), (Rows{{"CBAG", "\"REF\",\"QTY\",\"SR_RECNO\""}}));
  EXPECT_EQ(platform::OrdCount(), 1);

  // Made again: one order, one constraint (MySQL drops the old one first,
  // which the index it stands on needs).
  orderWithConstraint("cbag", "REF+STR(QTY,3)", "child_fk", "PARENT", {"ID"});
  EXPECT_EQ(serverConstraints("child"), (Rows{{"CHILD_FK", "FK"}}));
  EXPECT_EQ(registered().size(), 2u);
  EXPECT_EQ(orderRegistry("CHILD").size(), 1u);
  EXPECT_EQ(platform::OrdCount(), 1);
  exec("INSERT INTO parent (id, name, sr_deleted) VALUES ('P3', 'c', ' ')");
  // No parent row has 'ZZ', so the refusal shows that the constraint made the second time is
  // really enforced.
  EXPECT_NE(conn_->Exec("INSERT INTO child (ref, qty, sr_deleted) VALUES ('ZZ', 9, ' ')", false), sql::rc::Ok)
      << "the server keeps the key";
  // PostgreSQL refuses further statements in a transaction after an error until it is rolled back.
  conn_->RollBack();
}

// A constraint the lists or the server refuse takes its order with it:
// nothing of either stays, as for any order that fails.
TEST_P(ColumnRulesDb, AnOrderWhoseConstraintIsRefusedLeavesNothingOfEither) {
  createOpen("parent", Value::array({field("ID", "C", 4, 0)}));
  exec("INSERT INTO parent (id, sr_deleted) VALUES ('P1', ' ')");
  SR_CREATECONSTRAINT(Value::array({Value("ID")}), "parent", Value::array({Value("ID")}), "parent_pk");
  createOpen("child", Value::array({field("REF", "C", 4, 0), field("QTY", "N", 3, 0)}));
  // One set of rows serves both server refusals: 'ZZ' is missing from the parent, which breaks the
  // foreign key, and it appears twice, which breaks the primary key.
  exec("INSERT INTO child (ref, qty, sr_deleted) VALUES ('P1', 1, ' '), ('ZZ', 2, ' '), ('ZZ', 3, ' ')");
  const auto indexesBefore = indexes(*conn_, "child");
  const Rows registeredBefore = registered();
  // A subCode of 0 and an empty text stand for a refusal worded by the server, which differs
  // between servers and is not compared.
  struct Case {
    const char* why;
    const char* key;
    const char* name;
    const char* target;
    std::vector<std::string> columns;
    int subCode;
    const char* text;
  };
  const Case cases[] = {
      {"a target list longer than the key's",
       "REF",
       "child_fk",
       "PARENT",
       {"ID", "NAME"},
       29,
       "Invalid columns lists in constraints creating Table: CHILD Index columns list: REF Constraint columns "
       "list: ID,NAME"},
      {"a key value the target lacks", "REF", "child_fk", "PARENT", {"ID"}, 0, ""},
      {"a primary key over repeated values", "REF", "child_pk", "CHILD", {"REF"}, 0, ""},
  };
  // The cases share one open area, so anything left behind by one would also show in the next.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.why);
    try {
      orderWithConstraint("cbag", k.key, k.name, k.target, k.columns);
      ADD_FAILURE() << "no error";
    } catch (const platform::Error& e) {
      if (k.subCode) {
        EXPECT_EQ(e.subCode, k.subCode);
      }
      // An empty text is found at position 0, so this check passes for the server's own refusals.
      EXPECT_NE(e.description.find(k.text), std::string::npos) << e.description;
    }
    EXPECT_EQ(indexes(*conn_, "child"), indexesBefore);
    EXPECT_EQ(orderRegistry("CHILD"), Rows{});
    EXPECT_EQ(serverConstraints("child"), Rows{});
    EXPECT_EQ(registered(), registeredBefore);
    EXPECT_EQ(nullable("child", "ref"), "YES") << "the primary key's NOT NULL goes with it";
    EXPECT_EQ(platform::OrdCount(), 0);
  }
}

// The server accepts the constraint and the driver's catalogue then refuses
// its row (here a trigger on the table of source columns): the constraint
// is taken back from the server, and the order with it.
TEST_P(ColumnRulesDb, AConstraintTheCatalogueRefusesIsTakenBackFromTheServer) {
  createOpen("parent", Value::array({field("ID", "C", 4, 0)}));
  exec("INSERT INTO parent (id, sr_deleted) VALUES ('P1', ' ')");
  SR_CREATECONSTRAINT(Value::array({Value("ID")}), "parent", Value::array({Value("ID")}), "parent_pk");
  createOpen("child", Value::array({field("REF", "C", 4, 0)}));
  // The child's value exists in the parent, so the server has no reason to refuse the key and the
  // only failure left is the catalogue's.
  exec("INSERT INTO child (ref, sr_deleted) VALUES ('P1', ' ')");
  const auto indexesBefore = indexes(*conn_, "child");
  const Rows registeredBefore = registered();
  // The trigger comes after parent_pk is made, since registering that key writes to the same
  // table. PostgreSQL needs a function for the trigger to call, with the quotes inside its body
  // doubled; MySQL takes the statement directly.
  if (pg()) {
    exec(
        "CREATE FUNCTION refuse_row() RETURNS trigger LANGUAGE plpgsql AS "
        "'BEGIN RAISE EXCEPTION ''the catalogue refuses''; END'");
    exec("CREATE TRIGGER refuse_row BEFORE INSERT ON SR_MGMNTCONSTRSRCCOLS FOR EACH ROW EXECUTE FUNCTION refuse_row()");
  } else {
    exec(
        "CREATE TRIGGER refuse_row BEFORE INSERT ON SR_MGMNTCONSTRSRCCOLS FOR EACH ROW "
        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'the catalogue refuses'");
  }

  try {
    orderWithConstraint("cbag", "REF", "child_fk", "PARENT", {"ID"});
    ADD_FAILURE() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_NE(e.description.find("the catalogue refuses"), std::string::npos) << e.description;
  }
  EXPECT_EQ(serverConstraints("child"), Rows{});
  EXPECT_EQ(registered(), registeredBefore);
  // This table has no trigger, so a CHILD row here would mean that registration was only half
  // undone.
  EXPECT_EQ(registeredColumns("SR_MGMNTCONSTRTGTCOLS", "TARGETCOLUMN_"), (Rows{{"PARENT", "PARENT_PK", "01", "ID"}}));
  EXPECT_EQ(indexes(*conn_, "child"), indexesBefore);
  EXPECT_EQ(orderRegistry("CHILD"), Rows{});
  EXPECT_EQ(platform::OrdCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Servers, ColumnRulesDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         sql::testing::paramName);

}  // namespace
}  // namespace vorel::sqlarea
