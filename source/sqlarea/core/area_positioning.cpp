// Go-top, go-bottom and go-to of an area, the phantom record, the write of
// a pending change before a move, and the refresh that re-reads an area.

#include <algorithm>

#include "platform/value/date.hpp"
#include "platform/value/number_text.hpp"
#include "platform/value/text.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sqlarea/core/area_support.hpp"
#include "source/sqlarea/core/cache_walk.hpp"
#include "source/sqlarea/core/page_select.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"

namespace vorel::sqlarea {

namespace {

// Once the program has used a field, row reads stop selecting every column.
void commonStart(SR_WORKAREA& wa) {
  if (wa.lCollectingBehavior && std::any_of(wa.aSelectList.begin(), wa.aSelectList.end(), [](int v) { return v == 1; }))
    wa.lCollectingBehavior = false;
  wa.aInfo.INFO_LAZY_READS = 0;
}

void readDeletedMark(SR_WORKAREA& wa) {
  const std::size_t at = static_cast<std::size_t>(wa.shape.hnDeleted() - 1);
  wa.position.markDeleted(wa.shape.hnDeleted() > 0 && at < wa.aLocalBuffer.size() &&
                          markedDeleted(wa.aLocalBuffer[at]));
}

// The first (forward) or last (backward) page of the current order.
void goToEnd(SR_WORKAREA& wa, bool top) {
  commonStart(wa);
  if (!wa.lISAM) {
    if (wa.lNoData) return;
    wa.Stabilize();
    wa.position.leaveEnds();
    const bool firstRow = top != wa.aInfo.INFO_ORDER_DESCEND;
    wa.GetBuffer(false, firstRow ? 1 : wa.ring.rowCount());
    wa.Normalize(firstRow ? 1 : -1);
    readDeletedMark(wa);
    return;
  }
  // The page size and the skip count start again with every go-top and
  // go-bottom.
  wa.ResetStatistics();
  wa.nCurrentFetch = wa.ring.pageRowsWithin(wa.nCurrentFetch);
  {
    sql::Statement page = wa.oSql->ExecuteStatement(firstPageSelect(wa, top).text(), {.streamRows = true});
    wa.ring.emptyRange();
    wa.FirstFetch(page, top ? 1 : 2);
  }
  AreaPosition& in = wa.position;
  if (!wa.lNoData) {
    if (top)
      wa.ring.reachedTop(in.INFO_RECNO());
    else
      wa.ring.reachedBottom(in.INFO_RECNO());
  }
  // An empty result stands on the phantom record, which is never deleted,
  // also where a go-bottom kept the row it stood on.
  if (wa.lEmptyTable || wa.lNoData) {
    in.toBothEnds();
    return;
  }
  in.leaveEnds();
  wa.ring.standOn(top ? 1 : kCacheSize);
  readDeletedMark(wa);
}

}  // namespace

void SR_WORKAREA::sqlGoTop() { goToEnd(*this, true); }

void SR_WORKAREA::sqlGoBottom() { goToEnd(*this, false); }

void SR_WORKAREA::sqlGoTo(const Value& uRecord, bool lForce) {
  position.setFound(false);
  commonStart(*this);
  const double number = uRecord.isNumber() ? uRecord.asNumber() : 0;
  const RecNo n = static_cast<RecNo>(number);
  if (!lForce && n == position.INFO_RECNO() && !aInfo.INFO_APPENDING && !position.atBothEnds()) {
    position.leaveTop();
    return;
  }
  aInfo.INFO_SKIP_COUNT = 0;
  aInfo.INFO_LAZY_READS = 0;

  // 0 and 99999999 both stand for "no record": the blank row, numbered as
  // the next record while a new one is being appended.
  if (n == 0 || n == 99999999) {
    GetBuffer(true);
    if (aInfo.INFO_APPENDING) {
      position.renumber(GetNextRecordNumber());
      if (shape.hnRecno() > 0 && static_cast<std::size_t>(shape.hnRecno()) <= aLocalBuffer.size())
        aLocalBuffer[static_cast<std::size_t>(shape.hnRecno() - 1)] = Value(position.INFO_RECNO());
    }
    position.hitTop();
    return;
  }

  if (!lISAM) {
    int found = 0;
    for (std::size_t i = 0; i < ring.aCache().size() && !found; ++i) {
      const Row& row = ring.aCache()[i];
      if (shape.hnRecno() > 0 && shape.recnoOf(row) == n) found = static_cast<int>(i) + 1;
    }
    if (!found && sql::SR_ERRORONGOTOTOINVALIDRECORD().logicalOr(false))
      RuntimeErr("6", "Invalid record number : " + platform::alltrim(platform::str(number, 15, 0)));
    if (found)
      GetBuffer(false, found);
    else
      GetBuffer(true);
    position.leaveEnds();
    return;
  }

  // A row the ring holds is taken from there, as the area last read or
  // wrote it: going to a row of the page on the screen to change it costs
  // the UPDATE alone. Forced, the row is read again; so is the last row of
  // the order, where a go-bottom lands once it is known.
  if (const int held = lForce || n == ring.INFO_BOTTOM_RECNO() ? 0 : heldSlotOf(*this, n)) {
    GetBuffer(false, held);
    position.leaveEnds();
    lNoData = false;
    return;
  }

  // The go-top of the driver lands here once the top row is known: it is
  // still the begin of the ring unless the ring has moved past it.
  const int begin = ring.INFO_CACHE_BEGIN();
  if (begin != 0 && ring.INFO_TOP_RECNO() != 0 && ring.holdsRow(begin)) {
    const Row& row = ring.slot(begin);
    if (shape.hnRecno() > 0 && shape.recnoOf(row) == n) {
      ring.standOn(begin);
      GetBuffer();
      position.leaveEnds();
      return;
    }
  }

  {
    sql::Statement record = oSql->ExecuteStatement(recordSelect(*this, number).text(), {.streamRows = true});
    ring.emptyRange();
    FirstFetch(record, 0);
  }
  if (lNoData) {
    if (sql::SR_ERRORONGOTOTOINVALIDRECORD().logicalOr(false))
      RuntimeErr("6", "Invalid record number : " + platform::alltrim(platform::str(number, 15, 0)));
    GetBuffer(true);
    position.hitTop();
  } else {
    position.leaveEnds();
  }
}

void SR_WORKAREA::SetBOF() { position.hitTop(); }

void SR_WORKAREA::sqlGoPhantom() {
  sqlGoCold();
  GetBuffer(true);
  position.setFound(false);
}

bool SR_WORKAREA::sqlGoCold() {
  if (aInfo.INFO_HOT && (shape.hnDeleted() > 0 || !position.INFO_DELETED()))
    WriteBuffer(aInfo.INFO_APPENDING, aLocalBuffer);
  return false;
}

void SR_WORKAREA::Refresh(bool lGoCold) {
  if (lGoCold) {
    sqlGoCold();
  } else {
    // The change is dropped, a new record that was never written with it.
    aInfo.INFO_HOT = false;
    aInfo.INFO_APPENDING = false;
    GetBuffer(true);
  }
  if (lISAM) {
    ring.forgetEnds();
    if (!position.atBothEnds())
      ring.keepOnly(aLocalBuffer, buffers.storedNull);
    else
      ring.emptyRange();
    for (OrderEntry& e : aIndex) {
      e.forwardTemplate.clear();
      e.backwardTemplate.clear();
    }
  } else {
    openQueryArea(*this, ring.INFO_CACHE_POS());
  }
  LineCount();
  nLastRefresh = platform::secondsSinceMidnight();
}

}  // namespace vorel::sqlarea
