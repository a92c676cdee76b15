// The methods whose subsystems are still to come, of the work-area object and
// of the driver: seek, scopes and filters, an order's FOR clause, synthetic
// keys. Each raises "not available yet" and moves to the file of its concern
// when it is written.

#include "source/sqlarea/area_support.hpp"
#include "source/sqlarea/sqlarea_driver.hpp"
#include "source/sqlarea/sr_workarea.hpp"

namespace vorel::sqlarea {

// --- keyset predicates of other database systems ---
std::string SR_WORKAREA::WhereVMajor() { notYetBuilt("WhereVMajor"); }
std::string SR_WORKAREA::WhereVMinor() { notYetBuilt("WhereVMinor"); }

// --- FOR clauses, filters, scopes, seek ---

bool SR_WORKAREA::HasFilters() { notYetBuilt("HasFilters"); }
std::string SR_WORKAREA::ParseForClause(const std::string&) { notYetBuilt("ParseForClause"); }
int SR_WORKAREA::OrdSetForClause(const std::string&, const std::string&, const Value&) {
  notYetBuilt("OrdSetForClause");
}
void SR_WORKAREA::CreateOrclFunctions(const std::string&, const std::string&) { notYetBuilt("CreateOrclFunctions"); }
int SR_WORKAREA::sqlClearFilter() { notYetBuilt("sqlClearFilter"); }
std::string SR_WORKAREA::sqlFilterText() { notYetBuilt("sqlFilterText"); }
int SR_WORKAREA::sqlSetFilter(const std::string&) { notYetBuilt("sqlSetFilter"); }
std::string SR_WORKAREA::GetSyntheticVirtualExpr(const Value&, const std::string&) {
  notYetBuilt("GetSyntheticVirtualExpr");
}

}  // namespace vorel::sqlarea
