#include "source/sql/table_lock_wait.hpp"

#include <algorithm>
#include <string>

#include "source/sql/system_ids.hpp"

namespace vorel::sql {

namespace {

// MariaDB counts the wait in whole seconds: a part of one is waited as one,
// never as the zero that means no wait at all.
std::string boundText(int systemId, long long millis) {
  millis = std::max(1LL, millis);
  if (isMySqlFamily(systemId)) return "SET SESSION lock_wait_timeout = " + std::to_string((millis + 999) / 1000);
  return "SET lock_timeout = " + std::to_string(millis);
}

std::string defaultText(int systemId) {
  if (isMySqlFamily(systemId)) return "SET SESSION lock_wait_timeout = DEFAULT";
  return "SET lock_timeout = DEFAULT";
}

// A SET inside a PostgreSQL transaction that is rolled back later would be
// undone with it: each one is committed at once.
void send(SR_CONNECTION& c, const std::string& text) {
  if (c.Exec(text, false) == rc::Ok) c.Commit();
}

}  // namespace

int tableLockWaitSeconds(const SR_CONNECTION& c) { return std::max(1, c.nTableLockWait); }

TableLockWait::TableLockWait(SR_CONNECTION& session, long long millis) : session_(session) { set(millis); }

TableLockWait::~TableLockWait() {
  try {
    send(session_, defaultText(session_.nSystemID));
  } catch (...) {
    // A session that is gone has no wait left to give back.
  }
}

void TableLockWait::set(long long millis) { send(session_, boundText(session_.nSystemID, millis)); }

}  // namespace vorel::sql
