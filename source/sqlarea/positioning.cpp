// Go-top, go-bottom, go-to, the phantom record and the refresh of an area.

#include "source/sqlarea/area_support.hpp"
#include "source/sqlarea/sr_workarea.hpp"

namespace vorel::sqlarea {

void SR_WORKAREA::SetBOF() { aInfo.INFO_BOF = true; }

}  // namespace vorel::sqlarea
