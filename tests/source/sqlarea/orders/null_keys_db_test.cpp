// Key columns that hold NULL, '' and 0 side by side, as a table written by
// another program holds them, and a table this program creates: every walk
// of every order visits every visible row once in both directions, every row
// leads to its neighbours, and seeks, scopes and filters take a NULL for the
// blank or zero it stands for. The expected answers come from a model of the
// rows: NULL first in every plain column's order.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "platform/settings/settings.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/value/date.hpp"
#include "platform/value/number_text.hpp"
#include "source/sql/sql_settings.hpp"
#include "tests/source/sqlarea/driver_area_db.hpp"

namespace vorel::sqlarea {
namespace {

using Recnos = std::vector<long long>;
using platform::Date;
using platform::makeDate;

struct KeyRow {
  long long recno = 0;
  std::optional<std::string> code;  // none: NULL
  std::optional<Date> date;
  std::optional<double> qty;
  bool deleted = false;
  std::string padded() const { return (code.value_or("") + "      ").substr(0, 6); }
  bool blankCode() const { return code.value_or("").empty(); }
  double amount() const { return qty.value_or(0); }
};

// 35 rows cycling through NULL, '' and values in each key column, so that
// every kind of key meets every other, with ties; two of them deleted.
std::vector<KeyRow> keyRows() {
  const std::optional<std::string> codes[] = {std::nullopt, "", "A", "AB", "B"};
  const std::optional<Date> dates[] = {std::nullopt, makeDate(2024, 1, 5), makeDate(2023, 6, 1)};
  const std::optional<double> amounts[] = {std::nullopt, 0.0, -3.0, 3.0, -100.25, 0.0, 12.5};
  std::vector<KeyRow> rows;
  for (int i = 0; i < 35; ++i) rows.push_back({i + 1, codes[i % 5], dates[i % 3], amounts[i % 7], i == 10 || i == 22});
  return rows;
}

// NULL before every value; then the values.
template <class T>
int nullFirst(const std::optional<T>& a, const std::optional<T>& b) {
  if (!a || !b) return a ? 1 : b ? -1 : 0;
  return *a < *b ? -1 : *b < *a ? 1 : 0;
}

std::optional<std::string> paddedOrNull(const KeyRow& r) {
  return r.code ? std::optional<std::string>(r.padded()) : std::nullopt;
}

// The orders, and how the model orders their keys (before record number);
// the last one descending.
struct OrderCase {
  const char* tag;
  const char* key;
  std::function<int(const KeyRow&, const KeyRow&)> compare;
  bool descending = false;  // the order of the key reversed, record numbers too
};

int dateDescendingBlankLast(const KeyRow& a, const KeyRow& b) { return -nullFirst(a.date, b.date); }

const std::vector<OrderCase>& orderCases() {
  static const std::vector<OrderCase> cases = {
      {"K1", "CODIGO", [](const KeyRow& a, const KeyRow& b) { return nullFirst(paddedOrNull(a), paddedOrNull(b)); }},
      {"K2", "DTOS(DATA)", [](const KeyRow& a, const KeyRow& b) { return nullFirst(a.date, b.date); }},
      {"K3", "STR(QTY,8,2)", [](const KeyRow& a, const KeyRow& b) { return nullFirst(a.qty, b.qty); }},
      {"K4", "CODIGO+DTOS(DATA)",
       [](const KeyRow& a, const KeyRow& b) {
         const int c = nullFirst(paddedOrNull(a), paddedOrNull(b));
         return c ? c : nullFirst(a.date, b.date);
       }},
      // Synthetic keys hold the key text, where a NULL is the blank it reads as.
      {"K5", "DESCEND(CODIGO)", [](const KeyRow& a, const KeyRow& b) { return b.padded().compare(a.padded()); }},
      {"K6", "CODIGO+DESCEND(DTOS(DATA))",
       [](const KeyRow& a, const KeyRow& b) {
         const int c = a.padded().compare(b.padded());
         return c ? c : dateDescendingBlankLast(a, b);
       }},
      {"K7", "CODIGO+DTOS(DATA)",
       [](const KeyRow& a, const KeyRow& b) {
         const int c = nullFirst(paddedOrNull(a), paddedOrNull(b));
         return c ? c : nullFirst(a.date, b.date);
       },
       true},
  };
  return cases;
}

const OrderCase& orderCase(const std::string& tag) {
  for (const OrderCase& c : orderCases())
    if (tag == c.tag) return c;
  throw std::runtime_error("no order " + tag);
}

// The visible rows in an order, ties by record number.
std::vector<KeyRow> inOrder(std::vector<KeyRow> rows, const OrderCase& order) {
  std::erase_if(rows, [](const KeyRow& r) { return r.deleted; });
  std::stable_sort(rows.begin(), rows.end(), [&](const KeyRow& a, const KeyRow& b) {
    const int c = order.compare(a, b);
    return c ? c < 0 : a.recno < b.recno;
  });
  if (order.descending) std::reverse(rows.begin(), rows.end());
  return rows;
}

Recnos recnosOf(const std::vector<KeyRow>& rows) {
  Recnos out;
  for (const KeyRow& r : rows) out.push_back(r.recno);
  return out;
}

Recnos walkForward() {
  Recnos out;
  for (platform::dbGoTop(); !platform::Eof(); platform::dbSkip(1)) out.push_back(platform::RecNo());
  return out;
}

Recnos walkBackward() {
  Recnos out;
  for (platform::dbGoBottom(); !platform::Bof(); platform::dbSkip(-1)) out.push_back(platform::RecNo());
  std::reverse(out.begin(), out.end());
  return out;
}

class NullKeysDb : public dbtest::DriverAreaDb {
 protected:
  bool withCatalogue() const override { return true; }
  void TearDown() override {
    platform::dbCloseAll();
    platform::resetSettings();
    sql::resetSqlSettings();
    DriverAreaDb::TearDown();
  }

  static std::string sqlText(const std::optional<std::string>& v) { return v ? "'" + *v + "'" : "NULL"; }

  // The rows written with plain SQL, as another program leaves them, and the
  // table opened with all six orders.
  void makeByHand(const std::vector<KeyRow>& rows) {
    const std::string num = pg() ? "NUMERIC(15,0)" : "DECIMAL(15,0)";
    exec("CREATE TABLE m001 (CODIGO CHAR(6), DATA DATE, QTY NUMERIC(8,2), NOTE CHAR(4), SR_RECNO " + num +
         " NOT NULL, SR_DELETED CHAR(1))");
    exec("CREATE UNIQUE INDEX m001_sr ON m001 (SR_RECNO)");
    for (const KeyRow& r : rows)
      exec("INSERT INTO m001 (CODIGO, DATA, QTY, NOTE, SR_RECNO, SR_DELETED) VALUES (" + sqlText(r.code) + ", " +
           (r.date ? "'" + platform::dtos(*r.date) + "'" : std::string("NULL")) + ", " +
           (r.qty ? std::to_string(*r.qty) : std::string("NULL")) + ", 'n', " + std::to_string(r.recno) + ", '" +
           (r.deleted ? "T" : " ") + "')");
    ASSERT_TRUE(platform::dbUseArea(true, "SQLAREA", "m001", "S", true, false, "", conn_->nID));
    createOrders("m001");
  }

  static void createOrders(const char* bag) {
    for (const OrderCase& c : orderCases()) {
      if (c.descending) {
        platform::OrderCondition condition;
        condition.descending = true;
        platform::OrdCondSet(condition);
      }
      platform::OrdCreate(bag, c.tag, c.key);
    }
  }

  // The walks of an order in both directions, and from every row one step
  // each way after a go-to, so that every key starts a page read.
  void expectWalks(const std::vector<KeyRow>& rows, const OrderCase& order) {
    SCOPED_TRACE(order.key);
    platform::OrdSetFocus(Value(order.tag));
    const Recnos model = recnosOf(inOrder(rows, order));
    EXPECT_EQ(walkForward(), model);
    EXPECT_EQ(walkBackward(), model);
    for (std::size_t j = 0; j < model.size(); ++j) {
      SCOPED_TRACE("from record " + std::to_string(model[j]));
      for (const int step : {1, -1}) {
        platform::dbGoto(0);
        platform::dbGoto(static_cast<platform::RecordNo>(model[j]));
        platform::dbSkip(step);
        if (step == 1 && j + 1 == model.size()) {
          EXPECT_TRUE(platform::Eof());
        } else if (step == -1 && j == 0) {
          EXPECT_TRUE(platform::Bof());
          EXPECT_EQ(platform::RecNo(), model[0]);
        } else {
          EXPECT_EQ(platform::RecNo(), model[step == 1 ? j + 1 : j - 1]);
        }
      }
    }
  }

  // The key text of a zero amount in the STR order (MariaDB describes the
  // column one digit and the sign wider than it was declared).
  static std::string zeroKey() {
    platform::OrdSetFocus(Value("K3"));
    const std::string key = platform::OrdKey();
    const std::size_t width = key.find(',') == std::string::npos ? 8 : std::stoul(key.substr(key.find(',') + 1));
    return platform::str(0.0, static_cast<int>(width), 2);
  }

  // The rows a walk of the current order visits, as a set.
  static Recnos walkedSet() {
    Recnos out = walkForward();
    std::sort(out.begin(), out.end());
    return out;
  }
  static Recnos modelSet(const std::vector<KeyRow>& rows, const std::function<bool(const KeyRow&)>& keep) {
    Recnos out;
    for (const KeyRow& r : rows)
      if (!r.deleted && keep(r)) out.push_back(r.recno);
    return out;
  }
};

TEST_P(NullKeysDb, EveryOrderOfATableWrittenElsewhereWalksEveryRowOnce) {
  const std::vector<KeyRow> rows = keyRows();
  makeByHand(rows);
  platform::setSetting(platform::Set::Deleted, Value(true));
  for (const OrderCase& order : orderCases()) expectWalks(rows, order);
}

// The ERP's loop: a walk that writes every row on its way. The rows written
// keep their key as the table holds it, and the walk goes on from it.
TEST_P(NullKeysDb, AWalkThatWritesEveryRowStillVisitsEachOnce) {
  std::vector<KeyRow> rows = keyRows();
  makeByHand(rows);
  for (KeyRow& r : rows) r.deleted = false;  // shown: SET DELETED is off
  for (const char* tag : {"K1", "K3", "K4"}) {
    SCOPED_TRACE(tag);
    platform::OrdSetFocus(Value(tag));
    Recnos visited;
    for (platform::dbGoTop(); !platform::Eof(); platform::dbSkip(1)) {
      visited.push_back(platform::RecNo());
      platform::FieldPutByName("NOTE", Value(std::string(tag)));
      platform::dbCommit();
    }
    EXPECT_EQ(visited, recnosOf(inOrder(rows, orderCase(tag))));
  }
}

TEST_P(NullKeysDb, ATableThisProgramCreatesHoldsZeroAsANumber) {
  using dbtest::field;
  Value nullableQty = field("QTY", "N", 8, 2);
  nullableQty.push(Value(true));
  platform::dbCreate("m003", Value::array({field("CODIGO", "C", 6, 0), nullableQty}), "SQLAREA", false, "", {},
                     conn_->nID);
  EXPECT_EQ(columns(*conn_, "m003")[1], pg() ? "QTY numeric(8,2)" : "QTY double(8,2)") << "asked nullable";

  platform::dbCreate("m002",
                     Value::array({field("CODIGO", "C", 6, 0), field("DATA", "D", 8, 0), field("QTY", "N", 8, 2),
                                   field("NOTE", "C", 4, 0)}),
                     "SQLAREA", true, "S", {}, conn_->nID, true);
  EXPECT_EQ(columns(*conn_, "m002")[2], pg() ? "QTY numeric(8,2) not null" : "QTY double(8,2) not null");
  // Written through the area: a blank code and an empty date become NULL,
  // a zero stays 0.
  std::vector<KeyRow> rows = keyRows();
  for (KeyRow& r : rows) {
    ASSERT_TRUE(platform::dbAppend());
    platform::FieldPutByName("CODIGO", Value(r.code.value_or("")));
    platform::FieldPutByName("DATA", Value(r.date.value_or(Date{})));
    platform::FieldPutByName("QTY", Value(r.amount()));
    r.deleted = false;
    if (r.code && r.code->empty()) r.code.reset();
    r.qty = r.amount();
  }
  platform::dbCommit();
  EXPECT_EQ(count(*conn_, "m002", "qty IS NULL"), 0u);
  EXPECT_EQ(count(*conn_, "m002", "codigo IS NULL"), 14u);
  createOrders("m002");
  for (const OrderCase& order : orderCases()) expectWalks(rows, order);

  // The zeros between the negative and the positive amounts.
  platform::OrdSetFocus(Value("K3"));
  std::vector<double> amounts;
  for (platform::dbGoTop(); !platform::Eof(); platform::dbSkip(1))
    amounts.push_back(platform::FieldGetByName("QTY").asNumber());
  EXPECT_TRUE(std::is_sorted(amounts.begin(), amounts.end()));
  EXPECT_EQ(std::count(amounts.begin(), amounts.end(), 0.0), 15);

  // A soft seek of zero stands on the first zero, not on the lowest amount.
  platform::dbSeek(Value(0.0), Value(true), false);
  EXPECT_TRUE(platform::Found());
  EXPECT_EQ(platform::FieldGetByName("QTY").asNumber(), 0.0);
  platform::dbSkip(-1);
  EXPECT_EQ(platform::FieldGetByName("QTY").asNumber(), -3.0);
}

// A seek of a blank or zero key finds the rows holding NULL and those holding
// '' or 0; which one, the order tells (NULL first). Find-last ends on the
// last of them, a value written by the other program.
TEST_P(NullKeysDb, BlankAndZeroKeysAreFoundWhateverTheyAreStoredAs) {
  const std::vector<KeyRow> rows = keyRows();
  makeByHand(rows);
  platform::setSetting(platform::Set::Deleted, Value(true));
  const Date jan5 = makeDate(2024, 1, 5);
  const Value zeroText(zeroKey());
  struct Case {
    const char* tag;
    Value key;
    bool soft, last;
    std::function<bool(const KeyRow&)> match;
    bool found = true;
  };
  const std::vector<Case> cases = {
      {"K1", Value("      "), false, false, [](const KeyRow& r) { return r.blankCode(); }},
      {"K1", Value("      "), false, true, [](const KeyRow& r) { return r.blankCode(); }},
      {"K1", Value(" "), true, false, [](const KeyRow& r) { return r.blankCode(); }},
      {"K1", Value(" "), false, true, [](const KeyRow& r) { return r.blankCode(); }},
      {"K1", Value("A"), true, false, [](const KeyRow& r) { return r.padded() >= "A     "; }},
      {"K3", Value(0.0), false, false, [](const KeyRow& r) { return r.amount() == 0; }},
      {"K3", Value(0.0), false, true, [](const KeyRow& r) { return r.amount() == 0; }},
      {"K3", Value(0.0), true, false, [](const KeyRow& r) { return r.amount() == 0; }},
      {"K3", zeroText, false, true, [](const KeyRow& r) { return r.amount() == 0; }},
      {"K3", zeroText, true, false, [](const KeyRow& r) { return r.amount() == 0; }},
      // A value other than zero never stands on a NULL.
      {"K3", Value(-3.0), true, false, [](const KeyRow& r) { return r.qty && *r.qty == -3; }},
      {"K3", Value(1.0), true, false, [](const KeyRow& r) { return r.qty && *r.qty >= 1; }, false},
      {"K4", Value("      20240105"), false, false, [&](const KeyRow& r) { return r.blankCode() && r.date == jan5; }},
      {"K4", Value("      20240105"), false, true, [&](const KeyRow& r) { return r.blankCode() && r.date == jan5; }},
      {"K4", Value("      20240105"), true, true, [&](const KeyRow& r) { return r.blankCode() && r.date == jan5; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " '" + (c.key.isText() ? c.key.asText() : std::to_string(c.key.asNumber())) +
                 "'" + (c.soft ? " soft" : "") + (c.last ? " last" : ""));
    std::vector<KeyRow> ordered = inOrder(rows, orderCase(c.tag));
    if (c.last) std::reverse(ordered.begin(), ordered.end());
    const auto at = std::find_if(ordered.begin(), ordered.end(), c.match);
    ASSERT_NE(at, ordered.end());
    platform::OrdSetFocus(Value(c.tag));
    platform::dbSeek(c.key, Value(c.soft), c.last);
    EXPECT_EQ(platform::Found(), c.found);
    EXPECT_FALSE(platform::Eof());
    EXPECT_EQ(platform::RecNo(), at->recno);
  }
}

// A scope keeps the rows holding NULL where the blank or zero they stand for
// lies in its range.
TEST_P(NullKeysDb, ScopesKeepTheNullsOfTheirRange) {
  const std::vector<KeyRow> rows = keyRows();
  makeByHand(rows);
  platform::setSetting(platform::Set::Deleted, Value(true));
  const Date jan5 = makeDate(2024, 1, 5);
  const Value zeroText(zeroKey());
  struct Case {
    const char* tag;
    Value top, bottom;
    std::function<bool(const KeyRow&)> keep;
  };
  const std::vector<Case> cases = {
      {"K3", Value(-100.25), Value(3.0), [](const KeyRow& r) { return r.amount() >= -100.25 && r.amount() <= 3; }},
      {"K3", zeroText, Value(), [](const KeyRow& r) { return r.amount() >= 0; }},
      {"K3", Value(), Value(-3.0), [](const KeyRow& r) { return r.amount() <= -3; }},
      {"K3", Value(0.5), Value(20.0), [](const KeyRow& r) { return r.amount() >= 0.5; }},
      {"K3", Value(0.0), Value(0.0), [](const KeyRow& r) { return r.amount() == 0; }},
      {"K1", Value(), Value("AB"), [](const KeyRow& r) { return r.padded() <= "AB    "; }},
      {"K1", Value("A"), Value(), [](const KeyRow& r) { return r.padded() >= "A     "; }},
      {"K1", Value("      "), Value("      "), [](const KeyRow& r) { return r.blankCode(); }},
      {"K2", Value(), Value("20231231"), [](const KeyRow& r) { return !r.date || *r.date <= makeDate(2023, 12, 31); }},
      {"K4", Value(), Value("      20240105"),
       [&](const KeyRow& r) { return r.blankCode() && (!r.date || *r.date <= jan5); }},
      {"K4", Value("      20240105"), Value(), [&](const KeyRow& r) { return !r.blankCode() || r.date >= jan5; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + c.top.typeLetter() + " .. " + c.bottom.typeLetter());
    platform::OrdSetFocus(Value(c.tag));
    platform::OrdScope(0, c.top, c.top.isNil());
    platform::OrdScope(1, c.bottom, c.bottom.isNil());
    EXPECT_EQ(walkedSet(), modelSet(rows, c.keep));
    platform::OrdScope(0, Value(), true);
    platform::OrdScope(1, Value(), true);
  }
}

// A filter the server evaluates holds for a NULL as the client finds it for
// the blank or zero the row reads as.
TEST_P(NullKeysDb, FiltersTakeANullForItsBlankOrZero) {
  const std::vector<KeyRow> rows = keyRows();
  makeByHand(rows);
  platform::setSetting(platform::Set::Deleted, Value(true));
  platform::OrdSetFocus(Value(0));
  struct Case {
    const char* filter;
    std::function<bool(const KeyRow&)> keep;
  };
  const std::vector<Case> cases = {
      {"QTY = 0", [](const KeyRow& r) { return r.amount() == 0; }},
      {"QTY < 1 .AND. QTY > -50", [](const KeyRow& r) { return r.amount() < 1 && r.amount() > -50; }},
      {"CODIGO < 'A'", [](const KeyRow& r) { return r.blankCode(); }},
      {"CODIGO = ' ' .OR. QTY = 12.5", [](const KeyRow& r) { return r.blankCode() || r.amount() == 12.5; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    platform::dbSetFilter(Value(), c.filter);
    EXPECT_NE(platform::dbFilter().find("COALESCE("), std::string::npos)
        << "the server's filter: " << platform::dbFilter();
    EXPECT_EQ(walkedSet(), modelSet(rows, c.keep));
    platform::dbClearFilter();
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, NullKeysDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         sql::testing::paramName);

}  // namespace
}  // namespace vorel::sqlarea
