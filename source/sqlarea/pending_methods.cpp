// The methods whose subsystems are still to come, of the work-area object and
// of the driver: record writing and historic tables, orders and seek, scopes
// and filters, table creation, structure changes and constraints. Each
// raises "not available yet" and moves to the file of its concern when it is
// written.

#include "source/sqlarea/area_support.hpp"
#include "source/sqlarea/sqlarea_driver.hpp"
#include "source/sqlarea/sr_workarea.hpp"

namespace vorel::sqlarea {

// --- record writing and historic tables ---
RecNo SR_WORKAREA::GetNextRecordNumber() { notYetBuilt("GetNextRecordNumber"); }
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
bool SqlWorkAreaRecord::putValue(std::size_t, const platform::Value&) { notYetBuilt("putValue"); }

// --- keyset predicates of other database systems ---
std::string SR_WORKAREA::WhereVMajor() { notYetBuilt("WhereVMajor"); }
std::string SR_WORKAREA::WhereVMinor() { notYetBuilt("WhereVMinor"); }

// --- orders, filters, scopes, creation, structure ---

bool SR_WORKAREA::HasFilters() { notYetBuilt("HasFilters"); }
std::string SR_WORKAREA::ParseForClause(const std::string&) { notYetBuilt("ParseForClause"); }
int SR_WORKAREA::OrdSetForClause(const std::string&, const std::string&, const Value&) {
  notYetBuilt("OrdSetForClause");
}
bool SR_WORKAREA::AlterColumns(const Value&, bool, bool) { notYetBuilt("AlterColumns"); }
bool SR_WORKAREA::AlterColumnsDirect(const Value&, bool, bool, const Value&) { notYetBuilt("AlterColumnsDirect"); }
bool SR_WORKAREA::DropColumn(const std::string&, bool, bool) { notYetBuilt("DropColumn"); }
void SR_WORKAREA::DropColRules(const std::string&, bool, const Value&) { notYetBuilt("DropColRules"); }
bool SR_WORKAREA::AddRuleNotNull(const std::string&) { notYetBuilt("AddRuleNotNull"); }
bool SR_WORKAREA::DropRuleNotNull(const std::string&) { notYetBuilt("DropRuleNotNull"); }
bool SR_WORKAREA::DropConstraint(const std::string&, const std::string&, bool, const std::string&) {
  notYetBuilt("DropConstraint");
}
bool SR_WORKAREA::CreateConstraint(const Value&) { notYetBuilt("CreateConstraint"); }
void SR_WORKAREA::CreateOrclFunctions(const std::string&, const std::string&) { notYetBuilt("CreateOrclFunctions"); }
Value SR_WORKAREA::sqlSeek(const Value&, const Value&, bool) { notYetBuilt("sqlSeek"); }
void SR_WORKAREA::sqlCreate(const Value&, const std::string&, const std::string&, int) { notYetBuilt("sqlCreate"); }
int SR_WORKAREA::sqlClearFilter() { notYetBuilt("sqlClearFilter"); }
int SR_WORKAREA::sqlClearScope() { notYetBuilt("sqlClearScope"); }
std::string SR_WORKAREA::sqlFilterText() { notYetBuilt("sqlFilterText"); }
int SR_WORKAREA::sqlSetFilter(const std::string&) { notYetBuilt("sqlSetFilter"); }
int SR_WORKAREA::sqlSetScope(int, const Value&) { notYetBuilt("sqlSetScope"); }
std::string SR_WORKAREA::GetSyntheticVirtualExpr(const Value&, const std::string&) {
  notYetBuilt("GetSyntheticVirtualExpr");
}

}  // namespace vorel::sqlarea
