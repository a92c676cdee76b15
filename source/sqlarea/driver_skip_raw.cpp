// The driver's cache walk: one row per call through the record cache.

#include "source/sqlarea/area_support.hpp"
#include "source/sqlarea/sqlarea_driver.hpp"

namespace vorel::sqlarea {

bool SqlWorkAreaRecord::skipRaw(long long) { notYetBuilt("skipRaw"); }

}  // namespace vorel::sqlarea
