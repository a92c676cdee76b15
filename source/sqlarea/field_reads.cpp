// The select list of row reads, lazy single-column reads, the WHERE
// restrictions of every row read, and the counting answers.

#include "source/sqlarea/area_support.hpp"
#include "source/sqlarea/sr_workarea.hpp"

namespace vorel::sqlarea {

std::string SR_WORKAREA::GetSelectList() { notYetBuilt("GetSelectList"); }
Value SR_WORKAREA::sqlGetValue(int) { notYetBuilt("sqlGetValue"); }

// Until the filter evaluation is in place only an area without table-info
// filters can open.
std::string SR_WORKAREA::SolveSQLFilters(std::string) {
  if (!aFilters.empty()) notYetBuilt("SolveSQLFilters");
  return {};
}

std::string SR_WORKAREA::SolveRestrictors() { notYetBuilt("SolveRestrictors"); }
std::string SR_WORKAREA::RecnoExpr() { notYetBuilt("RecnoExpr"); }
std::string SR_WORKAREA::WhereEqual() { notYetBuilt("WhereEqual"); }
RecNo SR_WORKAREA::sqlKeyCount(bool) { notYetBuilt("sqlKeyCount"); }

long long SR_WORKAREA::sqlRecSize() {
  long long size = 0;
  for (const auto& f : aFields) size += f.length;
  return size;
}

}  // namespace vorel::sqlarea
