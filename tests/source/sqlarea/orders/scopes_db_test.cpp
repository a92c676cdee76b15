// Scopes on SQL tables through the table engine: the scoped walk held
// against the same scope on an NTX index of the same rows, the condition the
// scope leaves with the order, the answers, clearing, and the go-top of the
// next movement.

#include <gtest/gtest.h>

#include <algorithm>

#include "source/sql/sql_settings.hpp"
#include "source/sqlarea/core/seek_key.hpp"
#include "tests/source/sqlarea/orders/seek_twins.hpp"

namespace vorel::sqlarea {
namespace {

using Recnos = std::vector<long long>;
namespace dboi = platform::dboi;

class ScopesDb : public dbtest::SeekTwins {
 protected:
  // Keys that a bound of "ABC" + "z" would cut off under one collation or
  // another, and keys holding the wildcards of LIKE.
  std::vector<dbtest::TwinRow> scopeRows() const {
    const std::string accented = pg() ? "ABC\xC3\xA9 " : "ABC\xE9  ";  // é as each connection sends it
    std::vector<dbtest::TwinRow> rows;
    int n = 0;
    for (const std::string& codigo :
         {std::string("ABD   "), std::string("ABC   "), std::string("ABCZ01"), std::string("ABC~  "), accented,
          std::string("ABB   "), std::string("A%C   "), std::string("A_C   "), std::string("AXC   ")}) {
      ++n;
      rows.push_back({codigo, platform::makeDate(2024, 1, n), static_cast<double>(n)});
    }
    return rows;
  }

  // The scoped walk of both areas on an order. The servers' collations may
  // order the rows of the scope differently from the index's bytes (MariaDB
  // compares without case or accents): there only the rows must agree.
  void expectSameWalk(const char* tag) {
    platform::dbSelectArea("D");
    platform::OrdSetFocus(Value(tag));
    Recnos index = walk();
    platform::dbSelectArea("S");
    platform::OrdSetFocus(Value(tag));
    Recnos sql = walk();
    if (!pg()) {
      std::sort(index.begin(), index.end());
      std::sort(sql.begin(), sql.end());
    }
    EXPECT_EQ(sql, index);
  }

  // Sets (NIL: clears) a scope of an order on both areas; S is current
  // afterwards. indexValue: the value as the index takes it (an NTX index
  // of a text key wants the key text of a number).
  static void scopeBoth(const char* tag, int type, const Value& value, const Value& indexValue = Value()) {
    for (const char* alias : {"D", "S"}) {
      const Value& v = alias[0] == 'D' && !indexValue.isNil() ? indexValue : value;
      platform::dbSelectArea(alias);
      platform::OrdSetFocus(Value(tag));
      platform::OrdScope(type, v, v.isNil());
    }
  }

  static OrderEntry& order() { return *currentOrderEntry(object()); }
};

TEST_P(ScopesDb, ATextScopeHoldsEveryKeyThatBeginsWithItsBounds) {
  fill(scopeRows());
  scopeBoth("K1", 0, Value("ABC"));
  scopeBoth("K1", 1, Value("ABC"));
  platform::dbSelectArea("S");
  EXPECT_EQ(order().bottomScope, Value("ABC|")) << "marked to differ from the top";
  EXPECT_EQ(platform::OrdScope(1), Value("ABC")) << "answered as set";
  EXPECT_EQ(platform::OrdScope(0), Value("ABC"));
  EXPECT_NE(order().scopeRestriction.find(" LIKE " + std::string(pg() ? "E'ABC%'" : "'ABC%'")), std::string::npos)
      << order().scopeRestriction;
  expectSameWalk("K1");
  platform::dbSelectArea("S");
  EXPECT_EQ(walk().size(), 4u) << "ABC, ABCZ01, ABC~ and the accented key";

  // Both bounds as one value: the keys that begin with it.
  platform::dbSelectArea("S");
  platform::OrdInfo(dboi::ScopeSet, Value(), "", Value("ABC"));
  EXPECT_EQ(order().scopeRestriction,
            std::string(" ( A.") + q("codigo") + " LIKE " + (pg() ? "E'ABC%'" : "'ABC%'") + "  ) ");
  expectSameWalk("K1");

  // A bottom bound alone still reaches the keys after its prefix.
  scopeBoth("K1", 0, Value());
  scopeBoth("K1", 1, Value("ABC"));
  expectSameWalk("K1");
}

TEST_P(ScopesDb, WildcardsInAValueStandForThemselves) {
  fill(scopeRows());
  for (const char* value : {"A%", "A_"}) {
    SCOPED_TRACE(value);
    scopeBoth("K1", 0, Value(value));
    scopeBoth("K1", 1, Value(value));
    expectSameWalk("K1");
    platform::dbSelectArea("S");
    EXPECT_EQ(walk().size(), 1u);
    platform::OrdInfo(dboi::ScopeSet, Value(), "", Value(value));
    EXPECT_EQ(walk().size(), 1u) << order().scopeRestriction;
  }
}

TEST_P(ScopesDb, NumericBoundsAloneAndClearingOne) {
  fill(dbtest::seekRows());
  const std::string qty = "A." + q("qty");

  scopeBoth("K3", 0, Value(4), Value("    4.00"));
  platform::dbSelectArea("S");
  EXPECT_EQ(order().scopeRestriction, " " + qty + " >= 4.00 ");
  expectSameWalk("K3");

  scopeBoth("K3", 0, Value());
  scopeBoth("K3", 1, Value(4), Value("    4.00"));
  platform::dbSelectArea("S");
  EXPECT_EQ(order().scopeRestriction, " " + qty + " <= 4.00 ");
  expectSameWalk("K3");

  scopeBoth("K3", 0, Value(2), Value("    2.00"));
  platform::dbSelectArea("S");
  EXPECT_EQ(order().scopeRestriction, " " + qty + " >= 2.00  and  " + qty + " <= 4.00 ");
  expectSameWalk("K3");
  scopeBoth("K3", 1, Value());
  expectSameWalk("K3");

  // Clearing through the order information codes keeps the other bound.
  platform::dbSelectArea("S");
  platform::OrdInfo(dboi::ScopeBottom, Value(), "", Value(7));
  platform::OrdInfo(dboi::ScopeTopClear);
  EXPECT_EQ(order().scopeRestriction, " " + qty + " <= 7.00 ");
  EXPECT_EQ(walk(), (Recnos{4, 7, 2, 6, 1, 3}));

  // Another order has scopes of its own.
  platform::OrdSetFocus(Value("K1"));
  EXPECT_EQ(walk().size(), 8u);
}

// A bound given as part of a date holds its whole period (a bottom of
// "2024" reaches 31 December), and a text bound's trailing blanks are key
// bytes ("ABC " holds "ABC X " but not "ABCD  "), in the range form and in
// the equal form of one value for both bounds.
TEST_P(ScopesDb, PartialDatesAndTrailingBlanksBoundWhatTheIndexBounds) {
  fill(dbtest::periodRows());
  const struct {
    const char* tag;
    const char* top;  // nullptr: not set
    const char* bottom;
  } ranges[] = {
      {"K4", "ABC   20", "ABC   2024"}, {"K4", nullptr, "ABC   20"}, {"K4", "ABC   2003", "ABC   202403"},
      {"K2", nullptr, "2024"},          {"K2", "2024", "202403"},    {"K1", "ABC ", "ABC "},
      {"K1", nullptr, "ABC "},          {"K1", "AB ", "AB "},        {"K1", nullptr, "ZZ "},
  };
  for (const auto& r : ranges) {
    SCOPED_TRACE(std::string(r.tag) + " " + (r.top ? r.top : "-") + " .. " + r.bottom);
    scopeBoth(r.tag, 0, r.top ? Value(r.top) : Value());
    scopeBoth(r.tag, 1, Value(r.bottom));
    expectSameWalk(r.tag);
    scopeBoth(r.tag, 0, Value());
    scopeBoth(r.tag, 1, Value());
  }
  for (const char* value : {"ABC   20", "ABC   2024", "ABC ", "ZZ "}) {
    SCOPED_TRACE(std::string("both ") + value);
    const char* tag = std::string(value).size() > 6 ? "K4" : "K1";
    platform::dbSelectArea("D");
    platform::OrdSetFocus(Value(tag));
    platform::OrdScope(0, Value(value));
    platform::OrdScope(1, Value(value));
    platform::dbSelectArea("S");
    platform::OrdSetFocus(Value(tag));
    platform::OrdInfo(dboi::ScopeSet, Value(), "", Value(value));
    expectSameWalk(tag);
    scopeBoth(tag, 0, Value());
    scopeBoth(tag, 1, Value());
  }
  platform::dbSelectArea("S");
  platform::OrdSetFocus(Value("K4"));
  platform::OrdInfo(dboi::ScopeSet, Value(), "", Value("ABC   20"));
  EXPECT_EQ(walk(), (Recnos{5, 6, 7})) << "2003, 2024 and 2061, not 1999";
}

TEST_P(ScopesDb, WithoutAnOrderNothingIsSet) {
  fill(dbtest::seekRows());
  platform::dbSelectArea("S");
  platform::OrdSetFocus(Value(0));
  EXPECT_EQ(object().sqlSetScope(0, Value("ABC")), -1);
  EXPECT_EQ(platform::OrdScope(0), Value());
  for (const OrderEntry& e : object().aIndex) {
    EXPECT_TRUE(e.topScope.isNil());
    EXPECT_TRUE(e.scopeRestriction.empty());
  }
  platform::OrdSetFocus(Value("K1"));
  EXPECT_EQ(object().sqlSetScope(7, Value("ABC")), -1);
  EXPECT_TRUE(raised([] {
                object().sqlSetScope(0, Value::array({Value(1)}));
              }).starts_with("Invalid dbSeek or SetScope Key Argument"));
}

TEST_P(ScopesDb, TheNextMovementStartsAtTheTopOfTheScopeWhileTheSwitchIsOn) {
  fill(dbtest::seekRows());
  platform::dbSelectArea("S");
  platform::OrdSetFocus(Value("K1"));
  platform::dbGoto(8);
  platform::OrdScope(0, Value("ABC"));
  platform::OrdScope(1, Value("ABC"));
  EXPECT_EQ(platform::RecNo(), 2u);

  sql::SR_SETGOTOPONSCOPE(Value(false));
  platform::OrdScope(0, Value(), true);
  platform::OrdScope(1, Value(), true);
  platform::dbGoto(8);
  platform::OrdScope(0, Value("B"));
  platform::OrdScope(1, Value("C"));
  EXPECT_EQ(platform::RecNo(), 8u) << "the area stays where it was";
  platform::dbSkip(1);
  EXPECT_TRUE(platform::Eof()) << "C00009 is the last in order";
  platform::dbGoTop();
  EXPECT_EQ(platform::RecNo(), 5u);
}

INSTANTIATE_TEST_SUITE_P(Servers, ScopesDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         sql::testing::paramName);

}  // namespace
}  // namespace vorel::sqlarea
