// Scans through the ring on both servers: the statements a forward scan
// sends, the way back from the phantom record, deleted rows, ordered scans
// with NULL keys, and the single-column reads of unselected columns.
#include "tests/source/sqlarea/area_on_server.hpp"

namespace vorel::sqlarea::test {
namespace {

std::string limitOf(const std::string& statement) {
  const std::size_t at = statement.rfind(" LIMIT ");
  if (at == std::string::npos) return "none";
  std::string n = statement.substr(at + 7, 5);
  n.erase(0, n.find_first_not_of(' '));
  return n;
}

class Scan : public AreaOnServer {};

TEST_P(Scan, ForwardScanReadsGrowingPagesAndNothingAfterTheBottom) {
  createTable(plainRows(1000));
  openArea();
  goTop();
  std::vector<RecNo> seen;
  while (!eof()) {
    seen.push_back(recno());
    skip(1);
  }
  std::vector<RecNo> expected(1000);
  for (int i = 0; i < 1000; ++i) expected[static_cast<std::size_t>(i)] = i + 1;
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(recno(), 1001) << "the phantom record follows the highest record number";
  EXPECT_FALSE(bof());

  const std::vector<std::string> s = takeSent();
  ASSERT_EQ(s.size(), 4u);
  std::vector<std::string> limits;
  for (const std::string& st : s) limits.push_back(limitOf(st));
  // The full-size page asks for the pages after it as well: as many as
  // leave 1 MB of rows of this width waiting, nine.
  EXPECT_EQ(limits, (std::vector<std::string>{"12", "102", "432", "4502"}));
  const std::string t = q(table_), r = q("SR_RECNO");
  EXPECT_EQ(s[0], "SELECT A.* FROM " + t + " A  ORDER BY A." + r + "  LIMIT    12 /* GoTop */");
  if (pg())
    EXPECT_EQ(s[1], "SELECT * FROM (SELECT A.* FROM " + t + " A  WHERE A." + r + " >= 10 ORDER BY A." + r +
                        "  LIMIT   102 ) TMP1 ORDER BY " + r + "  LIMIT   102 /* Skip FWD */");
  else
    EXPECT_EQ(s[1],
              "SELECT A.* FROM " + t + " A  WHERE A." + r + " >= 10 ORDER BY A." + r + "  LIMIT   102 /* Skip FWD */");
  EXPECT_NE(s[3].find(">= 540"), std::string::npos) << s[3];

  // A second go-top is served by the ring while the top row is its begin...
  skip(1);
  EXPECT_TRUE(takeSent().empty()) << "no statement past a known bottom";
  goTop();
  // ... which it no longer is once the scan wrapped the ring.
  EXPECT_EQ(recno(), 1);
  EXPECT_EQ(takeSent().size(), 1u);
}

// Long scans, both ways and in an order: every row in its place, and the
// pages after the first full-size one come several to a statement. A
// statement sent in between (an UPDATE of a row not yet read) takes the rows
// waiting away, so the scan reads that row as it is now.
TEST_P(Scan, LongScansReadPagesAheadAndAStatementInBetweenDropsThem) {
  createTable(plainRows(4000));
  openArea();
  std::vector<RecNo> expected(4000);
  for (int i = 0; i < 4000; ++i) expected[static_cast<std::size_t>(i)] = i + 1;
  const std::vector<RecNo> reversed(expected.rbegin(), expected.rend());
  auto forward = [&] {
    std::vector<RecNo> seen;
    for (goTop(); !eof(); skip(1)) seen.push_back(recno());
    return seen;
  };
  auto backward = [&] {
    std::vector<RecNo> seen;
    for (goBottom(); !bof(); skip(-1)) seen.push_back(recno());
    return seen;
  };
  EXPECT_EQ(forward(), expected);
  // The go-top and pages of 100, 430 and 500, then the rest a few thousand
  // rows a statement.
  const std::size_t ahead = takeSent().size();
  EXPECT_EQ(backward(), reversed);
  const std::size_t back = takeSent().size();
  EXPECT_LE(ahead, 5u);
  EXPECT_LE(back, 5u);
  useOrder({"CODIGO"});
  EXPECT_EQ(forward(), expected);
  EXPECT_EQ(backward(), reversed);
  takeSent();

  const int nome = column("NOME");
  goTop();
  getFieldValue(*wa_, nome);  // page reads select the column from now on
  skip(999);
  ASSERT_EQ(recno(), 1000);
  conn().Exec("UPDATE " + table_ + " SET nome = 'changed' WHERE sr_recno = 2500", true);
  skip(1500);
  ASSERT_EQ(recno(), 2500);
  EXPECT_EQ(getFieldValue(*wa_, nome).asText().substr(0, 7), "changed");
  conn().RollBack();
}

TEST_P(Scan, BackwardFromThePhantomRecord) {
  createTable(plainRows(700));
  openArea();
  // Straight after open the area is at both ends: one step back is a go-bottom.
  skip(-1);
  EXPECT_EQ(recno(), 700);
  std::vector<std::string> s = takeSent();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0],
            "SELECT A.* FROM " + q(table_) + " A  ORDER BY A." + q("SR_RECNO") + " DESC  LIMIT    12 /* GoBottom */");

  skip(1);
  EXPECT_TRUE(eof());
  EXPECT_EQ(recno(), 701);
  EXPECT_TRUE(takeSent().empty());

  // From the phantom record back again, then row by row to the top.
  std::vector<RecNo> seen;
  skip(-1);
  while (!bof()) {
    seen.push_back(recno());
    skip(-1);
  }
  ASSERT_EQ(seen.size(), 700u);
  for (std::size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], static_cast<RecNo>(700 - i));
  EXPECT_EQ(recno(), 1) << "skipping before the first row keeps the first row";
  s = takeSent();
  ASSERT_GE(s.size(), 2u);
  EXPECT_NE(s.back().find("/* Skip BWD */"), std::string::npos);
  EXPECT_NE(s.back().find(" DESC "), std::string::npos);
}

TEST_P(Scan, DeletedRowsWithTheFilterOnAndOff) {
  std::vector<TestRow> rows = plainRows(400);
  for (TestRow& r : rows) r.deleted = r.recno % 7 == 0 || r.recno == 1 || r.recno == 400;
  createTable(rows);

  for (const bool hide : {true, false}) {
    SCOPED_TRACE(hide ? "deleted hidden" : "deleted shown");
    platform::setSetting(platform::Set::Deleted, Value(hide));
    openArea();
    goTop();
    std::vector<RecNo> forward;
    while (!eof()) {
      forward.push_back(recno());
      EXPECT_EQ(wa_->position.INFO_DELETED(), rows[static_cast<std::size_t>(recno() - 1)].deleted);
      skip(1);
    }
    EXPECT_EQ(forward, modelOrder(false, hide));
    goBottom();
    std::vector<RecNo> backward;
    while (!bof()) {
      backward.push_back(recno());
      skip(-1);
    }
    std::vector<RecNo> expected = modelOrder(false, hide);
    std::reverse(expected.begin(), expected.end());
    // The last step back lands on the first shown row again, at BOF.
    EXPECT_EQ(backward, expected);
    EXPECT_EQ(recno(), expected.back());
    EXPECT_EQ(wa_->sqlKeyCount(), static_cast<RecNo>(modelOrder(false, hide).size()));
  }
}

TEST_P(Scan, OrderedScanWithNullKeysBothWays) {
  std::vector<TestRow> rows;
  for (int i = 1; i <= 1500; ++i) {
    char code[12];
    std::snprintf(code, sizeof code, "K%04d", (i * 7919) % 211);
    rows.push_back({i, i % 13 == 0 ? std::string() : std::string(code), false});
  }
  createTable(rows);
  openArea();
  useOrder({"CODIGO"});
  const std::vector<RecNo> model = modelOrder(true);
  goTop();
  std::vector<RecNo> forward;
  while (!eof()) {
    forward.push_back(recno());
    skip(1);
  }
  EXPECT_EQ(forward, model);
  std::vector<RecNo> backward;
  skip(-1);
  while (!bof()) {
    backward.push_back(recno());
    skip(-1);
  }
  std::vector<RecNo> reversed(model.rbegin(), model.rend());
  EXPECT_EQ(backward, reversed);
  // Page reads carry the order's keyset predicate, not the record number's.
  bool keyset = false;
  for (const std::string& s : takeSent()) keyset |= s.find(q("CODIGO") + " IS ") != std::string::npos;
  EXPECT_TRUE(keyset) << "the NULL keys were compared as NULL";
}

TEST_P(Scan, LazyReadsThenFullRows) {
  createTable(plainRows(300));
  SR_WORKAREA& wa = openArea();
  const int codigo = column("CODIGO"), nome = column("NOME");
  goTop();
  EXPECT_EQ(getFieldValue(wa, codigo).asText().substr(0, 5), "K1001");
  // The first page after a field was used selects only that field, the
  // record number and the deleted mark.
  for (int i = 0; i < 10; ++i) skip(1);
  std::vector<std::string> s = takeSent();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[1].find(" A.* "), std::string::npos) << s[1];
  EXPECT_NE(s[1].find("A." + q("CODIGO") + ", A." + q("SR_DELETED") + ", A." + q("SR_RECNO") + " FROM"),
            std::string::npos)
      << s[1];

  // An unselected column is read on its own on six rows, then the area
  // switches to full rows.
  for (int row = 0; row < 7; ++row) {
    EXPECT_EQ(getFieldValue(wa, nome).asText().substr(0, 7), "name " + std::to_string(recno())) << row;
    skip(1);
  }
  s = takeSent();
  ASSERT_EQ(s.size(), 8u) << "six single-column reads, the re-read, and the page after the re-read row";
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(s[static_cast<std::size_t>(i)], "SELECT " + q("NOME") + " FROM " + q(table_) + " WHERE " + q("SR_RECNO") +
                                                  " = " + std::to_string(11 + i));
  EXPECT_EQ(s[6], "SELECT A.* FROM " + q(table_) + " A  WHERE A." + q("SR_RECNO") + " = 17  /* GoTo */");
  EXPECT_TRUE(wa.lAllColumnsSelected);
  EXPECT_NE(s[7].find("SELECT A.* FROM"), std::string::npos) << s[7];
  // From now on pages read whole rows.
  while (!eof()) skip(1);
  for (const std::string& st : takeSent()) EXPECT_NE(st.find(" A.* "), std::string::npos) << st;
}

// Rows 1..150 short, 151..190 with a memo of 400 KB: the ring holds at most
// its bound of bytes and one row more wherever a scan stands. The page that
// runs from the short rows into the wide ones stops at the bound; the pages
// after it are short.
TEST_P(Scan, WideRowsKeepTheRingWithinItsBytes) {
  constexpr int kRows = 190, kFirstWide = 151;
  constexpr std::size_t kMemo = 400 * 1024;
  conn().Exec("CREATE TABLE " + table_ + " (codigo char(10) NULL, obs " + (pg() ? "text" : "mediumtext") +
                  " NULL, sr_deleted char(1) NOT NULL DEFAULT ' ', sr_recno numeric(15,0) NOT NULL UNIQUE)",
              true);
  const auto memoOf = [](int recno) {
    return recno < kFirstWide ? std::string("curta") : std::string(kMemo, static_cast<char>('a' + recno % 26));
  };
  for (int i = 1; i <= kRows; ++i)
    conn().Exec("INSERT INTO " + table_ + " (codigo, obs, sr_recno) VALUES ('K" + std::to_string(i) + "', '" +
                    memoOf(i) + "', " + std::to_string(i) + ")",
                true);
  conn().Commit();
  rows_ = plainRows(kRows);
  SR_WORKAREA& wa = openArea();
  const int obs = column("OBS");
  ASSERT_GT(obs, 0);

  const std::size_t wideRow = 2 * sizeof(Value) + kMemo + 64;
  const auto held = [&wa] {
    std::size_t bytes = 0;
    for (const Row& r : wa.ring.aCache()) bytes += CacheRing::rowBytes(r);
    return bytes;
  };
  std::size_t most = 0;
  const auto visit = [&](std::vector<RecNo>& seen) {
    seen.push_back(recno());
    ASSERT_EQ(getFieldValue(wa, obs).textOr(""), memoOf(static_cast<int>(recno()))) << recno();
    most = std::max(most, held());
    ASSERT_LE(held(), CacheRing::kHeldBytes + wideRow) << "at record " << recno();
  };

  std::vector<RecNo> forward;
  for (goTop(); !eof(); skip(1)) visit(forward);
  EXPECT_EQ(forward, modelOrder(false));
  EXPECT_GT(most, CacheRing::kHeldBytes / 2) << "the bound was reached, not the table's end";
  std::vector<std::size_t> limits;
  for (const std::string& st : takeSent()) limits.push_back(std::stoul(limitOf(st)));
  ASSERT_GE(limits.size(), 4u);
  EXPECT_EQ(std::vector<std::size_t>(limits.begin(), limits.begin() + 3), (std::vector<std::size_t>{12, 102, 432}));
  const std::size_t wideLimit = CacheRing::kHeldBytes / wideRow + 1;
  for (std::size_t i = 3; i < limits.size(); ++i) EXPECT_LE(limits[i], wideLimit) << "page " << i;

  std::vector<RecNo> backward;
  for (goBottom(); !bof(); skip(-1)) visit(backward);
  std::vector<RecNo> reversed = modelOrder(false);
  std::reverse(reversed.begin(), reversed.end());
  EXPECT_EQ(backward, reversed);
}

INSTANTIATE_TEST_SUITE_P(Servers, Scan, ::testing::Values(DbKind::PostgreSQL, DbKind::MariaDB), paramName);

}  // namespace
}  // namespace vorel::sqlarea::test
