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
};

// The page size of the next page read: grows with the distance skipped
// since the last go-top, go-bottom or go-to.
int nextPageSize(int current, long long skipCount);

}  // namespace vorel::sqlarea
