// Reading rows into an area's cache: the current row taken from a slot
// (GetBuffer), page reads after a positioning statement (FirstFetch) and
// during skips (ReadPage), and the cache of another area after this one
// wrote a row (CheckCache).

#include <algorithm>
#include <cstdlib>

#include "source/sql/row_converter.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sqlarea/core/area_support.hpp"
#include "source/sqlarea/core/cache_walk.hpp"
#include "source/sqlarea/core/page_select.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"

namespace vorel::sqlarea {

namespace {

constexpr const char* kCrLf = "\r\n";

// Reads the row the result stands on into a ring slot. The slot's old row
// lends its storage to the read. Answers the bytes the row takes.
std::size_t readRowInto(SR_WORKAREA& wa, sql::Statement& rows, int slot) {
  Row& target = wa.ring.slot(slot);
  rows.getlineInto(wa.shape.aFields, true, target);
  if (wa.lFetchAll) wa.aFetch.push_back(wa.shape.recnoOf(target));
  return CacheRing::rowBytes(target);
}

// A row after the page's first that the driver refuses to convert (a value
// it would read changed) cuts the page before it: the rows before it are
// there to be read, and the move onto it reads it again as the first row of
// the next page, which raises at that move, where the reader stands on it.
bool readRowOrCutPage(SR_WORKAREA& wa, sql::Statement& rows, int slot, bool forward, std::size_t& bytes) {
  try {
    bytes = readRowInto(wa, rows, slot);
    return true;
  } catch (const platform::Error& e) {
    if (!sql::refusedColumn(e)) throw;
    wa.ring.pageCutBefore(slot, forward);
    return false;
  }
}

[[noreturn]] void fetchFailure(SR_WORKAREA& wa, const char* what, int code) {
  wa.RuntimeErr("999", std::string(what) + std::to_string(code) + "] " + wa.oSql->LastError() + kCrLf + kCrLf +
                           "Last command sent to database : " + kCrLf + wa.oSql->cLastComm);
}

// Stores the row the result stands on and up to nCurrentFetch rows after it
// in the reading direction. The result may end inside the page: then the
// first or last row of the order has been seen. A page whose rows take the
// ring past its bound of bytes (rows wider than the last page's) stops
// there, the rest of its result unread; the next page starts after its last
// row.
void fillPage(SR_WORKAREA& wa, sql::Statement& rows, int direction) {
  CacheRing& ring = wa.ring;
  const int n = wa.nCurrentFetch;
  if (direction != 1 && direction != 2) {
    ring.makeRoomFor(0, true);
    ring.INFO_CACHE_BEGIN = ring.INFO_CACHE_END = ring.INFO_CACHE_POS = 1;
    ring.widestRow = readRowInto(wa, rows, 1);
    ring.noteStored(ring.widestRow);
  } else {
    const bool forward = direction == 1;
    const std::size_t held = ring.makeRoomFor(n, forward);
    int slot = ring.pageSlot(forward);
    if (forward)
      ring.forwardRangeRule(n);
    else
      ring.backwardRangeRule(n);
    std::size_t widest = readRowInto(wa, rows, slot);
    std::size_t pageBytes = widest;
    for (int i = 0; i < n; ++i) {
      if (held + pageBytes > CacheRing::kHeldBytes) {
        ring.pageCutAt(slot, forward);
        break;
      }
      const int rc = rows.fetch();
      if (rc == sql::rc::Error) fetchFailure(wa, "[FetchLine Failure][", rc);
      if (rc != sql::rc::Ok) {
        ring.endOfResultAt(slot, wa.shape.recnoOf(ring.slot(slot)), forward);
        break;
      }
      slot = SR_FIXCACHEPOINTER(forward ? slot + 1 : slot - 1);
      std::size_t bytes = 0;
      if (!readRowOrCutPage(wa, rows, slot, forward, bytes)) break;
      widest = std::max(widest, bytes);
      pageBytes += bytes;
    }
    ring.widestRow = widest;
    ring.noteStored(pageBytes);
  }
  if (ring.holdsRow(ring.INFO_CACHE_POS)) wa.GetBuffer();
}

bool anySelected(const SR_WORKAREA& wa) {
  return std::any_of(wa.aSelectList.begin(), wa.aSelectList.end(), [](int v) { return v == 1; });
}

}  // namespace

Row& SR_WORKAREA::GetBuffer(bool lClean, std::optional<int> nCache) {
  const int slot = nCache ? *nCache : ring.INFO_CACHE_POS;
  const std::size_t width = static_cast<std::size_t>(std::max(nFields, 0));
  buffers.sizeTo(width);
  const bool blank = lClean || slot <= 0 || ring.aCache.empty() ||
                     static_cast<std::size_t>(slot) > ring.aCache.size() ||
                     ring.aCache[static_cast<std::size_t>(slot - 1)].size() < width;
  if (blank) {
    loadPhantomRow(*this);
    return aLocalBuffer;
  }
  loadCachedRow(*this, slot, width);
  // A result row without a record-number column is numbered by its slot.
  if (!lISAM && !(shape.hnRecno > 0 && static_cast<std::size_t>(shape.hnRecno) <= width)) aInfo.INFO_RECNO = slot;
  return aLocalBuffer;
}

void SR_WORKAREA::FirstFetch(sql::Statement& rows, int nDirection) {
  const int rc = rows.fetch();
  if (lFetchAll) {
    nDirection = 1;
    nCurrentFetch = std::max(nCurrentFetch, 50);
  }
  if (rc == sql::rc::Ok) {
    lNoData = lEmptyTable = aInfo.INFO_EOF = aInfo.INFO_BOF = false;
    fillPage(*this, rows, nDirection);
    return;
  }
  // A result without a row has no first or last row to remember: the row
  // the area stood on before (kept by a refresh, say after a new filter)
  // may be outside the result, and a later go-bottom or go-top would go to
  // it.
  if (rc == sql::rc::NoMoreRows) {
    lNoData = true;
    if (nDirection == 2)
      aInfo.INFO_BOF = true;
    else
      GetBuffer(true);
    return;
  }
  lNoData = true;
  fetchFailure(*this, "[Fetch Failure/First][", rc);
}

void SR_WORKAREA::ReadPage(int nDirection, bool lWasDel) {
  if (lCollectingBehavior && anySelected(*this)) lCollectingBehavior = false;
  if (std::llabs(aInfo.INFO_SKIP_COUNT) < nCurrentFetch) lCollectingBehavior = false;
  nCurrentFetch = ring.pageRowsWithin(nextPageSize(nCurrentFetch, aInfo.INFO_SKIP_COUNT));

  // The page is read once, forward, with no other statement in between.
  sql::Statement page = oSql->ExecuteStatement(nextPageSelect(*this, nDirection).text(), {.streamRows = true});

  int rc = page.fetch();
  // The page starts at the current row itself, unless that row has gone
  // (deleted with deleted flags off, by this or another session) or was
  // never part of the result (reached by a go-to onto a row the filter
  // rejects): only a row with the current record number is dropped.
  if (!(lWasDel && !sql::SR_USEDELETEDS().logicalOr(true))) {
    if (rc != sql::rc::Ok) return;
    const RecNo first =
        shape.hnRecno > 0 ? static_cast<RecNo>(page.fieldGet(shape.hnRecno, shape.aFields, true).numberOr(0)) : 0;
    if (first == aInfo.INFO_RECNO) rc = page.fetch();
  }
  if (rc == sql::rc::Ok) {
    fillPage(*this, page, nDirection);
    return;
  }
  if (rc == sql::rc::NoMoreRows) {
    lNoData = true;
    if (nDirection == 1) {
      ring.INFO_BOTTOM_RECNO = aInfo.INFO_RECNO;
      GetBuffer(true);
    } else {
      ring.INFO_TOP_RECNO = aInfo.INFO_RECNO;
    }
    return;
  }
  fetchFailure(*this, "[Fetch Failure/First][", rc);
}

void SR_WORKAREA::CheckCache(SR_WORKAREA& oWorkArea) {
  const AreaInfo& other = oWorkArea.aInfo;
  const bool onWrittenRow = !other.INFO_EOF && other.INFO_RECNO == aInfo.INFO_RECNO;
  // A ring that holds the row elsewhere would give the old row to the
  // other area's next skip or go-to onto it.
  if (!other.INFO_EOF && !onWrittenRow) {
    if (heldSlotOf(oWorkArea, aInfo.INFO_RECNO) != 0) oWorkArea.ring.invalidate();
    return;
  }
  if (onWrittenRow) {
    const std::size_t n = std::min(oWorkArea.aLocalBuffer.size(), aLocalBuffer.size());
    std::copy_n(aLocalBuffer.begin(), n, oWorkArea.aLocalBuffer.begin());
  }
  oWorkArea.ring.invalidate();
}

}  // namespace vorel::sqlarea
