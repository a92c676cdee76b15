#pragma once
// Small services the work-area files share.

#include <string>

#include "source/sql/connection.hpp"

namespace vorel::sqlarea {

// The driver name failures report as their subsystem.
inline constexpr const char* kDriverName = "SQLAREA";

// True while the connection object is still registered (a main connection or
// the transaction connection of one). An area keeps a plain pointer to its
// connection, and a connection can be ended before the areas open on it.
bool connectionAlive(const sql::SR_CONNECTION* connection);

// Raises the platform's "not supported" error for a method that only other
// database systems than MySQL, MariaDB and PostgreSQL have.
[[noreturn]] void notYetBuilt(const char* method);

// The named locks of a table (any case): its shared use, its exclusive use
// and its file lock.
std::string sharedLockName(const std::string& table);
std::string exclusiveLockName(const std::string& table);
std::string flockLockName(const std::string& table);

// Name of the driver of the current work area ("SQLAREA" when there is none).
std::string currentDriverName();

class SR_WORKAREA;

// What the driver's work-area record shows the files below the driver: the
// SQL object behind an area of this driver.
class SqlObjectHolder {
 public:
  virtual SR_WORKAREA* object() const = 0;

 protected:
  ~SqlObjectHolder() = default;
};

// The SQL object of the current area when its driver is "SQLAREA" or
// "SQLAREAX"; null otherwise, also when no area is selected.
SR_WORKAREA* currentSqlArea();

// A query area reads its whole result (at open and refresh) and stands on
// the row at position.
void openQueryArea(SR_WORKAREA& a, int position);

}  // namespace vorel::sqlarea
