// A created table holding each cent from -2.00 to 1.00 on two records, in
// an order over the amount: a seek of each amount (soft or not) finds its
// first record, the skips from there reach its tie and then the next amount,
// a find-last its second record, and a top scope of it starts at it.
// MariaDB holds some negative amounts of a REAL column a little off the
// number written (-0.01 among them); a lower bound of such an amount must
// still take the rows that hold it, in a seek, a scope and the page read
// after the current row alike.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/settings/settings.hpp"
#include "platform/table/db_functions.hpp"
#include "tests/source/sqlarea/area_db_fixture.hpp"

namespace vorel::sqlarea {
namespace {

constexpr int kLowest = -200, kHighest = 100;  // cents
constexpr long long kAmounts = kHighest - kLowest + 1;

class NegativeAmountsDb : public dbtest::AreaDb {
 protected:
  bool withCatalogue() const override { return true; }
  void TearDown() override {
    platform::dbCloseAll();
    AreaDb::TearDown();
  }

  // The amounts are written from the highest down, twice over, so that
  // their order runs against the record numbers: the first record of an
  // amount, and its tie one round later.
  static long long firstOf(int cents) { return kHighest - cents + 1; }
  static long long secondOf(int cents) { return firstOf(cents) + kAmounts; }

  void create() {
    platform::dbCreate("amounts", Value::array({dbtest::field("VALOR", "N", 8, 2)}), "SQLAREA", true, "S", {},
                       conn_->nID, true);
    for (int round = 0; round < 2; ++round)
      for (int cents = kHighest; cents >= kLowest; --cents) {
        ASSERT_TRUE(platform::dbAppend());
        platform::FieldPutByName("VALOR", Value(cents / 100.0));
      }
    platform::dbCommit();
    platform::OrdCreate("amounts", "V", "STR(VALOR,8,2)");
  }

  static long long recno() { return static_cast<long long>(platform::RecNo()); }
};

TEST_P(NegativeAmountsDb, EveryAmountIsFoundReachedByTheSkipsAndBoundsItsScope) {
  create();
  ASSERT_FALSE(HasFatalFailure());
  for (const bool hideDeleted : {false, true}) {
    platform::setSetting(platform::Set::Deleted, Value(hideDeleted));
    int wrong = 0;
    for (int cents = kLowest; cents <= kHighest && wrong < 5; ++cents) {
      SCOPED_TRACE(std::to_string(cents) + " cents" + (hideDeleted ? ", deleted hidden" : ""));
      const Value amount(cents / 100.0);
      const long long next = cents < kHighest ? firstOf(cents + 1) : 2 * kAmounts + 1;
      std::vector<long long> want, got;
      for (const bool soft : {false, true}) {
        platform::dbSeek(amount, Value(soft));
        got.push_back(platform::Found() ? recno() : -recno());
        platform::dbSkip(1);
        got.push_back(recno());
        platform::dbSkip(1);
        got.push_back(recno());
        want.insert(want.end(), {firstOf(cents), secondOf(cents), next});
      }
      platform::dbSeek(amount, Value(false), true);
      got.push_back(platform::Found() ? recno() : -recno());
      platform::dbSkip(-1);
      got.push_back(recno());
      platform::OrdScope(0, amount);
      platform::dbGoTop();
      got.push_back(recno());
      platform::OrdScope(0, Value(), true);
      want.insert(want.end(), {secondOf(cents), firstOf(cents), firstOf(cents)});
      // seek, skip, skip; soft seek, skip, skip; find-last, skip back; top
      // of the scope (a seek that finds nothing shows its record negated)
      EXPECT_EQ(got, want);
      wrong += got != want;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, NegativeAmountsDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         sql::testing::paramName);

}  // namespace
}  // namespace vorel::sqlarea
