// The ring's range rules and page sizes, checked over every begin/end/position
// combination a page read can start from.
#include <gtest/gtest.h>

#include "source/sqlarea/core/cache_ring.hpp"

namespace vorel::sqlarea {
namespace {

CacheRing ring(int begin, int end, int pos) { return CacheRing::standingIn(begin, end, pos, 7, 9); }

TEST(RingRange, WrappedAndPlainRanges) {
  const struct {
    int b, e, slot;
    bool in;
  } cases[] = {{0, 0, 0, false},     {0, 0, 1, false},     {5, 5, 5, true},      {5, 5, 6, false},
               {1, 10, 10, true},    {1, 10, 11, false},   {590, 20, 600, true}, {590, 20, 1, true},
               {590, 20, 21, false}, {590, 20, 589, false}};
  for (const auto& c : cases)
    EXPECT_EQ(ring(c.b, c.e, 0).isSlotInCache(c.slot), c.in) << c.b << ".." << c.e << " slot " << c.slot;
}

// A page read after slot P stores rows in P+1 .. P+n+1; the last of them is
// the extra row, which must lie outside the new range while every row that
// stays in the range keeps its slot. Checked for every ring a forward skip
// can read from (the current slot at the end of the range).
TEST(RingRange, ForwardPageNeverCoversItsExtraRow) {
  for (int n : {30, 50, 100, 430, 500}) {
    for (int b = 1; b <= kCacheSize; b += 7) {
      for (int len = 0; len < kCacheSize - 2; len += 11) {
        const int e = SR_FIXCACHEPOINTER(b + len);
        CacheRing in = ring(b, e, e);
        in.forwardRangeRule(n);
        const int extra = SR_FIXCACHEPOINTER(SR_FIXCACHEPOINTER(e + n) + 1);
        ASSERT_FALSE(in.isSlotInCache(extra)) << "b " << b << " e " << e << " n " << n;
        ASSERT_EQ(in.INFO_CACHE_END(), SR_FIXCACHEPOINTER(e + n));
        ASSERT_TRUE(in.isSlotInCache(e)) << "the current row stays in the ring";
      }
    }
  }
}

TEST(RingRange, BackwardPageNeverCoversItsExtraRow) {
  for (int n : {30, 50, 100, 430, 500}) {
    for (int e = 1; e <= kCacheSize; e += 7) {
      for (int len = 0; len < kCacheSize - 2; len += 11) {
        const int b = SR_FIXCACHEPOINTER(e - len);
        CacheRing in = ring(b, e, b);
        in.backwardRangeRule(n);
        const int extra = SR_FIXCACHEPOINTER(SR_FIXCACHEPOINTER(b - n) - 1);
        ASSERT_FALSE(in.isSlotInCache(extra)) << "b " << b << " e " << e << " n " << n;
        ASSERT_EQ(in.INFO_CACHE_BEGIN(), SR_FIXCACHEPOINTER(b - n));
        ASSERT_TRUE(in.isSlotInCache(b));
      }
    }
  }
}

// The boundary itself: an end of exactly 600 with the begin at 1 (and the
// mirror case) used to leave the overwritten slot inside the range.
TEST(RingRange, EndOnSlot600MovesTheBegin) {
  CacheRing in = ring(1, 550, 550);
  in.forwardRangeRule(50);
  EXPECT_EQ(in.INFO_CACHE_END(), 600);
  EXPECT_EQ(in.INFO_CACHE_BEGIN(), 2);
  EXPECT_EQ(in.INFO_TOP_RECNO(), 0) << "the first row of the order is no longer in the ring";

  CacheRing back = ring(51, 600, 51);
  back.backwardRangeRule(50);
  EXPECT_EQ(back.INFO_CACHE_BEGIN(), 1);
  EXPECT_EQ(back.INFO_CACHE_END(), 599);
  EXPECT_EQ(back.INFO_BOTTOM_RECNO(), 0);
}

TEST(RingRange, FirstPagesFromAnEmptyRing) {
  CacheRing top = ring(0, 0, 0);
  top.forwardRangeRule(10);
  EXPECT_EQ(top.INFO_CACHE_BEGIN(), 1);
  EXPECT_EQ(top.INFO_CACHE_END(), 10);
  EXPECT_EQ(top.INFO_CACHE_POS(), 1);

  CacheRing bottom = ring(0, 0, 0);
  bottom.backwardRangeRule(10);
  EXPECT_EQ(bottom.INFO_CACHE_BEGIN(), 590);
  EXPECT_EQ(bottom.INFO_CACHE_END(), 600);
  EXPECT_EQ(bottom.INFO_CACHE_POS(), 600);
}

TEST(PageSize, GrowsWithTheDistanceSkipped) {
  // A caller skipping row by row from a go-top with the default size of 10.
  EXPECT_EQ(nextPageSize(10, 10), 100);
  EXPECT_EQ(nextPageSize(100, 110), 430);
  EXPECT_EQ(nextPageSize(430, 540), 500);
  EXPECT_EQ(nextPageSize(500, -900), 500);
  EXPECT_EQ(nextPageSize(16, 16), 256);
  EXPECT_EQ(nextPageSize(4, -4), 60);
  // Short skips shrink the page, but never below 30.
  EXPECT_EQ(nextPageSize(500, 3), 30);
  EXPECT_EQ(nextPageSize(500, -120), 120);
}

}  // namespace
}  // namespace vorel::sqlarea
