#include "source/sql/table_lock_wait.hpp"

#include <algorithm>
#include <string>

namespace vorel::sql {

namespace {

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
    send(session_, session_.dialect().lockWaitDefaultText());
  } catch (...) {
    // A session that is gone has no wait left to give back.
  }
}

void TableLockWait::set(long long millis) { send(session_, session_.dialect().lockWaitText(std::max(1LL, millis))); }

}  // namespace vorel::sql
