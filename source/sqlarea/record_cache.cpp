// The 600-row ring of a table area, the whole-result cache of a query area,
// page reads and the keyset predicates.

#include "source/sqlarea/area_support.hpp"
#include "source/sqlarea/sr_workarea.hpp"

namespace vorel::sqlarea {

namespace {

// Only the first character counts, and the two marks match the ones scalarCondition seeks for a
// deleted key; a blank, empty or non-text value reads as not deleted.
bool markedDeleted(const Value& v) {
  if (!v.isText() || v.asText().empty()) return false;
  const char c = v.asText()[0];
  return c == 'T' || c == '*';
}

}  // namespace

// Returns the current-row buffer itself, so a write through the reference changes the area's row,
// as sqlSeek relies on when it numbers the phantom record.
Row& SR_WORKAREA::GetBuffer(bool lClean, std::optional<int> nCache) {
  const int slot = nCache ? *nCache : aInfo.INFO_CACHE_POS;
  const std::size_t width = static_cast<std::size_t>(std::max(nFields, 0));
  if (aLocalBuffer.size() < width) aLocalBuffer.resize(width);
  // Slots count from 1. A row narrower than the field count is treated as blank too, since the
  // copy below reads that many cells from it.
  const bool blank = lClean || slot <= 0 || aCache.empty() || static_cast<std::size_t>(slot) > aCache.size() ||
                     aCache[static_cast<std::size_t>(slot - 1)].size() < width;
  if (!blank) {
    const Row& row = aCache[static_cast<std::size_t>(slot - 1)];
    std::copy(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(width), aLocalBuffer.begin());
    if (hnRecno > 0 && static_cast<std::size_t>(hnRecno) <= width)
      aInfo.INFO_RECNO = static_cast<RecNo>(row[static_cast<std::size_t>(hnRecno - 1)].numberOr(0));
    else if (!lISAM)
      aInfo.INFO_RECNO = slot;
    if (!lISAM) aInfo.INFO_CACHE_POS = slot;
    aInfo.INFO_DELETED = hnDeleted > 0 && markedDeleted(row[static_cast<std::size_t>(hnDeleted - 1)]);
  } else {
    for (std::size_t i = 0; i < aEmptyBuffer.size() && i < aLocalBuffer.size(); ++i) aLocalBuffer[i] = aEmptyBuffer[i];
    // One past the last cached row: with 40 rows the position becomes 41, which the slot test
    // above again takes as blank.
    if (!lISAM) aInfo.INFO_CACHE_POS = static_cast<int>(aCache.size()) + 1;
    aInfo.INFO_DELETED = false;
    aInfo.INFO_RECNO = aInfo.INFO_LAST_RECNO + 1;
    aInfo.INFO_EOF = true;
  }
  // Done for both branches, so the two buffers are equal on return.
  aOldBuffer.resize(aLocalBuffer.size());
  std::copy(aLocalBuffer.begin(), aLocalBuffer.end(), aOldBuffer.begin());
  return aLocalBuffer;
}

std::string SR_WORKAREA::WhereVMajor() { notYetBuilt("WhereVMajor"); }
std::string SR_WORKAREA::WhereVMinor() { notYetBuilt("WhereVMinor"); }

}  // namespace vorel::sqlarea
