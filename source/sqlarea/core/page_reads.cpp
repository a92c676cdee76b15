// Reading rows into an area's cache: the current row taken from a slot
// (GetBuffer), page reads after a positioning statement (FirstFetch) and
// during skips (ReadPage), and the cache of another area after this one
// wrote a row (CheckCache).

#include <algorithm>
#include <cstdlib>

#include "platform/value/text.hpp"
#include "source/sql/row_converter.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sql/system_ids.hpp"
#include "source/sqlarea/core/area_support.hpp"
#include "source/sqlarea/core/cache_walk.hpp"
#include "source/sqlarea/core/page_select.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"

namespace vorel::sqlarea {

namespace {

using platform::kCrLf;

// Reads the row the result stands on into a ring slot. The slot's old row
// lends its storage to the read.
void readRowInto(SR_WORKAREA& wa, sql::Statement& rows, Row& target) {
  rows.getlineInto(wa.shape.aFields(), true, target);
  if (wa.lFetchAll) wa.aFetch.push_back(wa.shape.recnoOf(target));
}

// Which of the row's columns the table holds as NULL: the keyset predicates
// of the next page start from the row's key as the table holds it.
void readNullsInto(SR_WORKAREA& wa, sql::Statement& rows, NullMarks& nulls) {
  rows.nullsInto(wa.shape.aFields(), nulls);
}

[[noreturn]] void fetchFailure(SR_WORKAREA& wa, const char* what, int code) {
  wa.RuntimeErr("999", std::string(what) + std::to_string(code) + "] " + wa.oSql->LastError() + kCrLf + kCrLf +
                           "Last command sent to database : " + kCrLf + wa.oSql->cLastComm);
}

// The statement's result as the ring reads a page from it.
struct PageReader {
  SR_WORKAREA& wa;
  sql::Statement& rows;
  // A page read from rows waiting ahead has its first row already (see
  // PageReadAhead::nextFirst).
  const Row* first = nullptr;
  const NullMarks* firstNulls = nullptr;
  int stored = 0;  // rows stored in the ring
  const Row* last = nullptr;
  const NullMarks* lastNulls = nullptr;
  void readInto(Row& slot, NullMarks& nulls) {
    if (first) {
      slot = *first;
      nulls = *firstNulls;
      if (wa.lFetchAll) wa.aFetch.push_back(wa.shape.recnoOf(slot));
      first = nullptr;
    } else {
      readRowInto(wa, rows, slot);
      readNullsInto(wa, rows, nulls);
    }
    noteStored(slot, nulls);
  }
  // A row after the page's first that the driver refuses to convert (a
  // value it would read changed) cuts the page before it: the rows before
  // it are there to be read, and the move onto it reads it again as the
  // first row of the next page, which raises at that move, where the reader
  // stands on it.
  bool tryReadInto(Row& slot, NullMarks& nulls) {
    try {
      readRowInto(wa, rows, slot);
      readNullsInto(wa, rows, nulls);
      noteStored(slot, nulls);
      return true;
    } catch (const platform::Error& e) {
      if (!sql::refusedColumn(e)) throw;
      return false;
    }
  }
  void noteStored(const Row& slot, const NullMarks& nulls) {
    ++stored;
    last = &slot;
    lastNulls = &nulls;
  }
  // Only the end of the rows ends a page early: a result that broke (the
  // session lost while its rows came) raises, or the ring would take the
  // last row read for the last of the order.
  bool next() {
    const int rc = rows.fetch();
    if (rc != sql::rc::Ok && rc != sql::rc::NoMoreRows) fetchFailure(wa, "[FetchLine Failure][", rc);
    return rc == sql::rc::Ok;
  }
  RecNo recnoOf(const Row& row) const { return wa.shape.recnoOf(row); }
};

// Stores the row the result stands on (or the given first row) and up to
// nCurrentFetch rows after it in the reading direction. The result may end
// inside the page: then the first or last row of the order has been seen.
PageReader fillPage(SR_WORKAREA& wa, sql::Statement& rows, int direction, const Row* first = nullptr,
                    const NullMarks* firstNulls = nullptr) {
  CacheRing& ring = wa.ring;
  PageReader reader{wa, rows, first, firstNulls};
  if (direction != 1 && direction != 2)
    ring.storeRow(reader);
  else
    ring.storePage(direction == 1, wa.nCurrentFetch, reader);
  if (ring.holdsRow(ring.INFO_CACHE_POS())) wa.GetBuffer();
  return reader;
}

// After a page of a statement that asked for pages ahead (rowsLeft: the rows
// its limit still lets come): when the page was full and a whole page more
// may come, its rows are left waiting for the next page read.
void keepPagesAhead(SR_WORKAREA& wa, sql::Statement& page, const PageReader& filled, long long rowsLeft,
                    std::string shape, bool forward) {
  PageReadAhead& ahead = wa.readAhead;
  ahead.forget();
  const int n = wa.nCurrentFetch;
  if (filled.stored != n + 1 || rowsLeft < n || !filled.last) return;
  const CacheRing& ring = wa.ring;
  const int lastOfRange = forward ? ring.INFO_CACHE_END() : ring.INFO_CACHE_BEGIN();
  if (!ring.holdsRow(lastOfRange)) return;
  ahead.nextFirst = *filled.last;
  ahead.nextFirstNulls = *filled.lastNulls;
  ahead.standingOn = wa.shape.recnoOf(ring.slot(lastOfRange));
  ahead.rowsLeft = rowsLeft;
  ahead.shape = shape;
  ahead.held = true;
  wa.oSql->holdRowsAhead(std::move(page), &wa, std::move(shape));
}

// The next page from the rows left waiting, when they are the rows its
// statement would read; false, with nothing read, otherwise.
bool readPageAhead(SR_WORKAREA& wa, int direction, bool afterDeletion, const std::string& shape) {
  PageReadAhead& ahead = wa.readAhead;
  if (!ahead.held) return false;
  const bool fits = !afterDeletion && ahead.shape == shape && ahead.rowsLeft >= wa.nCurrentFetch &&
                    wa.position.INFO_RECNO() == ahead.standingOn;
  sql::Statement page = fits ? wa.oSql->takeRowsAhead(&wa, shape) : sql::Statement();
  if (!page.owns()) {
    ahead.forget();
    return false;
  }
  const Row first = std::move(ahead.nextFirst);
  const NullMarks firstNulls = std::move(ahead.nextFirstNulls);
  const long long rowsLeft = ahead.rowsLeft;
  const PageReader filled = fillPage(wa, page, direction, &first, &firstNulls);
  keepPagesAhead(wa, page, filled, rowsLeft - (filled.stored - 1), shape, direction == 1);
  return true;
}

// The page statement's parts that do not depend on the row it starts from.
std::string pageShape(SR_WORKAREA& wa, const PageSelect& select, int direction) {
  const AreaInfo& in = wa.aInfo;
  return select.limitHead + '\n' + select.columns + '\n' + select.table + '\n' + select.orderBy + '\n' +
         select.comment + '\n' + wa.SolveRestrictors() + '\n' + std::to_string(direction) + ' ' +
         std::to_string(wa.nCurrentFetch) + ' ' + std::to_string(in.INFO_ORDER) + ' ' +
         (in.INFO_ORDER_DESCEND ? 'D' : 'A') + (wa.lOrderValid ? 'V' : 'I');
}

// Whether the area's server hands a page's rows over as they come, so that
// rows asked for ahead can wait on the wire.
bool streamsPages(const SR_WORKAREA& wa) { return wa.dialect().streamsPageRows(); }

// How many pages the page about to be read may ask for: a full-size page in
// an order whose predicate is built asks for as many as leave no more than
// kWaitingBytes of rows waiting, measured by the widest row of the page
// before; 1 (no pages ahead) otherwise.
int pagesAhead(SR_WORKAREA& wa) {
  if (wa.nCurrentFetch < kMaxPageRows) return 1;
  // An order whose predicate is not built reads from its first row.
  if (wa.aInfo.INFO_ORDER != 0 && !wa.lOrderValid) return 1;
  const std::size_t pageBytes =
      static_cast<std::size_t>(wa.nCurrentFetch) * std::max<std::size_t>(wa.ring.widestRow(), 1);
  const std::size_t waiting = kWaitingBytes / pageBytes;
  return static_cast<int>(std::min<std::size_t>(waiting + 1, kMostReadAheadPages));
}

bool anySelected(const SR_WORKAREA& wa) {
  return std::any_of(wa.aSelectList.begin(), wa.aSelectList.end(), [](int v) { return v == 1; });
}

}  // namespace

Row& SR_WORKAREA::GetBuffer(bool lClean, std::optional<int> nCache) {
  const int slot = nCache ? *nCache : ring.INFO_CACHE_POS();
  const std::size_t width = static_cast<std::size_t>(std::max(nFields, 0));
  buffers.sizeTo(width);
  const bool blank = lClean || slot <= 0 || ring.aCache().empty() ||
                     static_cast<std::size_t>(slot) > ring.aCache().size() ||
                     ring.aCache()[static_cast<std::size_t>(slot - 1)].size() < width;
  if (blank) {
    loadPhantomRow(*this);
    return aLocalBuffer;
  }
  loadCachedRow(*this, slot, width);
  // A result row without a record-number column is numbered by its slot.
  if (!lISAM && !(shape.hnRecno() > 0 && static_cast<std::size_t>(shape.hnRecno()) <= width)) position.renumber(slot);
  return aLocalBuffer;
}

void SR_WORKAREA::FirstFetch(sql::Statement& rows, int nDirection) {
  const int rc = rows.fetch();
  if (lFetchAll) {
    nDirection = 1;
    nCurrentFetch = std::max(nCurrentFetch, 50);
  }
  if (rc == sql::rc::Ok) {
    lNoData = lEmptyTable = false;
    position.leaveEnds();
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
      position.hitTop();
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

  PageSelect select = nextPageSelect(*this, nDirection);
  const bool streamed = streamsPages(*this);
  // The page's shape is built only where rows ahead are held or asked for.
  std::string kind;
  if (streamed && readAhead.held) {
    kind = pageShape(*this, select, nDirection);
    if (readPageAhead(*this, nDirection, lWasDel, kind)) return;
  }
  // Pages ahead pay only while the scan has the session to itself: rows that
  // any other use of it drops were read for nothing.
  const int pages = streamed && readAhead.quietSince == oSql->sessionUses() ? pagesAhead(*this) : 1;
  const bool ahead = pages > 1;
  if (ahead && kind.empty()) kind = pageShape(*this, select, nDirection);
  const int asked = pages * nCurrentFetch;
  if (ahead) select.limitTail = Optmizer_ne(asked);

  // The page is read once, forward, with no other statement in between.
  sql::Statement page = oSql->ExecuteStatement(select.text(), {.streamRows = true});
  readAhead.quietSince = oSql->sessionUses();

  int rc = page.fetch();
  bool dropped = false;
  // The page starts at the current row itself, unless that row has gone
  // (deleted with deleted flags off, by this or another session) or was
  // never part of the result (reached by a go-to onto a row the filter
  // rejects): only a row with the current record number is dropped.
  if (!(lWasDel && !sql::SR_USEDELETEDS().logicalOr(true))) {
    if (rc != sql::rc::Ok) return;
    const RecNo first =
        shape.hnRecno() > 0 ? static_cast<RecNo>(page.fieldGet(shape.hnRecno(), shape.aFields(), true).numberOr(0)) : 0;
    if (first == position.INFO_RECNO()) {
      rc = page.fetch();
      dropped = true;
    }
  }
  if (rc == sql::rc::Ok) {
    const PageReader filled = fillPage(*this, page, nDirection);
    // The limit is the rows asked for and two: the current row and the row
    // one past the last page.
    if (ahead)
      keepPagesAhead(*this, page, filled, asked + 2 - (dropped ? 1 : 0) - filled.stored, kind, nDirection == 1);
    return;
  }
  if (rc == sql::rc::NoMoreRows) {
    lNoData = true;
    if (nDirection == 1) {
      ring.reachedBottom(position.INFO_RECNO());
      GetBuffer(true);
    } else {
      ring.reachedTop(position.INFO_RECNO());
    }
    return;
  }
  fetchFailure(*this, "[Fetch Failure/First][", rc);
}

void SR_WORKAREA::CheckCache(SR_WORKAREA& oWorkArea) {
  const AreaPosition& other = oWorkArea.position;
  const bool onWrittenRow = !other.INFO_EOF() && other.INFO_RECNO() == position.INFO_RECNO();
  // A ring that holds the row elsewhere would give the old row to the
  // other area's next skip or go-to onto it.
  if (!other.INFO_EOF() && !onWrittenRow) {
    if (heldSlotOf(oWorkArea, position.INFO_RECNO()) != 0) oWorkArea.ring.invalidate();
    return;
  }
  if (onWrittenRow) {
    const std::size_t n = std::min(oWorkArea.aLocalBuffer.size(), aLocalBuffer.size());
    std::copy_n(aLocalBuffer.begin(), n, oWorkArea.aLocalBuffer.begin());
    oWorkArea.buffers.storedNull = buffers.storedNull;
  }
  oWorkArea.ring.invalidate();
}

}  // namespace vorel::sqlarea
