// Filters on SQL tables through the table engine: which become SQL
// conditions and which run on the client, the rows either way, hostile
// filter texts that must run nothing, the SQL filter set directly and the
// switch of all restrictions.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/error/error.hpp"
#include "platform/expr/expr.hpp"
#include "platform/settings/settings.hpp"
#include "source/sqlarea/filters/filter_functions.hpp"
#include "tests/source/sqlarea/driver_area_db.hpp"

namespace vorel::sqlarea {
namespace {

using Recnos = std::vector<long long>;

class FiltersDb : public dbtest::DriverAreaDb {
 protected:
  void SetUp() override {
    DriverAreaDb::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (int n = 1; n <= 5; ++n)
      exec("UPDATE stock SET BORN = '2024-01-0" + std::to_string(n) + "' WHERE SR_RECNO = " + std::to_string(n));
  }
  void TearDown() override {
    platform::resetSettings();
    DriverAreaDb::TearDown();
  }

  // The records the area shows, from the top down and from the bottom up
  // (given back in top-down order, so both walks compare with one list).
  Recnos walkDown() {
    Recnos out;
    for (platform::dbGoTop(); !platform::Eof(); platform::dbSkip(1)) out.push_back(platform::RecNo());
    return out;
  }
  Recnos walkUp() {
    Recnos out;
    for (platform::dbGoBottom(); !platform::Bof(); platform::dbSkip(-1)) {
      out.insert(out.begin(), platform::RecNo());
      if (out.size() > 10) break;  // a walk that does not stop is a fault, not a hang
    }
    return out;
  }

  void setFilter(const std::string& text, const std::string& blockText) {
    platform::dbSetFilter(platform::compileBlock("{|| " + blockText + " }"), text);
  }

  // The statements since the mark that are neither a read of the table nor
  // the test of a condition.
  std::vector<std::string> othersSince(std::size_t from) const {
    std::vector<std::string> out;
    for (const std::string& s : sentSince(from))
      if (s.rfind("SELECT ", 0) != 0 && s.rfind("COMMIT", 0) != 0 && s.rfind("SAVEPOINT", 0) != 0 &&
          s.rfind("RELEASE SAVEPOINT", 0) != 0 && s.rfind("ROLLBACK TO SAVEPOINT", 0) != 0)
        out.push_back(s);
    return out;
  }
  std::size_t probesSince(std::size_t from) const {
    std::size_t n = 0;
    for (const std::string& s : sentSince(from))
      if (s.find(" WHERE 0 = 1 AND (") != std::string::npos) ++n;
    return n;
  }
};

TEST_P(FiltersDb, FiltersAsSqlOrOnTheClient) {
  exec("UPDATE stock SET SR_DELETED = 'T' WHERE SR_RECNO = 3");
  platform::setSetting(platform::Set::Deleted, Value(false));
  use("M001");
  // Nullable columns: a NULL is the blank or zero it reads as.
  const std::string name = "COALESCE(A." + q("name") + ", '')";
  const std::string qty = "COALESCE(A." + q("qty") + ", 0)";
  const std::string notDeleted = "A." + q("sr_deleted") + " = ' '";
  const std::string hostileLiteral = pg() ? "'x'' OR ''a''=''a'" : "'x\\' OR \\'a\\'=\\'a'";
  const struct {
    const char* text;
    const char* block;  // the caller's compiled filter
    std::string sql;    // empty: the filter runs on the client
    Recnos rows;
  } cases[] = {
      {R"(NAME = "R2")", R"(NAME = "R2")", name + " = 'R2'", {2}},
      {".not. deleted()", "!DELETED()", notDeleted, {1, 2, 4, 5}},
      {".NOT.DELETED()", "!DELETED()", notDeleted, {1, 2, 4, 5}},
      {"  !  Deleted ( )  ", "!DELETED()", notDeleted, {1, 2, 4, 5}},
      {"M001->NAME = 'R4'", "M001->NAME = 'R4'", name + " = 'R4'", {4}},
      {R"(NAME = "R1" .OR. QTY >= 4)",
       R"(NAME = "R1" .OR. QTY >= 4)",
       name + " = 'R1'  OR  " + qty + " >= 4",
       {1, 4, 5}},
      {"QTY + QTY > 5", "QTY + QTY > 5", qty + " + " + qty + " > 5", {3, 4, 5}},
      {R"(DTOS(BORN) > "20240103")", R"(DTOS(BORN) > "20240103")", "", {4, 5}},
      {R"(NAME + NAME = "R1")", R"(NAME + NAME = "R1")", "", {1}},
      // A quote in the text is part of the literal: no row has that name.
      {R"(NAME = "x' OR 'a'='a")", R"(NAME = "x' OR 'a'='a")", name + " = " + hostileLiteral, {}},
      {R"(NAME = "NAME and X")", R"(NAME = "NAME and X")", name + " = 'NAME and X'", {}},
      {"X = 1); DELETE FROM stock; --", ".F.", "", {}},
      {"QTY = 1 .OR. 1 = 1); DROP TABLE stock; --", "QTY = 1", "", {1}},
  };
  for (const auto& c : cases) {
    const std::size_t from = mark();
    setFilter(c.text, c.block);
    EXPECT_EQ(probesSince(from), c.sql.empty() ? 0u : 1u) << c.text;
    EXPECT_EQ(platform::dbFilter(), c.sql.empty() ? std::string(c.text) : c.sql) << c.text;
    EXPECT_EQ(object().cFilter, c.sql) << c.text;
    EXPECT_EQ(walkDown(), c.rows) << c.text;
    EXPECT_EQ(walkUp(), c.rows) << c.text;
    EXPECT_EQ(othersSince(from), std::vector<std::string>{}) << c.text;
  }
  EXPECT_EQ(count(*conn_, "stock"), 5u);

  // Replacing a SQL filter by a client one leaves no SQL condition behind;
  // clearing shows every row.
  setFilter(R"(NAME = "R2")", R"(NAME = "R2")");
  setFilter(R"(DTOS(BORN) > "20240103")", R"(DTOS(BORN) > "20240103")");
  EXPECT_EQ(object().cFilter, "");
  EXPECT_EQ(walkDown(), (Recnos{4, 5}));
  setFilter(R"(NAME = "R2")", R"(NAME = "R2")");
  platform::dbClearFilter();
  EXPECT_EQ(platform::dbFilter(), "");
  EXPECT_EQ(object().cFilter, "");
  EXPECT_EQ(walkDown(), (Recnos{1, 2, 3, 4, 5}));
}

// NOT before a comparison: MySQL takes the "!" the translation writes,
// PostgreSQL refuses it in the test, and the client evaluates the filter.
TEST_P(FiltersDb, NotBeforeAComparison) {
  use("M001");
  const std::size_t from = mark();
  setFilter(R"(.NOT. NAME = "R1")", R"(.NOT. NAME = "R1")");
  EXPECT_EQ(probesSince(from), 1u);
  EXPECT_EQ(object().cFilter, pg() ? "" : " ! (COALESCE(A." + q("name") + ", '') = 'R1')");
  EXPECT_EQ(walkDown(), (Recnos{2, 3, 4, 5}));
  EXPECT_EQ(walkUp(), (Recnos{2, 3, 4, 5}));
}

// A step back from the first row the filter shows stays on it, at BOF.
TEST_P(FiltersDb, StepBackFromTheFirstShownRow) {
  use("M001");
  for (const char* text : {R"(DTOS(BORN) >= "20240102")", "QTY >= 2"}) {
    setFilter(text, text);
    platform::dbGoTop();
    EXPECT_EQ(platform::RecNo(), 2) << text;
    EXPECT_FALSE(platform::Bof()) << text;
    platform::dbSkip(-1);
    EXPECT_EQ(platform::RecNo(), 2) << text;
    EXPECT_TRUE(platform::Bof()) << text;
    EXPECT_FALSE(platform::Eof()) << text;
    platform::dbSkip(1);
    EXPECT_EQ(platform::RecNo(), 3) << text;
  }
}

TEST_P(FiltersDb, SqlFilterSetDirectly) {
  // No SQL area: nothing to answer.
  EXPECT_TRUE(SR_SETFILTER(Value("QTY > 2")).isNil());
  EXPECT_FALSE(SR_FILTERSTATUS(Value(false)));
  use("M001");
  SR_WORKAREA& a = object();
  EXPECT_FALSE(a.HasFilters());

  EXPECT_EQ(SR_SETFILTER(Value("QTY > 2")), Value(""));
  EXPECT_TRUE(a.HasFilters());
  EXPECT_EQ(walkDown(), (Recnos{3, 4, 5}));

  // A text that could end the statement raises and changes nothing, and is
  // never sent.
  for (const char* bad : {"x = 1; DROP TABLE t", "QTY > 2 -- rest", "(QTY > 2", "NAME = 'R1"}) {
    const std::size_t from = mark();
    try {
      SR_SETFILTER(Value(bad));
      ADD_FAILURE() << bad << ": no error";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.genCode, 99) << bad;
      EXPECT_NE(e.description.find(std::string("Invalid parameter: ") + bad), std::string::npos) << e.description;
    }
    EXPECT_EQ(a.cFilter, "QTY > 2") << bad;
    EXPECT_TRUE(sentSince(from).empty()) << bad;
  }
  EXPECT_EQ(count(*conn_, "stock"), 5u);

  // Added records show through the filter until they are cleared.
  SR_ADDTOFILTER(Value(1));
  EXPECT_EQ(walkDown(), (Recnos{1, 3, 4, 5}));
  SR_CLEARFILTER();
  EXPECT_EQ(a.cFilter, "QTY > 2");
  EXPECT_EQ(walkDown(), (Recnos{3, 4, 5}));

  // All restrictions off, and on again.
  EXPECT_TRUE(SR_FILTERSTATUS(Value(false)));
  EXPECT_TRUE(SR_FILTERSTATUS());
  a.Refresh();
  EXPECT_EQ(walkDown(), (Recnos{1, 2, 3, 4, 5}));
  EXPECT_FALSE(SR_FILTERSTATUS(Value(true)));
  a.Refresh();
  EXPECT_EQ(walkDown(), (Recnos{3, 4, 5}));

  // A non-text changes nothing; an empty text removes the filter.
  EXPECT_EQ(SR_SETFILTER(Value(5)), Value("QTY > 2"));
  EXPECT_EQ(a.cFilter, "QTY > 2");
  EXPECT_EQ(SR_SETFILTER(Value("")), Value("QTY > 2"));
  EXPECT_EQ(a.cFilter, "");
  EXPECT_FALSE(a.HasFilters());
  // Without a SQL filter there is nothing to add records to.
  SR_ADDTOFILTER(Value(1));
  EXPECT_TRUE(a.aRecnoFilter.empty());
}

// Order conditions: a FOR clause the database evaluates is stored as SQL in
// the registry; a condition set by a caller is SQL of its own.
class OrderConditionsDb : public FiltersDb {
 protected:
  bool withCatalogue() const override { return true; }
  std::string registeredFor() {
    auto r = rows(*conn_, "SELECT IDXFOR_ FROM SR_MGMNTINDEXES WHERE TABLE_ = 'STOCK'");
    return r.size() == 1 ? r[0][0] : "<" + std::to_string(r.size()) + " rows>";
  }
};

TEST_P(OrderConditionsDb, ForClauseAsSql) {
  use("M001");
  platform::OrderCondition c;
  c.forText = R"(QTY > 2 .AND. NAME <> "it's")";
  platform::OrdCondSet(c);
  const std::size_t from = mark();
  platform::OrdCreate("stock_c", "C1", "NAME");
  EXPECT_EQ(probesSince(from), 1u);
  const std::string sql = "A." + q("qty") + " > 2  AND  A." + q("name") + " <> " + (pg() ? "'it''s'" : "'it\\'s'");
  EXPECT_EQ(registeredFor(), sql);
  EXPECT_EQ(object().cFor, sql);
  EXPECT_EQ(walkDown(), (Recnos{3, 4, 5}));
  EXPECT_EQ(walkUp(), (Recnos{3, 4, 5}));

  // A later open reads the condition back from the registry.
  platform::dbCloseArea();
  use("M001");
  platform::OrdSetFocus(Value("C1"));
  EXPECT_EQ(object().cFor, sql);
  EXPECT_EQ(walkDown(), (Recnos{3, 4, 5}));
}

TEST_P(OrderConditionsDb, ConditionSetByTheCaller) {
  use("M001");
  platform::OrdCreate("stock_c", "C1", "NAME");
  SR_WORKAREA& a = object();
  // Names are qualified outside the literals only.
  a.OrdSetForClause("  QTY < 3 AND NAME <> 'QTY'  ", "", Value());
  const std::string sql = "A." + q("qty") + " < 3 AND A." + q("name") + " <> 'QTY'";
  EXPECT_EQ(a.cFor, sql);
  EXPECT_EQ(a.aIndex[0].condition, sql);
  a.Refresh();
  EXPECT_EQ(walkDown(), (Recnos{1, 2}));

  const std::size_t from = mark();
  try {
    a.OrdSetForClause("QTY < 3; DELETE FROM stock", "", Value());
    ADD_FAILURE() << "no error";
  } catch (const platform::Error& e) {
    EXPECT_NE(e.description.find("Invalid parameter: QTY < 3; DELETE FROM stock"), std::string::npos) << e.description;
  }
  EXPECT_EQ(a.cFor, sql);
  EXPECT_TRUE(sentSince(from).empty());
  EXPECT_EQ(count(*conn_, "stock"), 5u);

  // Without a current order there is nothing to set it on.
  platform::OrdSetFocus(Value(0));
  a.OrdSetForClause("QTY > 4", "", Value());
  EXPECT_EQ(a.cFor, "");
  EXPECT_EQ(a.aIndex[0].condition, sql);
}

INSTANTIATE_TEST_SUITE_P(Servers, FiltersDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         sql::testing::paramName);
INSTANTIATE_TEST_SUITE_P(Servers, OrderConditionsDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         sql::testing::paramName);

}  // namespace
}  // namespace vorel::sqlarea
