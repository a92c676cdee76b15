// Services the work-area files share: whether a connection is still alive,
// the error of a method not yet built, and the current area's driver name.

#include "source/sqlarea/area_support.hpp"

#include "platform/error/error.hpp"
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

// The naming blocks fall back on their defaults until they are installed;
// the installation call joins here once the naming module is available.
void startSqlNaming() {}

std::string currentDriverName() { return kDriverName; }

}  // namespace vorel::sqlarea
