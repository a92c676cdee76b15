#pragma once
// Transaction levels on top of the sessions (which never commit by
// themselves): while a connection's level is above 0, neither the work area
// nor the automatic commit commits, and the group ends with one commit or one
// rollback. A connection argument is an object or a number (NIL: active).

#include "platform/value/value.hpp"
#include "source/sql/conflict_retry.hpp"
#include "source/sql/connection.hpp"

namespace vorel::sql {

void SR_BEGINTRANSACTION(const platform::Value& connection = {});
void SR_COMMITTRANSACTION(const platform::Value& connection = {});
void SR_ROLLBACKTRANSACTION(const platform::Value& connection = {});
void SR_ENDTRANSACTION(const platform::Value& connection = {});
int SR_TRANSACTIONCOUNT(const platform::Value& connection = {});

// Reads that see the database as it was at one moment: from construction to
// destruction every read of the connection's own session sees what was
// committed before the first of them, nothing that other sessions commit
// meanwhile, and nothing may be written (a read-only transaction at
// repeatable-read isolation; on MySQL and MariaDB with the server's
// consistent snapshot). It holds a transaction level, so that no work area
// commits in between, and ends it. A copy that must agree with a count made
// before it reads this way.
class SnapshotRead {
 public:
  // Commits pending work first; raises the connection's error when the
  // server refuses to begin.
  explicit SnapshotRead(SR_CONNECTION& connection);
  ~SnapshotRead();
  SnapshotRead(const SnapshotRead&) = delete;
  SnapshotRead& operator=(const SnapshotRead&) = delete;

 private:
  SR_CONNECTION& c_;
};

void SR_BEGINTRANSACTION(SR_CONNECTION& connection);
void SR_COMMITTRANSACTION(SR_CONNECTION& connection);
void SR_ROLLBACKTRANSACTION(SR_CONNECTION& connection);
void SR_ENDTRANSACTION(SR_CONNECTION& connection);

}  // namespace vorel::sql
