// Table locks: exclusive use of a table, its file lock and the probe that
// nobody else uses it exclusively. Across processes they are named locks of
// the connection (PostgreSQL only); inside the process aExclusive lets every
// further area of a table this process holds pass at once. MySQL and MariaDB
// have no named locks: there a table lock is only recorded in aExclusive.

#include <algorithm>

#include "platform/console/console.hpp"
#include "platform/value/text.hpp"
#include "source/sql/mgmt/named_locks.hpp"
#include "source/sqlarea/core/area_support.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"

namespace vorel::sqlarea {

namespace {

// Each attempt of a table lock retries this often, half a second apart.
constexpr int kTableLockRetries = 4;

// Named locks are rows of the lock table, kept where the server keeps them.
bool namedLocks(const SR_WORKAREA& wa) { return wa.dialect().lockRowTexts().has_value(); }

}  // namespace

std::string sharedLockName(const std::string& table) { return "SQL_SHARED_TABLE_$_" + platform::upper(table); }
std::string exclusiveLockName(const std::string& table) { return "SQL_EXCLUSIVE_TABLE_$_" + platform::upper(table); }
std::string flockLockName(const std::string& table) { return "SQL_FLOCK_TABLE_$_" + platform::upper(table); }

bool SR_WORKAREA::LockTable(bool lCheck4ExLock, bool lFlock) {
  const std::string table = platform::upper(cFileName);
  const auto heldHere =
      std::any_of(aExclusive.begin(), aExclusive.end(), [&](const ExclusiveTable& row) { return row.table == table; });
  if (heldHere) return true;

  bool result = true;
  if (namedLocks(*this)) {
    const Value connection(oSql->nID);
    for (int attempt = 1; attempt <= 2; ++attempt) {
      if (lCheck4ExLock) {
        result = sql::SR_SETLOCKS(Value(exclusiveLockName(table)), connection, kTableLockRetries);
        if (result) sql::SR_RELEASELOCKS(Value(exclusiveLockName(table)), connection);
      } else if (lFlock) {
        result = sql::SR_SETLOCKS(Value(flockLockName(table)), connection, kTableLockRetries);
      } else {
        // All three or none: a shared open elsewhere holds the shared name.
        const Value names =
            Value::array({Value(flockLockName(table)), Value(exclusiveLockName(table)), Value(sharedLockName(table))});
        result = sql::SR_SETLOCKS(names, connection, kTableLockRetries);
      }
      if (result || attempt == 2) break;
      platform::console::console().pause(0.5);  // a key ends the wait early
    }
  }
  if (!lCheck4ExLock && result) {
    lTableLocked = true;
    aExclusive.push_back({nThisArea, table});
  }
  return result;
}

bool SR_WORKAREA::UnlockTable(bool lClosing) {
  const std::string table = platform::upper(cFileName);
  auto mine = [&](const ExclusiveTable& row) { return row.area == nThisArea && row.table == table; };
  if (std::none_of(aExclusive.begin(), aExclusive.end(), mine)) return true;
  // Exclusive use ends only with the close.
  if (!lClosing && !aInfo.INFO_SHARED) return false;
  if (namedLocks(*this))
    sql::SR_RELEASELOCKS(Value::array({Value(exclusiveLockName(table)), Value(flockLockName(table))}),
                         Value(oSql->nID));
  lTableLocked = false;
  aExclusive.erase(std::remove_if(aExclusive.begin(), aExclusive.end(), mine), aExclusive.end());
  return true;
}

}  // namespace vorel::sqlarea
