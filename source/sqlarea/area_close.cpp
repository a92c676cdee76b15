// The end of an area, and the drop and existence answers of the driver.

#include "source/sqlarea/area_support.hpp"
#include "source/sqlarea/sr_workarea.hpp"

namespace vorel::sqlarea {

void SR_WORKAREA::sqlClose() {
  // A connection ended before its areas has taken its sessions and its list
  // of areas with it: there is nothing left to write or release.
  if (!connectionAlive(oSql)) return;
  sqlFlush();
  if (nThisArea <= 0) return;
  // An area made by create stays listed until an area with its number closes.
  if (!lCreating) unregisterFromConnection(*this, true);
  if (lTableLocked) UnlockTable(true);
  if (lSharedLock && lOpened) notYetBuilt("release of the shared table lock");
}

bool SR_WORKAREA::sqlDrop(const std::string&) { notYetBuilt("sqlDrop"); }
bool SR_WORKAREA::sqlExists(const std::string&) { notYetBuilt("sqlExists"); }

}  // namespace vorel::sqlarea
