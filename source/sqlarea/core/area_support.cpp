// Services the work-area files share: whether a connection is still alive,
// the error of a method of another database system, and the current area's
// driver name and SQL object.

#include "source/sqlarea/core/area_support.hpp"

#include "platform/error/error.hpp"
#include "platform/table/work_areas.hpp"
#include "source/sql/registry.hpp"

namespace vorel::sqlarea {

bool connectionAlive(const sql::SR_CONNECTION* connection) {
  if (!connection) return false;
  const std::size_t count = sql::connectionCount();
  for (std::size_t n = 1; n <= count; ++n) {
    const sql::SR_CONNECTION* c = sql::SR_GETCNN(static_cast<int>(n));
    if (!c) continue;
    if (c == connection || c->oSqlTransact.get() == connection) return true;
  }
  return false;
}

void notYetBuilt(const char* method) {
  platform::Error e(platform::gen::Unsupported, 0, kDriverName, std::string("Not available yet: ") + method, method);
  throw e;
}

std::string currentDriverName() { return kDriverName; }

SR_WORKAREA* currentSqlArea() {
  if (platform::currentAreaNumber() <= 0) return nullptr;
  platform::WorkArea* area = platform::currentArea();
  if (!area) return nullptr;
  const std::string driver = area->sysName();
  if (driver != "SQLAREA" && driver != "SQLAREAX") return nullptr;
  auto* record = dynamic_cast<SqlObjectHolder*>(area);
  return record ? record->object() : nullptr;
}

}  // namespace vorel::sqlarea
