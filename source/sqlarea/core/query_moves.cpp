// Moves of a query area, which holds its whole result: onto its first row,
// by index, through the client-side scope and filter blocks, and re-sorted
// into the current order.

#include <algorithm>

#include "platform/value/compare.hpp"
#include "source/sqlarea/core/row_order.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"

namespace vorel::sqlarea {

namespace {

// Moves within a result held in the ring, whose slots count from 1, and sorts it. Default goes to
// the first row, SkipRawCache moves by a number of slots, and Normalize repeats such steps until
// accepts passes the row. accepts judges aLocalBuffer, so Normalize relies on GetBuffer having
// loaded the row stepped to. Stabilize sorts the cached rows into the current order and then looks
// up the current record's new slot.
bool accepts(const SR_WORKAREA& wa) {
  const Value row(std::make_shared<platform::ArrayData>(wa.aLocalBuffer));
  for (const Value* block : {&wa.bScope, &wa.bFilter}) {
    if (!block->isBlock()) continue;
    const Value ok = (*block)(row);
    // Only a logical false rejects the row; a block that answers with another type lets it
    // through.
    if (ok.isLogical() && !ok.asLogical()) return false;
  }
  return true;
}

}  // namespace

void SR_WORKAREA::Default() {
  if (ring.aCache().empty()) {
    position.hitTop();
    aInfo.INFO_LAST_RECNO = 0;
    lNoData = true;
    GetBuffer(true);
    position.renumber(1);
    ring.standOn(1);
    return;
  }
  position.leaveEnds();
  aInfo.INFO_LAST_RECNO = nLastRec;
  lNoData = false;
  GetBuffer(false, ring.INFO_CACHE_POS());
}

int SR_WORKAREA::SkipRawCache(long long nToSkip) {
  const long long count = static_cast<long long>(ring.rowCount());
  const long long target = ring.INFO_CACHE_POS() + nToSkip;
  // With 10 rows and slot 9, a skip of 3 aims at 12, past the end, and answers 0. A skip of -9
  // aims at 0, which loads row 1 and also answers 0.
  if (target > 0 && target <= count) {
    if (nToSkip != 0) GetBuffer(false, static_cast<int>(target));
    return 1;
  }
  if (target < 1) {
    GetBuffer(false, 1);
    return 0;
  }
  position.leaveTop();
  GetBuffer(true);
  return 0;
}

int SR_WORKAREA::Normalize(int nDirection) {
  int answer = 1;
  while (!accepts(*this)) {
    answer = SkipRawCache(nDirection);
    if (answer != 1) break;
  }
  // Going backward past the first row ends on slot 1, which may itself be rejected, so the search
  // turns forward to the first accepted row and then reports the top.
  if (nDirection < 0 && answer == 0) {
    answer = 1;
    while (!accepts(*this)) {
      answer = SkipRawCache(1);
      if (answer != 1) break;
    }
    position.hitTop();
  }
  return answer;
}

void SR_WORKAREA::Stabilize() {
  if (lStable || aInfo.INFO_ORDER == 0 || (aIndex.empty() && !ring.aCache().empty())) return;
  if (static_cast<std::size_t>(aInfo.INFO_ORDER) > aIndex.size()) return;
  const std::vector<KeyColumn>& cols = aIndex[static_cast<std::size_t>(aInfo.INFO_ORDER - 1)].keyColumns;
  if (cols.size() == 1) {
    const std::size_t at = static_cast<std::size_t>(std::max(cols[0].position, 1) - 1);
    ring.reorderResult([at](std::vector<Row>& rows) {
      std::stable_sort(rows.begin(), rows.end(), [at](const Row& a, const Row& b) {
        if (at >= a.size() || at >= b.size()) return a.size() < b.size();
        return platform::compareValues(a[at], b[at], true) < 0;
      });
    });
  } else {
    // Each row's key text once, as AORD would compare them.
    std::vector<int> positions;
    for (const KeyColumn& c : cols) positions.push_back(c.position);
    ring.reorderResult([&positions](std::vector<Row>& rows) {
      std::vector<std::pair<std::string, Row>> keyed;
      keyed.reserve(rows.size());
      // The key text is complete before the pair is built, and std::move by itself moves nothing,
      // so the key is read from the intact row.
      for (Row& r : rows) keyed.emplace_back(rowKeyText(r, positions), std::move(r));
      std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      for (std::size_t i = 0; i < keyed.size(); ++i) rows[i] = std::move(keyed[i].second);
    });
  }
  // Stands if the record is not found: the last row, or 0 when the cache is empty.
  int slot = ring.rowCount();
  for (std::size_t i = 0; i < ring.aCache().size(); ++i) {
    const Row& r = ring.aCache()[i];
    if (shape.hnRecno() > 0 && shape.recnoOf(r) == position.INFO_RECNO()) {
      slot = static_cast<int>(i) + 1;
      break;
    }
  }
  GetBuffer(false, slot);
  lStable = true;
  position.setFound(false);
  if (ring.aCache().empty())
    position.toBothEnds();
  else
    position.leaveEnds();
  lNoData = false;
}

}  // namespace vorel::sqlarea
