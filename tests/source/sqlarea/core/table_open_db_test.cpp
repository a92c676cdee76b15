// Opening tables and queries made with plain SQL, on both servers.

#include <gtest/gtest.h>

#include "platform/error/error.hpp"
#include "tests/source/sqlarea/area_db_fixture.hpp"

namespace vorel::sqlarea {
namespace {

class TableOpenDb : public dbtest::AreaDb {};

// Each entry joins name and type, so one vector comparison checks which columns the area shows,
// their order and their types: a character column NAME gives "NAME:C".
std::vector<std::string> visibleNames(const SR_WORKAREA& a) {
  std::vector<std::string> out;
  for (const IniField& f : a.shape.aIniFields()) out.push_back(f.name + ":" + f.type);
  return out;
}

TEST_P(TableOpenDb, OpensATableWithoutShowingItsReservedColumns) {
  makeTable("items");
  // Record number 7 is the highest of three rows: the count is 7.
  exec(
      "INSERT INTO items (NAME, QTY, SR_RECNO, SR_DELETED) VALUES ('A', 1, 1, ' '), ('B', 2, 4, ' '), ('C', 3, 7, "
      "' ')");
  auto a = open("items");
  ASSERT_TRUE(a->lOpened);
  EXPECT_EQ(visibleNames(*a), (std::vector<std::string>{"NAME:C", "QTY:N", "BORN:D"}));
  EXPECT_EQ(a->shape.aIniFields()[0].length, 10);
  EXPECT_EQ(a->shape.aIniFields()[1].decimals, 2);
  // Positions and the two hn numbers count from one over the table's columns, while the vectors
  // are indexed from zero: BORN is element 2 at position 3.
  EXPECT_EQ(a->shape.aIniFields()[2].position, 3);
  EXPECT_EQ(a->shape.hnRecno(), 4);
  EXPECT_EQ(a->shape.hnDeleted(), 5);
  EXPECT_EQ(a->aInfo.INFO_RECNO_COLUMN, 4);
  EXPECT_EQ(a->aInfo.INFO_DELETED_COLUMN, 5);
  EXPECT_EQ(a->aInfo.INFO_LAST_RECNO, 7);
  EXPECT_EQ(a->aInfo.INFO_FIELD_COUNT, 5);
  EXPECT_EQ(a->cFileName, "ITEMS");
  EXPECT_EQ(a->cRights.substr(0, 4), "SUID");
  EXPECT_TRUE(a->aInfo.INFO_SHARED);
  EXPECT_TRUE(a->position.INFO_EOF());  // on the phantom record until the first move
  // The phantom record is one past the highest number, 7 + 1 = 8, although the table holds just
  // three rows.
  EXPECT_EQ(a->position.INFO_RECNO(), 8);
  EXPECT_TRUE(a->lGoTopOnFirstInteract);
  EXPECT_EQ(a->cLastMove, "OPEN");
  EXPECT_EQ(a->Optmizer_1e, " LIMIT 1");
  // The limit comes out two above the argument, 10 giving 12, and the padding blanks are part of
  // the compared text.
  EXPECT_EQ(a->Optmizer_ne(10), " LIMIT    12");
  // Element 4 is the column hnDeleted counts as 5, the deleted mark.
  EXPECT_FALSE(a->shape.aFields()[4].nullable);

  const std::string t = trace();
  const std::string q = pg() ? "\"items\"" : "`items`";
  const std::string r = pg() ? "\"sr_recno\"" : "`sr_recno`";
  // The condition 1 = 0 brings no rows, so this statement serves for the column descriptions
  // alone. The two blanks before WHERE belong to the match.
  EXPECT_EQ(occurrences(t, "SELECT A.* FROM " + q + " A  WHERE 1 = 0 /* Open Workarea */"), 1u) << t;
  EXPECT_EQ(
      occurrences(t, pg() ? "SELECT " + r + " FROM " + q + " ORDER BY " + r + " DESC LIMIT 1 /* Counting Records */"
                          : "SELECT MAX( " + r + " ) FROM " + q + " /* Counting Records */"),
      1u)
      << t;

  // The connection knows the area under its table name.
  ASSERT_NE(conn_->oHashActiveWAs.Find("ITEMS"), nullptr);
  EXPECT_EQ(conn_->oHashActiveWAs.Find("ITEMS")->size(), 1u);
}

// The description is asked for once and kept in aTableInfo, while the highest record number is
// read at each open, since rows may have come in between.
TEST_P(TableOpenDb, SecondOpenReusesTheDescriptionAndCountsAgain) {
  makeTable("stock");
  auto first = open("stock");
  ASSERT_TRUE(first->lOpened);
  EXPECT_TRUE(first->lEmptyTable);
  // With no rows the highest number is 0, so the phantom record is 1 and the area stands at both
  // ends.
  EXPECT_EQ(first->position.INFO_RECNO(), 1);
  EXPECT_TRUE(first->position.INFO_BOF());
  // Inserted behind the first area's back: only a new count can tell the second open about number
  // 3.
  exec("INSERT INTO stock (NAME, SR_RECNO, SR_DELETED) VALUES ('X', 3, ' ')");

  // Another case and a trailing blank must still find the kept entry; otherwise aTableInfo would
  // grow to two and the description would be asked for again.
  auto second = open("STOCK ");
  ASSERT_TRUE(second->lOpened);
  EXPECT_EQ(visibleNames(*second), visibleNames(*first));
  EXPECT_EQ(second->shape.hnRecno(), first->shape.hnRecno());
  EXPECT_EQ(second->shape.aEmptyBuffer().size(), 5u);
  EXPECT_EQ(second->aInfo.INFO_LAST_RECNO, 3);
  EXPECT_EQ(conn_->aTableInfo->size(), 1u);
  const std::string t = trace();
  EXPECT_EQ(occurrences(t, "/* Open Workarea */"), 1u) << t;
  // COUNT would answer 1 for the single row numbered 3, so the highest number is what has to be
  // read.
  EXPECT_EQ(occurrences(t, "SELECT COUNT("), 0u) << t;
  EXPECT_EQ(occurrences(t, pg() ? "ORDER BY \"sr_recno\" DESC LIMIT 1 /* Counting Records */" : "SELECT MAX( "), 2u)
      << t;
  EXPECT_EQ(conn_->oHashActiveWAs.Find("STOCK")->size(), 2u);
}

TEST_P(TableOpenDb, RefusesMissingTablesAndTablesWithoutRecordNumbers) {
  makeTable("norecno", false);
  struct Case {
    const char* name;
    int genCode, subCode, osCode;
    std::string text;
  } cases[] = {
      {"ghost", 21, 1001, 2, "Table or View does not exist: GHOST"},
      {"norecno", 99, 24, 0, "RECNO column not found (column / table): SR_RECNO / NORECNO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new area for each case, opened directly so that the error reaches the catch below. After
    // each refusal the connection may hold neither the area nor a description of the table.
    auto a = std::make_shared<SR_WORKAREA>();
    try {
      a->sqlOpenArea(c.name, 1, true, false, "T");
      ADD_FAILURE() << "opened";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.genCode, c.genCode);
      EXPECT_EQ(e.subCode, c.subCode);
      EXPECT_EQ(e.osCode, c.osCode);
      EXPECT_NE(e.description.find(c.text), std::string::npos) << e.description;
    }
    EXPECT_EQ(conn_->oHashActiveWAs.Find(platform::upper(c.name)), nullptr);
    EXPECT_EQ(conn_->aTableInfo->size(), 0u);
  }
}

TEST_P(TableOpenDb, OpensAQueryAreaWithItsRowsNumbered) {
  makeTable("parts");
  exec(
      "INSERT INTO parts (NAME, QTY, SR_RECNO, SR_DELETED) VALUES ('P', 5, 10, ' '), ('Q', 6, 20, ' '), ('R', 7, "
      "30, ' ')");
  // Lower case and a tab after the word still make it a query. QTY > 5 drops P, leaving Q and R.
  auto a = open("select\tNAME, QTY FROM parts WHERE QTY > 5 ORDER BY NAME");
  ASSERT_TRUE(a->lOpened);
  EXPECT_FALSE(a->lISAM);
  EXPECT_TRUE(a->lTableIsSelect);
  EXPECT_EQ(a->cRights, "S0");
  // NAME and QTY plus an added record number column, which numbers the result rows 1 and 2 instead
  // of taking 10, 20 and 30 from the table.
  EXPECT_EQ(a->nFields, 3);
  EXPECT_EQ(a->shape.hnRecno(), 3);
  ASSERT_EQ(a->ring.aCache().size(), 2u);
  EXPECT_EQ(platform::alltrim(a->ring.aCache()[1][0].asText()), "R");
  EXPECT_EQ(a->ring.aCache()[1][2].asInt(), 2);
  EXPECT_EQ(a->aInfo.INFO_LAST_RECNO, 2);
  EXPECT_FALSE(a->position.INFO_EOF());
  EXPECT_EQ(platform::alltrim(a->aLocalBuffer[0].asText()), "Q");
  EXPECT_EQ(conn_->aTableInfo->size(), 0u);  // queries are never cached

  // With its own record numbers the query keeps them.
  auto b = open("SELECT NAME, SR_RECNO FROM parts");
  // SR_RECNO is among the selected columns, so none is added and the last number is the table's
  // own 30.
  EXPECT_EQ(b->nFields, 2);
  EXPECT_EQ(b->aInfo.INFO_LAST_RECNO, 30);

  // An empty result stands on the blank row.
  auto e = open("SELECT NAME FROM parts WHERE 1 = 0");
  EXPECT_TRUE(e->lNoData);
  EXPECT_TRUE(e->position.INFO_BOF());
  EXPECT_EQ(e->aInfo.INFO_LAST_RECNO, 0);

  // SELECT followed by a letter is a table name.
  try {
    open("SELECTED");
    ADD_FAILURE() << "opened";
  } catch (const platform::Error& err) {
    // The same subcode as a missing table, which shows that the text was looked up as a name.
    EXPECT_EQ(err.subCode, 1001);
  }
}

TEST_P(TableOpenDb, FixedCountSendsNoCountStatement) {
  makeTable("fixed");
  SR_SETNLINECOUNTRESULT(Value(42));
  auto a = open("fixed");
  // The fixed number is taken as it stands: the table has no rows, yet the area reports 42 and
  // does not count as empty.
  EXPECT_EQ(a->aInfo.INFO_LAST_RECNO, 42);
  EXPECT_FALSE(a->lEmptyTable);
  EXPECT_EQ(occurrences(trace(), "Counting Records"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Servers, TableOpenDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         sql::testing::paramName);

}  // namespace
}  // namespace vorel::sqlarea
