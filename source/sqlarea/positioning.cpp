// Go-top, go-bottom, go-to, the phantom record and the refresh of an area.

#include "source/sqlarea/area_support.hpp"
#include "source/sqlarea/sr_workarea.hpp"

namespace vorel::sqlarea {

void SR_WORKAREA::sqlGoBottom() { notYetBuilt("sqlGoBottom"); }
void SR_WORKAREA::sqlGoPhantom() { notYetBuilt("sqlGoPhantom"); }
void SR_WORKAREA::sqlGoTo(const Value&, bool) { notYetBuilt("sqlGoTo"); }
void SR_WORKAREA::sqlGoTop() { notYetBuilt("sqlGoTop"); }
void SR_WORKAREA::SetBOF() { aInfo.INFO_BOF = true; }
bool SR_WORKAREA::sqlGoCold() { notYetBuilt("sqlGoCold"); }
void SR_WORKAREA::Refresh(bool) { notYetBuilt("Refresh"); }

}  // namespace vorel::sqlarea
