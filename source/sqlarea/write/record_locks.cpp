// Record locks: a row lock of the database, taken by reading the row with
// SELECT ... FOR UPDATE inside the connection's open transaction. It lasts
// until the connection commits or rolls back, whichever area causes it; the
// area only remembers which records it asked for (aLocked). A file lock is
// a table lock (table_locks.cpp).

#include <algorithm>

#include "source/sql/answer_shape.hpp"
#include "source/sql/connection.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"

namespace vorel::sqlarea {

namespace {

// The connection's next-statement option for the lock read, and back.
constexpr int kLockReadOption = 3;

}  // namespace

bool SR_WORKAREA::sqlLock(int nType, const Value& uRecord) {
  sqlGoCold();
  const RecNo record = uRecord.isNumber() ? static_cast<RecNo>(uRecord.asNumber()) : 0;
  const bool shared = aInfo.INFO_SHARED;
  if (nType < 3 && shared &&
      (record == 0 || aInfo.INFO_APPENDING || std::find(aLocked.begin(), aLocked.end(), record) != aLocked.end()))
    return true;
  if (nType != 2 && !aLocked.empty()) sqlUnLock();
  if (nType == 3 || !shared) aLocked.clear();

  oSql->SetNextOpt(0, Value(kLockReadOption));
  bool granted = false;
  if (nType < 3) {
    // A refused lock (another session holds the row and cLockWait asks for
    // no waiting) must not cost the transaction its pending writes: the
    // read runs under a savepoint where the server would abort it.
    sql::ExecOptions o;
    o.lMsg = false;
    o.lFetch = true;
    Value rows = Value::array();
    o.aArray = &rows;
    o.cRecnoName = cRecnoName;
    o.cDeletedName = cDeletedName;
    o.nLogMode = nLogMode;
    o.cType = "03";
    o.underSavepoint = true;
    const std::string command = "SELECT * FROM " + cQualifiedTableName + " WHERE " + quotedRecnoName() + " = " +
                                Quoted(Value(record), false, 15, 0) + " FOR UPDATE" + oSql->cLockWait +
                                comment(" /* Line Lock */");
    granted = oSql->Exec(command, o) == sql::rc::Ok && sql::answer::rowCount(rows) > 0;
    if (granted) {
      UpdateCache(rows);
      if (shared) aLocked.push_back(record);
    }
  } else {
    granted = LockTable(false, true);
    if (granted) lTableLocked = true;
  }
  oSql->SetNextOpt(0, Value(0));
  return granted;
}

void SR_WORKAREA::sqlUnLock(const Value&) {
  sqlGoCold();
  if (!aInfo.INFO_SHARED || (aLocked.empty() && !lTableLocked)) return;
  // Emptied first: a commit is allowed only to an area holding no lock.
  aLocked.clear();
  if (lCanICommitNow()) oSql->Commit();
  if (lTableLocked) {
    UnlockTable();
    lTableLocked = false;
  }
}

}  // namespace vorel::sqlarea
