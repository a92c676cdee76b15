#include "source/sql/transactions.hpp"

#include "platform/error/error.hpp"
#include "source/sql/registry.hpp"

namespace vorel::sql {

using platform::Value;

namespace {
SR_CONNECTION* objectOf(const Value& connection) {
  if (connection.isObject()) return dynamic_cast<SR_CONNECTION*>(connection.asObject().get());
  return SR_GETCONNECTION(connection);
}
}  // namespace

void SR_BEGINTRANSACTION(SR_CONNECTION& c) {
  // A new level starts without the pending work of the level-0 statements.
  if (c.nTransacCount == 0) {
    c.Commit();
    // A conflict or failure that ended an earlier group says nothing of this one.
    c.forgetConflict();
    c.forgetFailure();
  }
  ++c.nTransacCount;
}

void SR_COMMITTRANSACTION(SR_CONNECTION& c) {
  if (c.nTransacCount == 1) {
    c.Commit();
    c.nTransacCount = 0;
  } else if (c.nTransacCount > 1) {
    --c.nTransacCount;
  }
}

void SR_ROLLBACKTRANSACTION(SR_CONNECTION& c) {
  if (c.nTransacCount <= 0) return;
  c.nTransacCount = 0;
  // Roll back first: a work area that re-read its rows before the rollback
  // would keep the values the rollback discards.
  c.RollBack();
  c.oHashActiveWAs.Haeval([](const std::string&, WorkAreaList& list, std::size_t) {
    WorkAreaList copy = list;
    for (ConnectionWorkArea* wa : copy) wa->Refresh(false);
  });
}

void SR_ENDTRANSACTION(SR_CONNECTION& c) {
  if (c.nTransacCount > 0) {
    c.Commit();
    c.nTransacCount = 0;
  }
}

void SR_BEGINTRANSACTION(const Value& connection) {
  if (SR_CONNECTION* c = objectOf(connection)) SR_BEGINTRANSACTION(*c);
}
void SR_COMMITTRANSACTION(const Value& connection) {
  if (SR_CONNECTION* c = objectOf(connection)) SR_COMMITTRANSACTION(*c);
}
void SR_ROLLBACKTRANSACTION(const Value& connection) {
  if (SR_CONNECTION* c = objectOf(connection)) SR_ROLLBACKTRANSACTION(*c);
}
void SR_ENDTRANSACTION(const Value& connection) {
  if (SR_CONNECTION* c = objectOf(connection)) SR_ENDTRANSACTION(*c);
}

SnapshotRead::SnapshotRead(SR_CONNECTION& c) : c_(c) {
  SR_BEGINTRANSACTION(c);
  try {
    for (const std::string& statement : c.dialect().snapshotReadStatements()) c.Exec(statement);
  } catch (...) {
    SR_ENDTRANSACTION(c);
    throw;
  }
}

SnapshotRead::~SnapshotRead() {
  try {
    SR_ENDTRANSACTION(c_);
  } catch (const platform::Error&) {
    // Nothing was written: a commit that fails here (a lost session) ends a
    // snapshot that loses nothing.
  }
}

int SR_TRANSACTIONCOUNT(const Value& connection) {
  SR_CONNECTION* c = connection.isObject() ? objectOf(connection) : SR_GETCNN(connection);
  return c ? c->nTransacCount : 0;
}

}  // namespace vorel::sql
