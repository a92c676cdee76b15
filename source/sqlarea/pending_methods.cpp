// The methods whose subsystems are still to come, of the work-area object and
// of the driver: seek, scopes and filters, an order's FOR clause. Each raises
// "not available yet" and moves to the file of its concern when it is written.

#include "source/sqlarea/area_support.hpp"
#include "source/sqlarea/sqlarea_driver.hpp"
#include "source/sqlarea/sr_workarea.hpp"

namespace vorel::sqlarea {

// --- keyset predicates of other database systems ---
std::string SR_WORKAREA::WhereVMajor() { notYetBuilt("WhereVMajor"); }
std::string SR_WORKAREA::WhereVMinor() { notYetBuilt("WhereVMinor"); }

// --- FOR clauses, filters, scopes, seek ---

void SR_WORKAREA::CreateOrclFunctions(const std::string&, const std::string&) { notYetBuilt("CreateOrclFunctions"); }
Value SR_WORKAREA::sqlSeek(const Value&, const Value&, bool) { notYetBuilt("sqlSeek"); }
int SR_WORKAREA::sqlClearScope() { notYetBuilt("sqlClearScope"); }
int SR_WORKAREA::sqlSetScope(int, const Value&) { notYetBuilt("sqlSetScope"); }

}  // namespace vorel::sqlarea
