// The same 500 rows in a DBF table with NTX indexes and in a SQL table, with
// orders over keys that only a synthetic key column can hold: walked in both
// directions, the SQL orders visit the records in the NTX order. The rows mix
// letter case, accents, blanks and empty dates, and the keys descend a date
// and a record number, so every byte of the key counts. The DBF and NTX
// files are read by independent readers as well.

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/table/db_functions.hpp"
#include "platform/value/date.hpp"
#include "tests/source/sqlarea/area_db_fixture.hpp"
#include "tests/support/ntx_walker.hpp"
#include "tests/support/shell_command.hpp"

namespace vorel::sqlarea {
namespace {

using Recnos = std::vector<long long>;

const char* const kKeys[] = {"c801+C014+DESCEND(DTOS(C112))+C113", "c037+c501+c502+c012+descend(str(recno()))"};

Value structure() {
  using dbtest::field;
  return Value::array({field("C801", "C", 6, 0), field("C014", "C", 4, 0), field("C112", "D", 8, 0),
                       field("C113", "C", 3, 0), field("C037", "C", 5, 0), field("C501", "C", 3, 0),
                       field("C502", "C", 3, 0), field("C012", "C", 4, 0)});
}

// Field values of record n, from a fixed sequence: ties of whole keys are
// frequent, so the record-number part of a key decides their order too.
std::vector<Value> record(std::uint32_t& seed) {
  // Latin-1 texts: capital A acute, small a acute, e acute, n tilde.
  static const char* const words[] = {"abc",
                                      "ABC",
                                      "Abc",
                                      "\xC1"
                                      "bc",
                                      "\xE1"
                                      "bc",
                                      "abd",
                                      "ab",
                                      "\xE9t\xE9",
                                      "ete",
                                      "Ete",
                                      "z",
                                      "Z",
                                      "\xF1u",
                                      "nu",
                                      "Nu",
                                      "",
                                      "0",
                                      "9",
                                      "a b"};
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fffu;
  };
  auto word = [&] { return Value(std::string(words[next() % (sizeof words / sizeof *words)])); };
  std::vector<Value> out{word(), word()};
  out.push_back(next() % 9 == 0
                    ? Value(platform::Date{})
                    : Value(platform::makeDate(2019 + static_cast<int>(next() % 3), 1 + static_cast<int>(next() % 12),
                                               1 + static_cast<int>(next() % 28))));
  for (int i = 0; i < 5; ++i) out.push_back(word());
  return out;
}

void fill(std::size_t rows) {
  std::uint32_t seed = 19;
  for (std::size_t r = 0; r < rows; ++r) {
    ASSERT_TRUE(platform::dbAppend());
    const std::vector<Value> values = record(seed);
    for (std::size_t f = 0; f < values.size(); ++f) platform::FieldPut(f + 1, values[f]);
  }
  platform::dbCommit();
}

struct Walks {
  Recnos forward, backward;
  bool operator==(const Walks&) const = default;
};

// Both walks of every order of the current area, in the order of kKeys.
std::vector<Walks> walkOrders() {
  std::vector<Walks> out;
  for (int order = 1; order <= 2; ++order) {
    platform::OrdSetFocus(Value(order));
    Walks w;
    for (platform::dbGoTop(); !platform::Eof(); platform::dbSkip(1)) w.forward.push_back(platform::RecNo());
    for (platform::dbGoBottom(); !platform::Bof(); platform::dbSkip(-1)) w.backward.push_back(platform::RecNo());
    out.push_back(std::move(w));
  }
  return out;
}

void PrintTo(const Walks& w, std::ostream* os) {
  *os << w.forward.size() << " forward, " << w.backward.size() << " backward";
  for (std::size_t i = 0; i < w.forward.size() && i < 12; ++i) *os << (i ? " " : ": ") << w.forward[i];
}

constexpr std::size_t kRows = 500;

class OrderWalksDb : public dbtest::AreaDb {
 protected:
  bool withCatalogue() const override { return true; }
  void SetUp() override {
    AreaDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    platform::dbCreate("walk.dbf", structure());
    ASSERT_TRUE(platform::dbUseArea(true, "DBFNTX", "walk.dbf", "D"));
    fill(kRows);
    platform::OrdCreate("walk1.ntx", "", kKeys[0]);
    platform::OrdCreate("walk2.ntx", "", kKeys[1]);
    ntxWalks_ = walkOrders();
    platform::dbCloseAll();
  }
  void TearDown() override {
    platform::dbCloseAll();
    AreaDb::TearDown();
  }

  std::string python(const std::string& script, const std::string& argument) {
    vorel::test::writeBytes("check.py", script);
    const vorel::test::Outcome run = vorel::test::shell("/usr/bin/python3 check.py " + argument + " 2>&1");
    EXPECT_EQ(run.status, 0) << run.out;
    return run.out;
  }

  // The same rows in a SQL table on the connection, the same orders on it.
  std::vector<Walks> sqlWalks(sql::SR_CONNECTION& c) {
    platform::dbCreate("walk", structure(), "SQLAREA", true, "S", {}, c.nID, true);
    fill(kRows);
    for (const char* key : kKeys) platform::OrdCreate(key == kKeys[0] ? "walk1" : "walk2", "", key);
    return walkOrders();
  }

  std::vector<Walks> ntxWalks_;
};

TEST_P(OrderWalksDb, SyntheticOrdersWalkAsTheNtxIndexesOfTheirKeys) {
  ASSERT_EQ(ntxWalks_.size(), 2u);
  ASSERT_EQ(ntxWalks_[0].forward.size(), kRows);
  // The independent readers: the records as written, the NTX files in the
  // order the DBF driver walked them.
  const std::string records = python(
      "import dbf, sys\nt = dbf.Table(sys.argv[1], codepage='cp1252')\nt.open(dbf.READ_ONLY)\n"
      "print(len(t), sum(1 for r in t if r.c801.rstrip() == 'abc'), sum(1 for r in t if r.c801.rstrip() == "
      "'\\xc1bc'))\n",
      "walk.dbf");
  std::uint32_t seed = 19;
  std::size_t abc = 0, accented = 0;
  for (std::size_t r = 0; r < kRows; ++r) {
    const std::string first = record(seed)[0].asText();
    abc += first == "abc";
    accented += first ==
                "\xC1"
                "bc";
  }
  EXPECT_EQ(records, std::to_string(kRows) + " " + std::to_string(abc) + " " + std::to_string(accented) + "\n");
  for (int n = 0; n < 2; ++n) {
    vorel::test::writeBytes("walk.py", vorel::test::kNtxWalker);
    const std::string out =
        python("import runpy, sys\nrunpy.run_path('walk.py')\n", "walk" + std::to_string(n + 1) + ".ntx");
    Recnos inFile;
    for (std::size_t at = out.find('\n'); at != std::string::npos && at + 1 < out.size();) {
      const std::size_t end = out.find('\n', at + 1);
      const std::string line = out.substr(at + 1, end - at - 1);
      inFile.push_back(std::stoll(line.substr(line.rfind('|') + 1)));
      at = end;
    }
    EXPECT_EQ(inFile, ntxWalks_[static_cast<std::size_t>(n)].forward) << kKeys[n];
  }

  const std::vector<Walks> sql = sqlWalks(*conn_);
  for (int n = 0; n < 2; ++n) EXPECT_EQ(sql[n], ntxWalks_[n]) << kKeys[n];

  // Without the byte-order collation the server's own rules reorder the
  // keys (MariaDB's default collation ignores case and accents).
  if (!pg()) {
    exec("ALTER TABLE walk MODIFY indkey_001 CHAR(36) CHARACTER SET latin1 COLLATE latin1_swedish_ci");
    platform::dbCloseAll();
    ASSERT_TRUE(platform::dbUseArea(true, "SQLAREA", "walk", "S", true, false, "", conn_->nID));
    EXPECT_NE(walkOrders()[0], ntxWalks_[0]) << "the test would not see a wrong collation";
  }
}

TEST_P(OrderWalksDb, InAnIcuDatabaseToo) {
  if (!pg()) GTEST_SKIP() << "ICU as a database's locale provider is PostgreSQL's";
  test::TempDatabase icu;
  std::string why;
  if (!icu.create(test::DbKind::PostgreSQL, db_.admin(), why,
                  " TEMPLATE template0 ENCODING 'UTF8' LOCALE_PROVIDER icu ICU_LOCALE 'en-US' LOCALE 'C'"))
    GTEST_SKIP() << "this server makes no ICU database: " << why;
  dbName_ = icu.name();
  sql::SR_CONNECTION& c = connect();
  EXPECT_EQ(rows(c, "SELECT datlocprovider FROM pg_database WHERE datname = current_database()")[0][0], "i");
  const std::vector<Walks> sql = sqlWalks(c);
  for (int n = 0; n < 2; ++n) EXPECT_EQ(sql[n], ntxWalks_[n]) << kKeys[n];

  // The database's own collation puts the keys elsewhere.
  platform::dbCloseAll();
  c.Exec("ALTER TABLE walk ALTER COLUMN indkey_001 TYPE CHAR(36) COLLATE \"default\"", true);
  c.Commit();
  ASSERT_TRUE(platform::dbUseArea(true, "SQLAREA", "walk", "S", true, false, "", c.nID));
  EXPECT_NE(walkOrders()[0], ntxWalks_[0]) << "the test would not see a wrong collation";
  platform::dbCloseAll();
}

INSTANTIATE_TEST_SUITE_P(Servers, OrderWalksDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         sql::testing::paramName);

}  // namespace
}  // namespace vorel::sqlarea
