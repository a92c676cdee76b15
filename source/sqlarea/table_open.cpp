/*
 * Each member passes its own name to notYetBuilt and ignores its arguments; two lack a return
 * statement, so notYetBuilt must not return.
 */
#include "source/sqlarea/area_support.hpp"
#include "source/sqlarea/sr_workarea.hpp"

namespace vorel::sqlarea {

SR_WORKAREA& SR_WORKAREA::sqlOpenArea(const std::string&, int, bool, bool, const std::string&, const Value&) {
  notYetBuilt("sqlOpenArea");
}
void SR_WORKAREA::IniFields(bool, bool, TableInfoCacheRow*) { notYetBuilt("IniFields"); }
RecNo SR_WORKAREA::LineCount(bool) { notYetBuilt("LineCount"); }

}  // namespace vorel::sqlarea
