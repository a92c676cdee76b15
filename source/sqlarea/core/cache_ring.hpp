#pragma once
// The record cache of an area and the bookkeeping of where the rows of the
// current order lie in it. A table area uses its 600 slots as a ring: the
// slots from begin forward to end (wrapping from 600 to 1) hold rows of the
// current order in that order; every other slot holds a stale row that is
// never read. A query area keeps its whole result here, one row per result
// row, and uses only the position.
//
// The range rules keep one invariant that the paging relies on: a page read
// never leaves inside the range a slot that it overwrote with a row of
// another part of the order.

#include <cstddef>
#include <vector>

#include "source/sqlarea/core/row.hpp"

namespace vorel::sqlarea {

inline constexpr int kCacheSize = 600;

// The cache-slot wrap: below 1 adds 600, above 600 takes 600 off (once).
inline int SR_FIXCACHEPOINTER(int slot) {
  if (slot < 1) return slot + kCacheSize;
  if (slot > kCacheSize) return slot - kCacheSize;
  return slot;
}

class CacheRing {
 public:
  CacheRing() : aCache(kCacheSize) {}

  std::vector<Row> aCache;      // kCacheSize slots (table areas); the result (query areas)
  int INFO_CACHE_POS = 0;       // slot of the current row; 0 = none
  int INFO_CACHE_BEGIN = 0;     // first slot of the range; 0 = empty ring
  int INFO_CACHE_END = 0;       // last slot of the range; 0 = empty ring
  RecNo INFO_TOP_RECNO = 0;     // first row of the order once reached; 0 = not known
  RecNo INFO_BOTTOM_RECNO = 0;  // last row of the order once reached; 0 = not known

  static int wrapCacheSlot(int slot) { return SR_FIXCACHEPOINTER(slot); }

  // The slot's row (1-based); the slot must exist.
  Row& slot(int s) { return aCache[static_cast<std::size_t>(s - 1)]; }
  const Row& slot(int s) const { return aCache[static_cast<std::size_t>(s - 1)]; }
  // True when the slot exists and holds a row.
  bool holdsRow(int s) const;
  // True when slot s lies in the range begin..end (wrapped when begin > end).
  bool isSlotInCache(int s) const;
  // The next (previous) slot from the current one, or after (before) it with
  // advance, that is in the range and holds a row; 0 when the range is left
  // first or there is no current slot.
  int nextCachedSlot(bool advance) const;
  int previousCachedSlot(bool advance) const;
  // The slot a page read puts its first row into: after the current slot
  // going forward, before it going backward (wrapping; from no current slot:
  // slot 1 forward, 600 backward).
  int pageSlot(bool forward) const;

  // No range and no current slot; the rows stay as stale rows.
  void emptyRange() { INFO_CACHE_BEGIN = INFO_CACHE_END = INFO_CACHE_POS = 0; }
  // The first and last rows of the order are no longer known.
  void forgetEnds() { INFO_TOP_RECNO = INFO_BOTTOM_RECNO = 0; }
  // The range and the ends, after the rows may have changed under it.
  void invalidate() {
    emptyRange();
    forgetEnds();
  }
  // Slot 1 holds the one row and is the whole range and the current slot.
  void keepOnly(const Row& row);
  // Every slot of a table area empty, as at open.
  void dropRows();

  // Moves the range for a page of n rows read forward after the current slot
  // (begin, end and position as they were before the read). A page stores one
  // row more than n; that row lands one slot past the new end and the begin
  // keeps a free slot after it, so the range never covers a slot that the
  // page has overwritten, also when the new end is exactly slot 600.
  void forwardRangeRule(int n);
  // The mirror image for a page read backward before the current slot.
  void backwardRangeRule(int n);
  // The result ended inside a page at this slot: reading forward it is the
  // last row of the order (the end), backward the first (the begin).
  void endOfResultAt(int s, RecNo recno, bool forward);
  // The page was cut short before slot s, whose row could not be read: the
  // range ends (reading forward; begins, backward) at the slot before it,
  // and the order goes on past it, so the next move there reads it again.
  void pageCutBefore(int s, bool forward);

  // What the ring holds is bounded by bytes, not by rows: 600 rows of a
  // table with memos of a megabyte would be 600 MB, and the client library
  // holds a page of them again while it is read. Narrow rows never come
  // near the bound; wide ones get shorter pages.
  static constexpr std::size_t kHeldBytes = std::size_t{8} << 20;
  // The memory a row takes: its values and the texts they hold.
  static std::size_t rowBytes(const Row& row);
  // The widest row of the last page read (0 before the first): the measure
  // of the next page.
  std::size_t widestRow = 0;
  // Never below the bytes the ring holds: the count of the last making of
  // room plus every row stored since (the rows they replaced not taken off).
  std::size_t heldCeiling = 0;
  // A row of `bytes` was stored in a slot.
  void noteStored(std::size_t bytes) { heldCeiling += bytes; }
  // The page size n cut so that the page's rows (n + 1, each as wide as the
  // widest row of the last page) keep within the bound; at least 1.
  int pageRowsWithin(int n, std::size_t bound = kHeldBytes) const;
  // Makes room for a page of n rows read forward (backward) from the
  // current slot: when the rows held and the page would pass the bound, the
  // stale rows outside the range go first, then the rows of the range
  // farthest from the reading, up to the current row, which stays. Answers
  // the bytes the ring still holds.
  std::size_t makeRoomFor(int n, bool forward, std::size_t bound = kHeldBytes);
  // A page read stopped at slot s before the result ended (its rows passed
  // the bound): s is the end (forward) or the begin (backward) of the range.
  void pageCutAt(int s, bool forward) { (forward ? INFO_CACHE_END : INFO_CACHE_BEGIN) = s; }
};

// The page size of the next page read: grows with the distance skipped
// since the last go-top, go-bottom or go-to.
int nextPageSize(int current, long long skipCount);

}  // namespace vorel::sqlarea
