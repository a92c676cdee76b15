// When a page statement asks for pages ahead, and what tells that the rows
// waiting are the next page's.

#include "source/sqlarea/core/page_read_ahead.hpp"

#include "source/sql/system_ids.hpp"
#include "source/sqlarea/core/page_select.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"

namespace vorel::sqlarea {

std::string pageShape(SR_WORKAREA& wa, const PageSelect& select, int direction) {
  const AreaInfo& in = wa.aInfo;
  return select.limitHead + '\n' + select.columns + '\n' + select.table + '\n' + select.orderBy + '\n' +
         select.comment + '\n' + wa.SolveRestrictors() + '\n' + std::to_string(direction) + ' ' +
         std::to_string(wa.nCurrentFetch) + ' ' + std::to_string(in.INFO_ORDER) + ' ' +
         (in.INFO_ORDER_DESCEND ? 'D' : 'A') + (wa.lOrderValid ? 'V' : 'I');
}

bool mayReadAhead(SR_WORKAREA& wa) {
  if (!sql::isMySqlFamily(wa.systemId()) || wa.nCurrentFetch < kMaxPageRows) return false;
  // An order whose predicate is not built reads from its first row.
  if (wa.aInfo.INFO_ORDER != 0 && !wa.lOrderValid) return false;
  const std::size_t rows = static_cast<std::size_t>(kReadAheadPages) * static_cast<std::size_t>(wa.nCurrentFetch) + 2;
  return rows * wa.ring.widestRow() <= CacheRing::kHeldBytes;
}

}  // namespace vorel::sqlarea
