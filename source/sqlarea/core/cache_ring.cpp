// The ring's rules: the range test, the walk to the next and previous row,
// the range rules of a page read, and the adaptive page size.

#include "source/sqlarea/core/cache_ring.hpp"

#include <algorithm>
#include <cassert>
#include <cstdlib>

#include "source/sqlarea/core/row_buffers.hpp"

namespace vorel::sqlarea {

// Tracks which cached rows may be used, moving the range, the current slot and the known ends
// together as pages and single rows are stored. A page store runs in a fixed order: make room in
// bytes, pick the first slot, move the range for a full page, then shorten it if the result ends
// or is cut early. Room is made first because eviction works from the old begin, end and position.
// The byte ceiling and the widest row carry over between pages, so the last page is the measure
// for the next.
CacheRing CacheRing::standingIn(int begin, int end, int pos, RecNo top, RecNo bottom) {
  CacheRing ring;
  ring.begin_ = begin;
  ring.end_ = end;
  ring.pos_ = pos;
  ring.top_ = top;
  ring.bottom_ = bottom;
  assert(ring.keepsItsRules());
  return ring;
}

bool CacheRing::keepsItsRules() const {
  auto slotOrNone = [](int s) { return s >= 0 && s <= kCacheSize; };
  if (top_ < 0 || bottom_ < 0) return false;
  if (wholeResult_) return pos_ >= 0 && pos_ <= rowCount() + 1;
  if (aCache_.size() != static_cast<std::size_t>(kCacheSize)) return false;
  if (!slotOrNone(begin_) || !slotOrNone(end_) || !slotOrNone(pos_)) return false;
  if ((begin_ == 0) != (end_ == 0)) return false;
  if (begin_ == 0) return pos_ == 0;
  return pos_ == 0 || isSlotInCache(pos_);
}

bool CacheRing::holdsRow(int s) const {
  return s >= 1 && static_cast<std::size_t>(s) <= aCache_.size() && !slot(s).empty();
}

// Expects a slot already wrapped to 1..600: in a wrapped range 0 and 601 would both pass. Equal
// ends mean one slot, or an empty ring when both are 0, which must not match slot 0.
bool CacheRing::isSlotInCache(int s) const {
  const int b = begin_;
  const int e = end_;
  if (b < e) return s >= b && s <= e;
  if (b > e) return s >= b || s <= e;
  return s == b && b != 0;
}

namespace {

// Without advance the current slot itself is tried first, which a caller needs after the first
// page into an empty ring, where the range rule has just made the page's first slot current. The
// guard ends the loop when the range covers all 600 slots and no slot lies outside it.
int walk(const CacheRing& ring, bool advance, int step) {
  const int p = ring.INFO_CACHE_POS();
  if (p == 0) return 0;
  int s = SR_FIXCACHEPOINTER(advance ? p + step : p);
  for (int guard = 0; guard < kCacheSize; ++guard) {
    if (!ring.isSlotInCache(s)) return 0;
    if (ring.holdsRow(s)) return s;
    s = SR_FIXCACHEPOINTER(s + step);
  }
  return 0;
}

}  // namespace

int CacheRing::nextCachedSlot(bool advance) const { return walk(*this, advance, 1); }

int CacheRing::previousCachedSlot(bool advance) const { return walk(*this, advance, -1); }

int CacheRing::pageSlot(bool forward) const {
  const int p = pos_;
  if (forward) return p + 1 > kCacheSize ? 1 : p + 1;
  return p - 1 < 1 ? kCacheSize : p - 1;
}

void CacheRing::standOn(int s) {
  pos_ = s;
  assert(keepsItsRules());
}

void CacheRing::toPhantom() {
  if (wholeResult_) pos_ = rowCount() + 1;
}

void CacheRing::emptyRange() { begin_ = end_ = pos_ = 0; }

void CacheRing::forgetEnds() { top_ = bottom_ = 0; }

void CacheRing::reachedTop(RecNo recno) {
  top_ = recno;
  assert(keepsItsRules());
}

void CacheRing::reachedBottom(RecNo recno) {
  bottom_ = recno;
  assert(keepsItsRules());
}

void CacheRing::forgetRecord(RecNo recno) {
  // Two separate tests, as the only row of an order is both its first and its last.
  if (recno == bottom_) bottom_ = 0;
  if (recno == top_) top_ = 0;
}

const NullMarks& CacheRing::nullsOf(int s) const {
  static const NullMarks none;
  if (wholeResult_ || s < 1 || static_cast<std::size_t>(s) > nulls_.size()) return none;
  return nulls_[static_cast<std::size_t>(s - 1)];
}

void CacheRing::keepOnly(const Row& row, const NullMarks& nulls) {
  aCache_[0] = row;
  nulls_[0] = nulls;
  begin_ = end_ = pos_ = 1;
  noteStored(rowBytes(row));
  assert(keepsItsRules());
}

void CacheRing::storeWritten(const Row& row, std::size_t width, bool onlyRow, const NullMarks& nulls) {
  if (onlyRow || (begin_ == 0 && end_ == 0)) begin_ = end_ = pos_ = 1;
  if (aCache_.size() < static_cast<std::size_t>(pos_)) aCache_.resize(static_cast<std::size_t>(pos_));
  Row& target = slot(pos_);
  RowBuffers::copyInto(target, row, width);
  target.resize(width);
  if (!wholeResult_) nulls_[static_cast<std::size_t>(pos_ - 1)] = nulls;
  noteStored(rowBytes(target));
  assert(keepsItsRules());
}

void CacheRing::refreshRow(int s, const Row& row, std::size_t width, const NullMarks& nulls) {
  Row& target = slot(s);
  RowBuffers::copyInto(target, row, width);
  if (!wholeResult_) nulls_[static_cast<std::size_t>(s - 1)] = nulls;
  noteStored(rowBytes(target));
}

// Range and position stay as they are; emptying them is a separate call.
void CacheRing::dropRows() {
  for (Row& r : aCache_) r.clear();
  for (NullMarks& m : nulls_) m.clear();
  heldCeiling_ = 0;
}

void CacheRing::holdResult(std::vector<Row> rows) {
  aCache_ = std::move(rows);
  wholeResult_ = true;
  begin_ = end_ = 0;
  // A position past the new result falls back to the phantom: 12 with 5 rows becomes 6.
  pos_ = std::min(pos_, rowCount() + 1);
  assert(keepsItsRules());
}

void CacheRing::forwardRangeRule(int n) {
  int& b = begin_;
  int& e = end_;
  int& p = pos_;
  int end = p + n;
  if (b == e) {
    if (end > kCacheSize) end -= kCacheSize;
    bottom_ = 0;
  } else if (b < e) {
    // The extra row goes to end + 1: from an end of 600 on it lands at the
    // front of the ring, where the begin must give way.
    if (end >= kCacheSize) {
      // With begin 10, position 590 and n 30, end is 620 and wraps to 20; the extra row takes slot
      // 21, so begin moves to 22.
      const int wrapped = end - kCacheSize;
      if (wrapped >= b - 2) {
        b = wrapped + 2;
        forgetEnds();
      }
      if (end > kCacheSize) end = wrapped;
    }
  } else {
    if (end >= b - 2) {
      // Done before wrapping, while both numbers still count on past 600: begin 590, position 580
      // and n 30 give end 610 and begin 612, then 10 and 12.
      b = end + 2;
      forgetEnds();
    }
    if (end > kCacheSize) {
      end -= kCacheSize;
      forgetEnds();
    }
    if (b > kCacheSize) {
      b -= kCacheSize;
      forgetEnds();
    }
  }
  e = end;
  // Only an empty ring gets here with 0. The page's first slot must be picked before this, since a
  // position of 1 would make it slot 2.
  if (b == 0) b = 1;
  if (p == 0) p = 1;
  assert(keepsItsRules());
}

void CacheRing::backwardRangeRule(int n) {
  int& b = begin_;
  int& e = end_;
  int& p = pos_;
  int begin = p - n;
  if (b == e) {
    if (begin < 1) begin += kCacheSize;
    bottom_ = 0;
  } else if (b < e) {
    // The extra row goes to begin - 1: from a begin of 1 on it lands at the
    // back of the ring, where the end must give way.
    if (begin <= 1) {
      // With begin and position 10, end 580 and n 30, begin wraps from -20 to 580; the extra row
      // takes slot 579, so end drops to 578.
      const int wrapped = begin + kCacheSize;
      if (e + 2 >= wrapped) {
        e = wrapped - 2;
        forgetEnds();
      }
      if (begin < 1) begin = wrapped;
    }
  } else {
    if (e + 2 >= begin) {
      e = begin - 2;
      forgetEnds();
    }
    if (begin < 1) {
      begin += kCacheSize;
      forgetEnds();
    }
    if (e < 1) {
      e += kCacheSize;
      forgetEnds();
    }
  }
  b = begin;
  if (e == 0) e = kCacheSize;
  if (p == 0) p = kCacheSize;
  assert(keepsItsRules());
}

// Corrects the range rule, which assumed a full page: if end was set to 30 but the result stops at
// slot 12, slots 13 to 30 hold stale rows that a walk would otherwise return. It must run after
// that rule, which can forget the ends.
void CacheRing::endOfResultAt(int s, RecNo recno, bool forward) {
  if (forward) {
    bottom_ = recno;
    end_ = s;
  } else {
    top_ = recno;
    begin_ = s;
  }
  assert(keepsItsRules());
}

void CacheRing::pageCutBefore(int s, bool forward) {
  if (forward)
    end_ = SR_FIXCACHEPOINTER(s - 1);
  else
    begin_ = SR_FIXCACHEPOINTER(s + 1);
  assert(keepsItsRules());
}

void CacheRing::pageCutAt(int s, bool forward) {
  (forward ? end_ : begin_) = s;
  assert(keepsItsRules());
}

std::size_t CacheRing::rowBytes(const Row& row) {
  std::size_t bytes = row.size() * sizeof(Value);
  for (const Value& v : row)
    if (v.isText()) bytes += v.asText().size();
  return bytes;
}

int CacheRing::pageRowsWithin(int n, std::size_t bound) const {
  if (widestRow_ == 0) return n;
  // One row is taken off for the extra row a page stores: 8 MiB over rows of 1 MiB gives 8, so n
  // is at most 7. The upper limit is kept at 1 or more because clamp needs it not below the lower
  // one.
  const std::size_t rows = bound / widestRow_;
  return static_cast<int>(
      std::clamp<std::size_t>(rows > 0 ? rows - 1 : 0, 1, static_cast<std::size_t>(std::max(n, 1))));
}

std::size_t CacheRing::makeRoomFor(int n, bool forward, std::size_t bound) {
  const std::size_t page = static_cast<std::size_t>(std::max(n, 0) + 1) * widestRow_;
  // Counting every slot costs more than a go-to's whole row read: it is
  // done only when the ceiling says the bound may be near.
  if (heldCeiling_ + page <= bound) return heldCeiling_;
  std::size_t held = 0;
  for (const Row& r : aCache_) held += rowBytes(r);
  heldCeiling_ = held;
  if (held + page <= bound) return held;
  const bool ranged = begin_ != 0;
  for (int s = 1; s <= static_cast<int>(aCache_.size()); ++s) {
    if (ranged && isSlotInCache(s)) continue;
    held -= rowBytes(slot(s));
    slot(s).clear();
  }
  heldCeiling_ = held;
  // Without a range every slot was stale and is now empty; without a current slot there is no row
  // to evict towards.
  if (!ranged || pos_ == 0) return held;
  // A reference, so each eviction moves the range's own begin or end and no emptied slot stays
  // inside. The result may still exceed the bound when only the current row is left.
  int& far = forward ? begin_ : end_;
  for (int guard = 0; guard < kCacheSize && held + page > bound && far != pos_; ++guard) {
    held -= rowBytes(slot(far));
    slot(far).clear();
    far = SR_FIXCACHEPOINTER(forward ? far + 1 : far - 1);
  }
  heldCeiling_ = held;
  assert(keepsItsRules());
  return held;
}

int nextPageSize(int current, long long skipCount) {
  const long long skipped = std::llabs(skipCount);
  if (skipped >= current) {
    // A size of 10 grows to 100 and 5 to the floor of 60; above 16, a size of 30 after 30 skipped
    // rows gives 120. Growth stops at 500.
    const long long grown = current <= 16 ? std::max(60LL, 1LL * current * current) : current + 3 * skipped;
    return static_cast<int>(std::min<long long>(grown, kMaxPageRows));
  }
  // A skip shorter than the page shrinks it to the distance covered: 45 rows at size 100 give 45,
  // and 10 rows give 30.
  return static_cast<int>(std::max<long long>(skipped, 30));
}

}  // namespace vorel::sqlarea
