// Cases where a literal reading of the paging rules loses or repeats rows.
#include "platform/error/error.hpp"
#include "tests/source/sqlarea/area_on_server.hpp"

namespace vorel::sqlarea::test {
namespace {

class Faults : public AreaOnServer {};

// The page after a row that has gone starts with the next row: it is kept.
TEST_P(Faults, PageKeepsItsFirstRowWhenTheCurrentRowHasGone) {
  createTable(plainRows(50));
  openArea();
  goTo(10);
  conn().Exec("DELETE FROM " + table_ + " WHERE sr_recno = 10", true);
  conn().Commit();
  skip(1);
  EXPECT_EQ(recno(), 11);
}

// A go-to may land on a row the SQL filter rejects; the page read from it
// does not begin with that row.
TEST_P(Faults, PageKeepsItsFirstRowAfterAGoToOutsideTheFilter) {
  createTable(plainRows(50));
  SR_WORKAREA& wa = openArea();
  wa.cFilter = "A." + q("SR_RECNO") + " <> 20";
  goTo(20);
  skip(1);
  EXPECT_EQ(recno(), 21);
}

// Record numbers admitted by list are part of the restriction: each row is
// visited once, in order, on both servers.
TEST_P(Faults, RecordListRowsAreVisitedOnce) {
  createTable(plainRows(600));
  SR_WORKAREA& wa = openArea();
  wa.cFilter = "A." + q("SR_RECNO") + " > 100";
  wa.aRecnoFilter = {3, 5};
  goTop();
  std::vector<RecNo> seen;
  while (!eof() && seen.size() < 1000) {
    seen.push_back(recno());
    skip(1);
  }
  std::vector<RecNo> expected{3, 5};
  for (RecNo r = 101; r <= 600; ++r) expected.push_back(r);
  EXPECT_EQ(seen, expected);
}

// With a page size of 120 the second page ends exactly on slot 600, and its
// extra row goes to slot 1, where the first row was. Walking back there must
// show the first row again, not the one that took its slot.
TEST_P(Faults, PageEndingOnSlot600DoesNotCoverTheFirstRow) {
  createTable(plainRows(700));
  sql::SR_FETCHSIZE(Value(120));
  SR_WORKAREA& wa = openArea();
  goTop();
  skip(120);
  ASSERT_EQ(recno(), 121);
  EXPECT_EQ(wa.ring.INFO_CACHE_END(), 600);
  skip(-120);
  EXPECT_EQ(recno(), 1);
  skip(599);
  EXPECT_EQ(recno(), 600);
  skip(-599);
  EXPECT_EQ(recno(), 1);
}

// The switch to whole-row reads re-reads the current record; a change made
// to it is written first instead of being dropped.
TEST_P(Faults, SwitchToWholeRowsWritesThePendingChange) {
  createTable(plainRows(100));
  SR_WORKAREA& wa = openArea();
  const int codigo = column("CODIGO"), nome = column("NOME"), valor = column("VALOR");
  goTop();
  getFieldValue(wa, codigo);
  for (int i = 0; i < 10; ++i) skip(1);
  for (int row = 0; row < 6; ++row) {
    getFieldValue(wa, nome);
    skip(1);
  }
  // Row 17: a field is changed, then an unselected one is read.
  wa.aLocalBuffer[static_cast<std::size_t>(codigo - 1)] = Value("CHANGED");
  wa.aInfo.INFO_HOT = true;
  getFieldValue(wa, valor);
  Value rows = Value::array();
  conn().Exec("SELECT codigo FROM " + table_ + " WHERE sr_recno = 17", true, true, &rows);
  EXPECT_EQ(rows.at(1).at(1).asText().substr(0, 7), "CHANGED");
}

INSTANTIATE_TEST_SUITE_P(Servers, Faults, ::testing::Values(DbKind::PostgreSQL, DbKind::MariaDB), paramName);

}  // namespace
}  // namespace vorel::sqlarea::test
