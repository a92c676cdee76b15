// The methods whose subsystems are still to come, of the work-area object and
// of the driver: record writing and historic tables, orders and seek, scopes
// and filters, table creation, structure changes and constraints. Each
// raises "not available yet" and moves to the file of its concern when it is
// written.

#include "source/sqlarea/area_support.hpp"
#include "source/sqlarea/sqlarea_driver.hpp"
#include "source/sqlarea/sr_workarea.hpp"

namespace vorel::sqlarea {

// --- keyset predicates of other database systems ---
std::string SR_WORKAREA::WhereVMajor() { notYetBuilt("WhereVMajor"); }
std::string SR_WORKAREA::WhereVMinor() { notYetBuilt("WhereVMinor"); }

// --- orders, filters, scopes, creation, structure ---

bool SR_WORKAREA::HasFilters() { notYetBuilt("HasFilters"); }
std::string SR_WORKAREA::ParseForClause(const std::string&) { notYetBuilt("ParseForClause"); }
int SR_WORKAREA::OrdSetForClause(const std::string&, const std::string&, const Value&) {
  notYetBuilt("OrdSetForClause");
}
// Without the index registry reader an area simply knows no registered index.
void SR_WORKAREA::LoadRegisteredTags() { aIndexMgmnt.clear(); }
void SR_WORKAREA::CreateOrclFunctions(const std::string&, const std::string&) { notYetBuilt("CreateOrclFunctions"); }
int SR_WORKAREA::sqlOpenAllIndexes() { notYetBuilt("sqlOpenAllIndexes"); }
Value SR_WORKAREA::sqlSeek(const Value&, const Value&, bool) { notYetBuilt("sqlSeek"); }
int SR_WORKAREA::sqlOrderListAdd(const std::string&, const Value&) { notYetBuilt("sqlOrderListAdd"); }
int SR_WORKAREA::sqlOrderListClear() { notYetBuilt("sqlOrderListClear"); }
int SR_WORKAREA::sqlOrderListFocus(const Value&, const Value&) { notYetBuilt("sqlOrderListFocus"); }
int SR_WORKAREA::sqlOrderListNum(const Value&) { notYetBuilt("sqlOrderListNum"); }
void SR_WORKAREA::sqlOrderCondition(std::vector<Value>) { notYetBuilt("sqlOrderCondition"); }
int SR_WORKAREA::sqlOrderCreate(const std::string&, const std::string&, const std::string&, const Value&) {
  notYetBuilt("sqlOrderCreate");
}
int SR_WORKAREA::sqlOrderDestroy(const Value&, const Value&) { notYetBuilt("sqlOrderDestroy"); }
int SR_WORKAREA::sqlClearFilter() { notYetBuilt("sqlClearFilter"); }
int SR_WORKAREA::sqlClearScope() { notYetBuilt("sqlClearScope"); }
std::string SR_WORKAREA::sqlFilterText() { notYetBuilt("sqlFilterText"); }
int SR_WORKAREA::sqlSetFilter(const std::string&) { notYetBuilt("sqlSetFilter"); }
int SR_WORKAREA::sqlSetScope(int, const Value&) { notYetBuilt("sqlSetScope"); }
std::string SR_WORKAREA::GetSyntheticVirtualExpr(const Value&, const std::string&) {
  notYetBuilt("GetSyntheticVirtualExpr");
}

}  // namespace vorel::sqlarea
