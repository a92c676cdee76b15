#include "source/sqlarea/area_support.hpp"
#include "source/sqlarea/sr_workarea.hpp"

namespace vorel::sqlarea {

void SR_WORKAREA::sqlClose() { notYetBuilt("sqlClose"); }
bool SR_WORKAREA::sqlDrop(const std::string&) { notYetBuilt("sqlDrop"); }
bool SR_WORKAREA::sqlExists(const std::string&) { notYetBuilt("sqlExists"); }

}  // namespace vorel::sqlarea
