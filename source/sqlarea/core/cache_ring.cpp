// The ring's rules: the range test, the walk to the next and previous row,
// the range rules of a page read, and the adaptive page size.

#include "source/sqlarea/core/cache_ring.hpp"

#include <algorithm>
#include <cstdlib>

namespace vorel::sqlarea {

namespace {

constexpr int kMaxPage = 500;

}  // namespace

bool CacheRing::holdsRow(int s) const {
  return s >= 1 && static_cast<std::size_t>(s) <= aCache.size() && !slot(s).empty();
}

bool CacheRing::isSlotInCache(int s) const {
  const int b = INFO_CACHE_BEGIN;
  const int e = INFO_CACHE_END;
  if (b < e) return s >= b && s <= e;
  if (b > e) return s >= b || s <= e;
  return s == b && b != 0;
}

namespace {

int walk(const CacheRing& ring, bool advance, int step) {
  const int p = ring.INFO_CACHE_POS;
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
  const int p = INFO_CACHE_POS;
  if (forward) return p + 1 > kCacheSize ? 1 : p + 1;
  return p - 1 < 1 ? kCacheSize : p - 1;
}

void CacheRing::keepOnly(const Row& row) {
  aCache[0] = row;
  INFO_CACHE_BEGIN = INFO_CACHE_END = INFO_CACHE_POS = 1;
  noteStored(rowBytes(row));
}

void CacheRing::dropRows() {
  for (Row& r : aCache) r.clear();
  heldCeiling = 0;
}

void CacheRing::forwardRangeRule(int n) {
  int& b = INFO_CACHE_BEGIN;
  int& e = INFO_CACHE_END;
  int& p = INFO_CACHE_POS;
  int end = p + n;
  if (b == e) {
    if (end > kCacheSize) end -= kCacheSize;
    INFO_BOTTOM_RECNO = 0;
  } else if (b < e) {
    // The extra row goes to end + 1: from an end of 600 on it lands at the
    // front of the ring, where the begin must give way.
    if (end >= kCacheSize) {
      const int wrapped = end - kCacheSize;
      if (wrapped >= b - 2) {
        b = wrapped + 2;
        forgetEnds();
      }
      if (end > kCacheSize) end = wrapped;
    }
  } else {
    if (end >= b - 2) {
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
  if (b == 0) b = 1;
  if (p == 0) p = 1;
}

void CacheRing::backwardRangeRule(int n) {
  int& b = INFO_CACHE_BEGIN;
  int& e = INFO_CACHE_END;
  int& p = INFO_CACHE_POS;
  int begin = p - n;
  if (b == e) {
    if (begin < 1) begin += kCacheSize;
    INFO_BOTTOM_RECNO = 0;
  } else if (b < e) {
    // The extra row goes to begin - 1: from a begin of 1 on it lands at the
    // back of the ring, where the end must give way.
    if (begin <= 1) {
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
}

void CacheRing::endOfResultAt(int s, RecNo recno, bool forward) {
  if (forward) {
    INFO_BOTTOM_RECNO = recno;
    INFO_CACHE_END = s;
  } else {
    INFO_TOP_RECNO = recno;
    INFO_CACHE_BEGIN = s;
  }
}

void CacheRing::pageCutBefore(int s, bool forward) {
  if (forward)
    INFO_CACHE_END = SR_FIXCACHEPOINTER(s - 1);
  else
    INFO_CACHE_BEGIN = SR_FIXCACHEPOINTER(s + 1);
}

std::size_t CacheRing::rowBytes(const Row& row) {
  std::size_t bytes = row.size() * sizeof(Value);
  for (const Value& v : row)
    if (v.isText()) bytes += v.asText().size();
  return bytes;
}

int CacheRing::pageRowsWithin(int n, std::size_t bound) const {
  if (widestRow == 0) return n;
  const std::size_t rows = bound / widestRow;
  return static_cast<int>(
      std::clamp<std::size_t>(rows > 0 ? rows - 1 : 0, 1, static_cast<std::size_t>(std::max(n, 1))));
}

std::size_t CacheRing::makeRoomFor(int n, bool forward, std::size_t bound) {
  const std::size_t page = static_cast<std::size_t>(std::max(n, 0) + 1) * widestRow;
  // Counting every slot costs more than a go-to's whole row read: it is
  // done only when the ceiling says the bound may be near.
  if (heldCeiling + page <= bound) return heldCeiling;
  std::size_t held = 0;
  for (const Row& r : aCache) held += rowBytes(r);
  heldCeiling = held;
  if (held + page <= bound) return held;
  const bool ranged = INFO_CACHE_BEGIN != 0;
  for (int s = 1; s <= static_cast<int>(aCache.size()); ++s) {
    if (ranged && isSlotInCache(s)) continue;
    held -= rowBytes(slot(s));
    slot(s).clear();
  }
  heldCeiling = held;
  if (!ranged || INFO_CACHE_POS == 0) return held;
  int& far = forward ? INFO_CACHE_BEGIN : INFO_CACHE_END;
  for (int guard = 0; guard < kCacheSize && held + page > bound && far != INFO_CACHE_POS; ++guard) {
    held -= rowBytes(slot(far));
    slot(far).clear();
    far = SR_FIXCACHEPOINTER(forward ? far + 1 : far - 1);
  }
  heldCeiling = held;
  return held;
}

int nextPageSize(int current, long long skipCount) {
  const long long skipped = std::llabs(skipCount);
  if (skipped >= current) {
    const long long grown = current <= 16 ? std::max(60LL, 1LL * current * current) : current + 3 * skipped;
    return static_cast<int>(std::min<long long>(grown, kMaxPage));
  }
  return static_cast<int>(std::max<long long>(skipped, 30));
}

}  // namespace vorel::sqlarea
