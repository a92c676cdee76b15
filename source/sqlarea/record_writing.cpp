// Writing records: inserts and updates of the current row, new record
// numbers, the cache after a write, historic tables, and the first-row
// position of a query area.

#include "source/sqlarea/area_support.hpp"
#include "source/sqlarea/sr_workarea.hpp"

namespace vorel::sqlarea {

RecNo SR_WORKAREA::GetNextRecordNumber() { notYetBuilt("GetNextRecordNumber"); }

void SR_WORKAREA::Default() {
  if (aCache.empty()) {
    aInfo.INFO_BOF = true;
    aInfo.INFO_LAST_RECNO = 0;
    aInfo.INFO_RECNO = 1;
    lNoData = true;
    GetBuffer(true);
    aInfo.INFO_RECNO = 1;
    aInfo.INFO_CACHE_POS = 1;
    return;
  }
  aInfo.INFO_BOF = false;
  aInfo.INFO_EOF = false;
  aInfo.INFO_LAST_RECNO = nLastRec;
  lNoData = false;
  GetBuffer(false, aInfo.INFO_CACHE_POS);
}

void SR_WORKAREA::UpdateCache(SR_WORKAREA&) { notYetBuilt("UpdateCache"); }
bool SR_WORKAREA::lCanICommitNow() { notYetBuilt("lCanICommitNow"); }
void SR_WORKAREA::WriteBuffer(bool, Row&) { notYetBuilt("WriteBuffer"); }
void SR_WORKAREA::WriteBuffer() { notYetBuilt("WriteBuffer"); }
std::string SR_WORKAREA::SetColPK(const std::string&) { notYetBuilt("SetColPK"); }
std::string SR_WORKAREA::HistExpression(std::optional<int>, std::optional<std::string>) {
  notYetBuilt("HistExpression");
}
void SR_WORKAREA::DisableHistoric() { notYetBuilt("DisableHistoric"); }
void SR_WORKAREA::EnableHistoric() { notYetBuilt("EnableHistoric"); }

// A close of an unchanged area has nothing to write.
void SR_WORKAREA::sqlFlush() {
  if (aInfo.INFO_HOT) notYetBuilt("sqlFlush");
}

}  // namespace vorel::sqlarea
