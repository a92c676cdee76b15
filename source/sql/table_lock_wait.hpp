#pragma once
// How long a session waits for a table that another session holds locked
// (PostgreSQL's LOCK TABLE ... IN ACCESS EXCLUSIVE MODE, MariaDB's LOCK
// TABLES ... WRITE) before its statement fails. Left to the servers, that
// wait has no end on PostgreSQL and lasts a day on MariaDB: a run that meets
// such a table would hang with nothing said.
//
// The wait is the connection's setting nTableLockWait (seconds, the key
// LOCKWAIT of the connection string, 30 when not given); the same bound is
// sent to both servers, PostgreSQL's lock_timeout and MariaDB's
// lock_wait_timeout, which a statement that waited that long fails with
// (FailureKind::LockTimeout).

#include "source/sql/connection.hpp"

namespace vorel::sql {

// The seconds a session of this connection waits: its setting, at least 1.
int tableLockWaitSeconds(const SR_CONNECTION& c);

// Bounds the session's wait at `millis` milliseconds (at least 1) for as long
// as it lives, and gives the session back the server's own wait at its end.
// A server that refuses the setting leaves the wait as it was (the refusal
// is in sqlerror.log).
class TableLockWait {
 public:
  TableLockWait(SR_CONNECTION& session, long long millis);
  ~TableLockWait();
  TableLockWait(const TableLockWait&) = delete;
  TableLockWait& operator=(const TableLockWait&) = delete;

  // Changes the bound for what follows.
  void set(long long millis);

 private:
  SR_CONNECTION& session_;
};

}  // namespace vorel::sql
