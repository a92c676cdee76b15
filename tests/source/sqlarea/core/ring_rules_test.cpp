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

// Pages of wide rows: the page size comes down to what the bound holds,
// counting the extra row a page stores, and never below one row.
TEST(RingBytes, PageSizeKeepsThePageWithinTheBound) {
  const std::size_t bound = 1000;
  const struct {
    std::size_t widest;
    int n, rows;
  } cases[] = {
      {0, 500, 500},  // nothing read yet
      {1, 500, 500}, {10, 500, 99}, {100, 500, 9}, {100, 5, 5},
      {250, 500, 3}, {400, 500, 1}, {999, 500, 1}, {5000, 500, 1},
  };
  for (const auto& c : cases) {
    CacheRing in;
    in.measurePagesBy(c.widest);
    EXPECT_EQ(in.pageRowsWithin(c.n, bound), c.rows) << "widest " << c.widest << " n " << c.n;
  }
  CacheRing narrow;
  narrow.measurePagesBy(200);
  EXPECT_EQ(narrow.pageRowsWithin(500), 500) << "rows of a few hundred bytes keep the full page";
}

// Every ring a page read can start from, each slot holding a row of the same
// width, stale slots too: making room keeps the current row and the rows
// nearest it in the range, releases the stale rows and then the far end of
// the range, and ends within the bound unless only the current row is left.
TEST(RingBytes, MakingRoomReleasesStaleRowsThenTheFarEnd) {
  const Row wide{Value(std::string(40, 'x')), Value(1)};
  const std::size_t width = CacheRing::rowBytes(wide);
  const std::size_t bound = 40 * width;
  for (const bool forward : {true, false}) {
    for (const int n : {1, 9, 30}) {
      for (int far = 1; far <= kCacheSize; far += 31) {
        for (int len = 0; len < kCacheSize - 2; len += 41) {
          const int b = forward ? far : SR_FIXCACHEPOINTER(far - len);
          const int e = forward ? SR_FIXCACHEPOINTER(far + len) : far;
          const int p = forward ? e : b;
          CacheRing in = ring(b, e, p);
          for (int s = 1; s <= kCacheSize; ++s) {
            in.slot(s) = wide;
            in.noteStored(width);
          }
          in.measurePagesBy(width);
          in.makeRoomFor(n, forward, bound);
          const std::string at = std::string(forward ? "forward" : "backward") + " b " + std::to_string(b) + " e " +
                                 std::to_string(e) + " n " + std::to_string(n);
          ASSERT_EQ(in.INFO_CACHE_POS(), p) << at;
          ASSERT_TRUE(in.isSlotInCache(p) && in.holdsRow(p)) << at;
          ASSERT_EQ(forward ? in.INFO_CACHE_END() : in.INFO_CACHE_BEGIN(), p) << at << ": the reading side stays";
          std::size_t held = 0, kept = 0;
          for (int s = 1; s <= kCacheSize; ++s) {
            held += CacheRing::rowBytes(in.slot(s));
            if (in.isSlotInCache(s)) {
              ASSERT_TRUE(in.holdsRow(s)) << at << " slot " << s;
              ++kept;
            } else {
              ASSERT_FALSE(in.holdsRow(s)) << at << ": stale slot " << s << " still holds its row";
            }
          }
          const std::size_t page = static_cast<std::size_t>(n + 1) * width;
          const std::size_t before = static_cast<std::size_t>(len + 1);
          if (kept > 1) {
            ASSERT_LE(held + page, bound) << at;
          }
          // No more rows released than the bound asks.
          ASSERT_EQ(kept, std::max<std::size_t>(1, std::min(before, (bound - std::min(bound, page)) / width))) << at;
        }
      }
    }
  }
}

TEST(RingBytes, NarrowRowsAndAnEmptyRingKeepTheirRows) {
  const Row narrow{Value(std::string(20, 'x')), Value(1)};
  CacheRing in = ring(1, 600, 600);
  for (int s = 1; s <= kCacheSize; ++s) in.slot(s) = narrow;
  in.measurePagesBy(CacheRing::rowBytes(narrow));
  // Many pages stored over the same slots: the ceiling passes the bound,
  // the count finds the ring far below it.
  in.noteStored(CacheRing::kHeldBytes);
  EXPECT_EQ(in.makeRoomFor(500, true), kCacheSize * in.widestRow());
  for (int s = 1; s <= kCacheSize; ++s) ASSERT_TRUE(in.holdsRow(s)) << s;
  EXPECT_EQ(in.INFO_CACHE_BEGIN(), 1);
  EXPECT_EQ(in.heldCeiling(), kCacheSize * in.widestRow());

  // After a go-to or go-top empties the range, every row is stale: wide
  // ones go before the first page is stored.
  CacheRing emptied = ring(0, 0, 0);
  const Row wide{Value(std::string(CacheRing::kHeldBytes / 100, 'x'))};
  for (int s = 1; s <= kCacheSize; ++s) {
    emptied.slot(s) = wide;
    emptied.noteStored(CacheRing::rowBytes(wide));
  }
  emptied.measurePagesBy(CacheRing::rowBytes(wide));
  emptied.makeRoomFor(10, true);
  for (int s = 1; s <= kCacheSize; ++s) ASSERT_FALSE(emptied.holdsRow(s)) << s;
}

}  // namespace
}  // namespace vorel::sqlarea
