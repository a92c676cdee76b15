// The end of an area, and the drop and existence answers of the driver.

#include "platform/value/text.hpp"
#include "source/sql/mgmt/catalogue_ops.hpp"
#include "source/sql/mgmt/named_locks.hpp"
#include "source/sql/registry.hpp"
#include "source/sqlarea/core/area_support.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"

namespace vorel::sqlarea {

void SR_WORKAREA::sqlClose() {
  // A connection ended before its areas has taken its sessions and its list
  // of areas with it: there is nothing left to write or release.
  if (!connectionAlive(oSql)) return;
  // Rows left waiting for this area's next page are read off the wire now.
  if (readAhead.held) oSql->takeRowsAhead(this, readAhead.shape);
  readAhead.forget();
  sqlFlush();
  if (nThisArea <= 0) return;
  // An area made by create stays listed until an area with its number closes.
  if (!lCreating) unregisterFromConnection(*this, true);
  if (lTableLocked) UnlockTable(true);
  if (lSharedLock && lOpened) {
    sql::SR_RELEASELOCKS(Value(sharedLockName(cFileName)), Value(oSql->nID));
    lSharedLock = false;
  }
}

bool SR_WORKAREA::sqlDrop(const std::string& name) {
  const Value file(name);
  if (sql::SR_EXISTTABLE(file)) {
    sql::SR_DROPTABLE(file);
    // A table of that name created later must be described afresh, not from
    // the description of the dropped one.
    sql::SR_CLEANTABINFOCACHE();
    return true;
  }
  if (sql::SR_EXISTINDEX(file)) {
    sql::SR_DROPINDEX(file);
    return true;
  }
  return false;
}

bool SR_WORKAREA::sqlExists(const std::string& name) { return sql::SR_FILE(Value(name)); }

}  // namespace vorel::sqlarea
