// Go-to and its special record numbers, empty tables, the ring shortcut, the
// cache of a second area after a write, and counting.
#include "platform/error/error.hpp"
#include "tests/source/sqlarea/area_on_server.hpp"

namespace vorel::sqlarea::test {
namespace {

class Positioning : public AreaOnServer {};

TEST_P(Positioning, GoToSpecialAndMissingRecords) {
  createTable(plainRows(30));
  SR_WORKAREA& wa = openArea();
  goTo(7);
  EXPECT_EQ(recno(), 7);
  EXPECT_FALSE(eof());
  EXPECT_EQ(takeSent().size(), 1u);

  // The record the area stands on: nothing is sent unless forced.
  goTo(7);
  EXPECT_TRUE(takeSent().empty());
  wa.sqlGoTo(Value(7), true);
  EXPECT_EQ(takeSent().size(), 1u);

  // 0 and 99999999 both give the blank row, without a statement.
  for (RecNo blank : {RecNo{0}, RecNo{99999999}}) {
    goTo(7);
    takeSent();
    goTo(blank);
    EXPECT_TRUE(takeSent().empty()) << blank;
    EXPECT_TRUE(wa.position.INFO_BOF() && wa.position.INFO_EOF()) << blank;
    EXPECT_EQ(recno(), 31) << blank;
    EXPECT_TRUE(wa.aLocalBuffer[static_cast<std::size_t>(column("CODIGO") - 1)].asText().find_first_not_of(' ') ==
                std::string::npos);
  }

  // A record that does not exist: the phantom record, at both ends.
  goTo(5000);
  EXPECT_TRUE(wa.position.INFO_BOF());
  EXPECT_TRUE(wa.position.INFO_EOF());
  EXPECT_EQ(recno(), 31);
  // ... or error 6 when the switch asks for it.
  sql::SR_ERRORONGOTOTOINVALIDRECORD(Value(true));
  try {
    goTo(5000);
    ADD_FAILURE() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.subCode, 6);
    EXPECT_EQ(e.genCode, 99);
    EXPECT_NE(e.description.find("Invalid record number : 5000"), std::string::npos) << e.description;
  }
}

TEST_P(Positioning, EmptyTable) {
  createTable({});
  SR_WORKAREA& wa = openArea();
  goTop();
  EXPECT_TRUE(wa.position.INFO_BOF());
  EXPECT_TRUE(wa.position.INFO_EOF());
  EXPECT_EQ(recno(), 1);
  goBottom();
  EXPECT_TRUE(wa.position.INFO_BOF() && wa.position.INFO_EOF());
  skip(1);
  skip(-1);
  EXPECT_EQ(recno(), 1);
}

// A go-bottom that finds nothing keeps the row it stood on in the buffers,
// but the area is on the phantom record, which is never deleted.
TEST_P(Positioning, AnEmptyResultIsThePhantomAlsoFromADeletedRow) {
  std::vector<TestRow> rows = plainRows(5);
  rows[2].deleted = true;
  createTable(rows);
  SR_WORKAREA& wa = openArea();
  goTo(3);
  ASSERT_TRUE(wa.position.INFO_DELETED());
  wa.cFilter = "A." + q("SR_RECNO") + " > 100";
  for (const bool top : {false, true}) {
    goTo(3);
    top ? wa.sqlGoTop() : wa.sqlGoBottom();
    EXPECT_TRUE(wa.position.atBothEnds()) << top;
    EXPECT_FALSE(wa.position.INFO_DELETED()) << top;
  }
}

TEST_P(Positioning, GoTopIsServedByTheRingWhileTheTopRowIsItsBegin) {
  createTable(plainRows(60));
  openArea();
  goTop();
  skip(15);
  EXPECT_EQ(recno(), 16);
  takeSent();
  goTop();
  EXPECT_EQ(recno(), 1);
  EXPECT_TRUE(takeSent().empty());
  goBottom();
  EXPECT_EQ(recno(), 60);
  EXPECT_EQ(takeSent().size(), 1u) << "go-bottom reads its row";
}

TEST_P(Positioning, AnotherAreaOnTheWrittenRowTakesItAndReadsAFreshPage) {
  createTable(plainRows(40));
  SR_WORKAREA& writer = openArea();
  std::unique_ptr<SR_WORKAREA> writerArea = std::move(wa_);
  SR_WORKAREA& reader = openArea();
  goTop();
  skip(4);
  ASSERT_EQ(reader.position.INFO_RECNO(), 5);

  writer.sqlGoTo(Value(5));
  const std::size_t codigo = static_cast<std::size_t>(column("CODIGO") - 1);
  writer.aLocalBuffer[codigo] = Value("WRITTEN");
  conn().Exec("UPDATE " + table_ + " SET codigo = 'WRITTEN' WHERE sr_recno IN (5, 6)", true);
  writer.CheckCache(reader);
  EXPECT_EQ(reader.aLocalBuffer[codigo].asText(), "WRITTEN");
  EXPECT_EQ(reader.ring.INFO_CACHE_BEGIN(), 0);
  takeSent();
  skip(1);
  EXPECT_EQ(recno(), 6);
  EXPECT_EQ(takeSent().size(), 1u);
  EXPECT_EQ(getFieldValue(reader, column("CODIGO")).asText().substr(0, 7), "WRITTEN") << "row 6 came from the database";
}

TEST_P(Positioning, KeyCountWithRestrictions) {
  std::vector<TestRow> rows = plainRows(90);
  for (TestRow& r : rows) r.deleted = r.recno % 3 == 0;
  createTable(rows);
  SR_WORKAREA& wa = openArea();
  wa.cFilter = "A." + q("SR_RECNO") + " <= 60";
  EXPECT_EQ(wa.sqlKeyCount(), 60);
  EXPECT_EQ(wa.sqlKeyCount(false), 90);
  platform::setSetting(platform::Set::Deleted, Value(true));
  EXPECT_EQ(wa.sqlKeyCount(), 40);
  wa.aRecnoFilter = {62, 63, 64};
  EXPECT_EQ(wa.sqlKeyCount(), 42) << "listed rows that are deleted stay uncounted";
  const std::string last = takeSent().back();
  EXPECT_NE(last.find("/* dbCount() */"), std::string::npos) << last;
}

INSTANTIATE_TEST_SUITE_P(Servers, Positioning, ::testing::Values(DbKind::PostgreSQL, DbKind::MariaDB), paramName);

}  // namespace
}  // namespace vorel::sqlarea::test
