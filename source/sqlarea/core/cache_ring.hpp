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

#include <algorithm>
#include <cassert>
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

// The ring keeps these rules (checked in the test build after every change
// that could break them):
// - a table area's ring has 600 slots; begin, end and the current slot lie
//   in 0..600; begin and end are 0 together (an empty ring), which has no
//   current slot; otherwise the current slot is 0 or lies in the range;
// - a query area's cache holds its whole result (the range is not used);
//   its current slot lies in 0..rows + 1, rows + 1 being the phantom record;
// - the first and last record numbers of the order are 0 (not known) or a
//   record number.
// Only the operations below change the range, the current slot, the ends
// and the number of rows; the rows themselves are the readers' to fill.
class CacheRing {
 public:
  CacheRing() : aCache_(kCacheSize), nulls_(kCacheSize) {}
  // A table area's ring part-way through its work, as the rules leave it.
  static CacheRing standingIn(int begin, int end, int pos, RecNo top = 0, RecNo bottom = 0);

  const std::vector<Row>& aCache() const { return aCache_; }
  int INFO_CACHE_POS() const { return pos_; }          // slot of the current row; 0 = none
  int INFO_CACHE_BEGIN() const { return begin_; }      // first slot of the range; 0 = empty ring
  int INFO_CACHE_END() const { return end_; }          // last slot of the range; 0 = empty ring
  RecNo INFO_TOP_RECNO() const { return top_; }        // first row of the order once reached; 0 = not known
  RecNo INFO_BOTTOM_RECNO() const { return bottom_; }  // last row of the order once reached; 0 = not known
  // Rows of a query area's result (600, the slots, for a table area).
  int rowCount() const { return static_cast<int>(aCache_.size()); }

  static int wrapCacheSlot(int slot) { return SR_FIXCACHEPOINTER(slot); }

  // The slot's row (1-based); the slot must exist.
  Row& slot(int s) { return aCache_[static_cast<std::size_t>(s - 1)]; }
  const Row& slot(int s) const { return aCache_[static_cast<std::size_t>(s - 1)]; }
  // The NULL marks of a table area's slot as its row was read (empty: not
  // known); a query area keeps none.
  const NullMarks& nullsOf(int s) const;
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

  // The current row is the one in slot s: a slot of the range (table area),
  // a row of the result (query area).
  void standOn(int s);
  // The phantom record after the last row: a query area's current slot is
  // its row count + 1; a ring keeps its current slot, the row a step back
  // from the phantom reads on from.
  void toPhantom();

  // No range and no current slot; the rows stay as stale rows.
  void emptyRange();
  // The first and last rows of the order are no longer known.
  void forgetEnds();
  // The range and the ends, after the rows may have changed under it.
  void invalidate() {
    emptyRange();
    forgetEnds();
  }
  // A read ran into the start (end) of the order on this row.
  void reachedTop(RecNo recno);
  void reachedBottom(RecNo recno);
  // The row is gone from the table: it is no longer the first or last row.
  void forgetRecord(RecNo recno);
  // Slot 1 holds the one row and is the whole range and the current slot.
  void keepOnly(const Row& row, const NullMarks& nulls);
  // The written current row goes into its slot; after an insert (onlyRow),
  // or into an empty ring, slot 1 is the whole range and the current slot.
  void storeWritten(const Row& row, std::size_t width, bool onlyRow, const NullMarks& nulls);
  // The row in slot s was read again: its first width values are the new
  // ones.
  void refreshRow(int s, const Row& row, std::size_t width, const NullMarks& nulls);
  // Every slot of a table area empty, as at open.
  void dropRows();

  // Stores a page of rows read from the current slot on: first room for it
  // within the bound of bytes and the range rule for a page of n rows more
  // (forward: after the current slot; else before it), then the reader's
  // current row into the first slot and up to n more rows into the slots
  // after (before) it, wrapping. The reader has readInto(Row&, NullMarks&)
  // (the page's first row and its NULL marks), next() (false when the
  // result has ended inside the page: its last row is then the last (first)
  // row of the order), tryReadInto(Row&, NullMarks&) (a later row; false
  // when the driver refuses one of
  // its values, which cuts the page before it) and recnoOf(const Row&). A
  // page whose rows take the ring past the bound (rows wider than the last
  // page's) stops there, the rest of its result unread.
  template <class Reader>
  void storePage(bool forward, int n, Reader& reader);
  // Stores the reader's current row alone: slot 1 is the whole range and
  // the current slot.
  template <class Reader>
  void storeRow(Reader& reader);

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
  // A page read stopped at slot s before the result ended (its rows passed
  // the bound): s is the end (forward) or the begin (backward) of the range.
  void pageCutAt(int s, bool forward);

  // What the ring holds is bounded by bytes, not by rows: 600 rows of a
  // table with memos of a megabyte would be 600 MB, and the client library
  // holds a page of them again while it is read. Narrow rows never come
  // near the bound; wide ones get shorter pages.
  static constexpr std::size_t kHeldBytes = std::size_t{8} << 20;
  // The memory a row takes: its values and the texts they hold.
  static std::size_t rowBytes(const Row& row);
  // The widest row of the last page read (0 before the first): the measure
  // of the next page.
  std::size_t widestRow() const { return widestRow_; }
  void measurePagesBy(std::size_t widest) { widestRow_ = widest; }
  // Never below the bytes the ring holds: the count of the last making of
  // room plus every row stored since (the rows they replaced not taken off).
  std::size_t heldCeiling() const { return heldCeiling_; }
  // A row of `bytes` was stored in a slot.
  void noteStored(std::size_t bytes) { heldCeiling_ += bytes; }
  // The page size n cut so that the page's rows (n + 1, each as wide as the
  // widest row of the last page) keep within the bound; at least 1.
  int pageRowsWithin(int n, std::size_t bound = kHeldBytes) const;
  // Makes room for a page of n rows read forward (backward) from the
  // current slot: when the rows held and the page would pass the bound, the
  // stale rows outside the range go first, then the rows of the range
  // farthest from the reading, up to the current row, which stays. Answers
  // the bytes the ring still holds.
  std::size_t makeRoomFor(int n, bool forward, std::size_t bound = kHeldBytes);

  // A query area: the cache holds the whole result, one row per result row,
  // and no range; the current slot is the caller's to set.
  void holdResult(std::vector<Row> rows);
  // Re-sorts a query area's result: arrange gets the rows and leaves as
  // many as it got.
  template <class Arrange>
  void reorderResult(Arrange&& arrange) {
    const std::size_t rows = aCache_.size();
    arrange(aCache_);
    assert(aCache_.size() == rows && keepsItsRules());
    (void)rows;
  }

 private:
  bool keepsItsRules() const;

  std::vector<Row> aCache_;       // kCacheSize slots (table areas); the result (query areas)
  std::vector<NullMarks> nulls_;  // per slot of a table area
  bool wholeResult_ = false;
  int pos_ = 0;
  int begin_ = 0;
  int end_ = 0;
  RecNo top_ = 0;
  RecNo bottom_ = 0;
  std::size_t widestRow_ = 0;
  std::size_t heldCeiling_ = 0;
};

template <class Reader>
void CacheRing::storePage(bool forward, int n, Reader& reader) {
  const std::size_t held = makeRoomFor(n, forward);
  int s = pageSlot(forward);
  if (forward)
    forwardRangeRule(n);
  else
    backwardRangeRule(n);
  reader.readInto(slot(s), nulls_[static_cast<std::size_t>(s - 1)]);
  std::size_t widest = rowBytes(slot(s));
  std::size_t pageBytes = widest;
  for (int i = 0; i < n; ++i) {
    if (held + pageBytes > kHeldBytes) {
      pageCutAt(s, forward);
      break;
    }
    if (!reader.next()) {
      endOfResultAt(s, reader.recnoOf(slot(s)), forward);
      break;
    }
    s = SR_FIXCACHEPOINTER(forward ? s + 1 : s - 1);
    if (!reader.tryReadInto(slot(s), nulls_[static_cast<std::size_t>(s - 1)])) {
      pageCutBefore(s, forward);
      break;
    }
    const std::size_t bytes = rowBytes(slot(s));
    widest = std::max(widest, bytes);
    pageBytes += bytes;
  }
  widestRow_ = widest;
  noteStored(pageBytes);
}

template <class Reader>
void CacheRing::storeRow(Reader& reader) {
  makeRoomFor(0, true);
  begin_ = end_ = pos_ = 1;
  assert(keepsItsRules());
  reader.readInto(slot(1), nulls_[0]);
  widestRow_ = rowBytes(slot(1));
  noteStored(widestRow_);
}

// The largest page a skip reads.
constexpr int kMaxPageRows = 500;

// The page size of the next page read: grows with the distance skipped
// since the last go-top, go-bottom or go-to.
int nextPageSize(int current, long long skipCount);

}  // namespace vorel::sqlarea
