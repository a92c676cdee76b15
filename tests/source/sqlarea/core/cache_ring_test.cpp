// The ring's walk from the current slot: which slot a skip moves to inside
// the range (plain and wrapped), past slots that hold no row, and where it
// stops; and where a page read starts and ends.
#include "source/sqlarea/core/cache_ring.hpp"

#include <gtest/gtest.h>

namespace vorel::sqlarea {
namespace {

// A ring whose range is begin..end with a row in every slot of it except the
// ones listed as holes.
CacheRing filled(int begin, int end, int pos, std::initializer_list<int> holes = {}) {
  CacheRing r = CacheRing::standingIn(begin, end, pos);
  for (int s = 1; s <= kCacheSize; ++s)
    if (r.isSlotInCache(s)) r.slot(s) = {Value(s)};
  for (int h : holes) r.slot(h).clear();
  return r;
}

TEST(CacheRingWalk, NextAndPreviousSlot) {
  const struct {
    int b, e, p;
    std::initializer_list<int> holes;
    bool advance;
    int next, previous;
    const char* what;
  } cases[] = {
      {1, 10, 5, {}, true, 6, 4, "inside a plain range"},
      {1, 10, 5, {}, false, 5, 5, "without advance the current slot itself"},
      {1, 10, 10, {}, true, 0, 9, "the end: nothing after it"},
      {1, 10, 1, {}, true, 2, 0, "the begin: nothing before it"},
      {590, 20, 600, {}, true, 1, 599, "a wrapped range goes on from 600 to 1"},
      {590, 20, 1, {}, true, 2, 600, "and back from 1 to 600"},
      {1, 10, 5, {6, 7}, true, 8, 4, "slots without a row are passed over"},
      {1, 10, 5, {6, 7, 8, 9, 10}, true, 0, 4, "the range ends before a row is found"},
      {0, 0, 0, {}, true, 0, 0, "no current slot"},
      {7, 7, 7, {}, true, 0, 0, "a single-slot range"},
      {7, 7, 7, {}, false, 7, 7, "a single-slot range, the current row"},
  };
  for (const auto& c : cases) {
    const CacheRing r = filled(c.b, c.e, c.p, c.holes);
    EXPECT_EQ(r.nextCachedSlot(c.advance), c.next) << c.what;
    EXPECT_EQ(r.previousCachedSlot(c.advance), c.previous) << c.what;
  }
}

TEST(CacheRingWalk, PageSlotsAndTheEndOfTheResult) {
  EXPECT_EQ(filled(0, 0, 0).pageSlot(true), 1) << "an emptied ring fills from slot 1";
  EXPECT_EQ(filled(0, 0, 0).pageSlot(false), 600) << "and backward from slot 600";
  EXPECT_EQ(filled(1, 600, 600).pageSlot(true), 1);
  EXPECT_EQ(filled(1, 600, 1).pageSlot(false), 600);
  EXPECT_EQ(filled(1, 10, 10).pageSlot(true), 11);

  CacheRing r = filled(1, 30, 10);
  r.reachedTop(1);
  r.endOfResultAt(17, 170, true);
  EXPECT_EQ(r.INFO_CACHE_END(), 17);
  EXPECT_EQ(r.INFO_BOTTOM_RECNO(), 170);
  EXPECT_EQ(r.INFO_TOP_RECNO(), 1);
  r.endOfResultAt(4, 40, false);
  EXPECT_EQ(r.INFO_CACHE_BEGIN(), 4);
  EXPECT_EQ(r.INFO_TOP_RECNO(), 40);
}

TEST(CacheRingWalk, KeepOnlyAndInvalidate) {
  CacheRing r = filled(590, 20, 3);
  r.reachedTop(5);
  r.reachedBottom(9);
  r.keepOnly({Value("current")}, {});
  EXPECT_EQ(r.nextCachedSlot(false), 1);
  EXPECT_EQ(r.nextCachedSlot(true), 0) << "slot 1 is the whole range";
  EXPECT_EQ(r.slot(1)[0].asText(), "current");
  EXPECT_EQ(r.INFO_TOP_RECNO(), 5) << "the ends are the caller's to forget";
  r.invalidate();
  EXPECT_FALSE(r.isSlotInCache(1));
  EXPECT_EQ(r.INFO_CACHE_POS(), 0);
  EXPECT_EQ(r.INFO_TOP_RECNO(), 0);
  EXPECT_EQ(r.INFO_BOTTOM_RECNO(), 0);
  EXPECT_TRUE(r.holdsRow(1)) << "the rows stay, stale";
  r.dropRows();
  EXPECT_FALSE(r.holdsRow(1));
  EXPECT_EQ(r.aCache().size(), static_cast<std::size_t>(kCacheSize));
}

// The rules are checked after every change in the test build: a state that
// breaks them stops the program there, not a page read later.
TEST(CacheRingRules, AStateOutsideTheRulesStops) {
#ifdef NDEBUG
  GTEST_SKIP() << "the rules are checked in the test build only";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    int b, e, p;
    const char* what;
  } broken[] = {
      {0, 5, 0, "an end without a begin"},
      {5, 0, 0, "a begin without an end"},
      {0, 0, 3, "a current slot in an empty ring"},
      {1, 10, 11, "a current slot outside the range"},
      {590, 20, 300, "a current slot outside a wrapped range"},
      {601, 601, 601, "a slot past the ring"},
  };
  for (const auto& c : broken) EXPECT_DEATH(CacheRing::standingIn(c.b, c.e, c.p), "keepsItsRules") << c.what;

  CacheRing result;
  result.holdResult({{Value(1)}, {Value(2)}});
  result.standOn(3);  // the phantom of a two-row result
  EXPECT_DEATH(result.standOn(4), "keepsItsRules") << "past the phantom";
  CacheRing ring = CacheRing::standingIn(1, 10, 5);
  EXPECT_DEATH(ring.standOn(11), "keepsItsRules") << "a table area stands on a slot of its range";
#endif
}

}  // namespace
}  // namespace vorel::sqlarea
