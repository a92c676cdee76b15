// The methods the work-area object has for database systems other than the
// two this tool speaks to. Each raises "not available yet".

#include "source/sqlarea/core/area_support.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"

namespace vorel::sqlarea {

// --- keyset predicates of other database systems ---
std::string SR_WORKAREA::WhereVMajor() { notYetBuilt("WhereVMajor"); }
std::string SR_WORKAREA::WhereVMinor() { notYetBuilt("WhereVMinor"); }

void SR_WORKAREA::CreateOrclFunctions(const std::string&, const std::string&) { notYetBuilt("CreateOrclFunctions"); }

}  // namespace vorel::sqlarea
