// The walk through the rows an area holds, one row per skip, and the field
// read with its single-column fall-back (see the header for the rules).

#include "source/sqlarea/core/cache_walk.hpp"

#include <algorithm>

namespace vorel::sqlarea {

namespace {

void fallBackToBottom(SR_WORKAREA& wa, const FallbackMoves& moves) {
  if (moves.goBottom)
    moves.goBottom();
  else
    wa.sqlGoBottom();
}

void fallBackToRecord(SR_WORKAREA& wa, const FallbackMoves& moves, RecNo recno) {
  if (moves.goToId)
    moves.goToId(recno);
  else
    wa.sqlGoTo(Value(recno));
}

void skipTableForward(SR_WORKAREA& wa, bool afterDeletion) {
  AreaPosition& in = wa.position;
  if (in.INFO_EOF()) return;
  if (wa.ring.INFO_BOTTOM_RECNO() != 0 && wa.ring.INFO_BOTTOM_RECNO() == in.INFO_RECNO()) {
    loadPhantomRow(wa);
    return;
  }
  if (const int slot = wa.ring.nextCachedSlot(true)) {
    loadCachedRow(wa, slot);
    in.leaveTop();
    return;
  }
  const bool hadSlot = wa.ring.INFO_CACHE_POS() != 0;
  wa.ReadPage(1, afterDeletion);
  if (const int slot = wa.ring.nextCachedSlot(hadSlot)) {
    loadCachedRow(wa, slot);
    in.leaveEnds();
  } else {
    loadPhantomRow(wa);
  }
}

void skipTableBackward(SR_WORKAREA& wa, bool afterDeletion, const FallbackMoves& moves) {
  AreaPosition& in = wa.position;
  if (in.INFO_BOF()) return;
  if (wa.ring.INFO_TOP_RECNO() != 0 && wa.ring.INFO_TOP_RECNO() == in.INFO_RECNO()) {
    in.hitTop();
    return;
  }
  if (in.INFO_EOF()) {
    if (wa.ring.INFO_BOTTOM_RECNO() != 0 && wa.ring.INFO_BOTTOM_RECNO() == in.INFO_RECNO())
      fallBackToRecord(wa, moves, wa.ring.INFO_BOTTOM_RECNO());
    else
      fallBackToBottom(wa, moves);
    return;
  }
  if (const int slot = wa.ring.previousCachedSlot(true)) {
    loadCachedRow(wa, slot);
    return;
  }
  const bool hadSlot = wa.ring.INFO_CACHE_POS() != 0;
  wa.ReadPage(2, afterDeletion);
  if (const int slot = wa.ring.previousCachedSlot(hadSlot)) {
    loadCachedRow(wa, slot);
  } else {
    in.hitTop();
  }
}

void skipQuery(SR_WORKAREA& wa, long long n) {
  AreaPosition& in = wa.position;
  if (wa.ring.aCache().empty()) {
    loadPhantomRow(wa);
    return;
  }
  wa.Stabilize();
  const long long count = static_cast<long long>(wa.ring.rowCount());
  const long long target = wa.ring.INFO_CACHE_POS() + n;
  if (target > 0 && target <= count) {
    loadCachedRow(wa, static_cast<int>(target));
    in.leaveEnds();
    in.setFound(false);
    // Rows the client-side blocks reject are passed over in the direction
    // of the skip; forward only, a skip back onto a rejected row would be
    // undone at once.
    wa.Normalize(n > 0 ? 1 : -1);
  } else if (target < 1) {
    loadCachedRow(wa, 1);
    in.hitTop();
    in.setFound(false);
  } else {
    in.leaveTop();
    loadPhantomRow(wa);
  }
}

}  // namespace

void loadCachedRow(SR_WORKAREA& wa, int slot, std::size_t width) {
  if (wa.lISAM) wa.ring.standOn(slot);
  const Row& row = wa.ring.slot(slot);
  width = std::min(width, row.size());
  wa.buffers.load(row, width, wa.ring.nullsOf(slot));
  const bool numbered = wa.shape.hnRecno() > 0 && static_cast<std::size_t>(wa.shape.hnRecno()) <= width;
  wa.position.ontoRow(numbered ? wa.shape.recnoOf(row) : wa.position.INFO_RECNO(), wa.shape.deletedIn(row));
  if (!wa.lISAM) wa.ring.standOn(slot);
}

void loadPhantomRow(SR_WORKAREA& wa) {
  wa.buffers.loadBlank(wa.shape.aEmptyBuffer());
  wa.position.toPhantom(wa.aInfo.INFO_LAST_RECNO + 1);
  wa.ring.toPhantom();
}

int heldSlotOf(const SR_WORKAREA& wa, RecNo n) {
  const CacheRing& ring = wa.ring;
  if (ring.INFO_CACHE_BEGIN() == 0 || wa.shape.hnRecno() <= 0) return 0;
  int s = ring.INFO_CACHE_BEGIN();
  for (int guard = 0; guard < kCacheSize; ++guard, s = SR_FIXCACHEPOINTER(s + 1)) {
    if (ring.holdsRow(s) && wa.shape.recnoOf(ring.slot(s)) == n) return s;
    if (s == ring.INFO_CACHE_END()) break;
  }
  return 0;
}

// FOUND stays as the last seek or locate left it: the area's answer has
// always been the object's flag, which a skip does not touch.
void skipRaw(SR_WORKAREA& wa, long long n, bool afterDeletion, const FallbackMoves& moves) {
  AreaInfo& in = wa.aInfo;
  const bool bothEnds = wa.position.atBothEnds();
  if (bothEnds && n == -1) {
    fallBackToBottom(wa, moves);
    return;
  }
  if (bothEnds || n == 0) return;
  in.INFO_SKIP_COUNT += n;
  if (!wa.lISAM)
    skipQuery(wa, n);
  else if (n > 0)
    skipTableForward(wa, afterDeletion);
  else
    skipTableBackward(wa, afterDeletion, moves);
}

namespace {

// The current row's slot of the column, read on its own when the row read
// left it out; null for a column the area does not have.
const Value* fieldSlot(SR_WORKAREA& wa, int column) {
  if (column < 1 || static_cast<std::size_t>(column) > wa.shape.aFields().size()) return nullptr;
  const std::size_t i = static_cast<std::size_t>(column - 1);
  if (wa.aLocalBuffer.size() <= i) wa.aLocalBuffer.resize(i + 1);
  if (wa.aLocalBuffer[i].isNil()) wa.sqlGetValue(column);
  if (i < wa.aSelectList.size()) wa.aSelectList[i] = 1;
  return &wa.aLocalBuffer[i];
}

}  // namespace

Value getFieldValue(SR_WORKAREA& wa, int column) {
  Value v;
  getFieldValueInto(wa, column, v);
  return v;
}

void getFieldValueInto(SR_WORKAREA& wa, int column, Value& into) {
  const Value* v = fieldSlot(wa, column);
  if (!v)
    into = Value();
  else if (v->isArray())
    into = Value(std::make_shared<platform::ArrayData>(*v->asArray()));
  else
    RowBuffers::assign(into, *v);
}

}  // namespace vorel::sqlarea
