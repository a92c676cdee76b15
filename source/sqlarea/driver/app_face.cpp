#include "source/sqlarea/driver/app_face.hpp"

#include "platform/error/error.hpp"
#include "source/sql/answer_shape.hpp"
#include "source/sql/logs.hpp"
#include "source/sql/registry.hpp"
#include "source/sql/transactions.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"
#include "source/sqlarea/driver/sqlarea_driver.hpp"

namespace vorel::sqlarea {

using platform::Value;

namespace {

const SR_WORKAREA* sqlObject(platform::WorkArea& area) {
  auto* record = dynamic_cast<SqlWorkAreaRecord*>(&area);
  return record && record->object() && record->object()->oSql ? record->object() : nullptr;
}

using sql::answer::firstRow;

long long whole(const Value& v) { return static_cast<long long>(v.numberOr(0)); }

}  // namespace

std::optional<long long> liveRowCount(platform::WorkArea& area) {
  const SR_WORKAREA* a = sqlObject(area);
  if (!a) return 0;
  std::string command = "SELECT COUNT(*) FROM " + a->cQualifiedTableName;
  if (const std::string notDeleted = a->notDeletedCondition(); !notDeleted.empty()) command += " WHERE " + notDeleted;
  Value rows = Value::array();
  a->oSql->Exec(command, true, true, &rows);
  const sql::answer::Part row = firstRow(rows, 1);
  if (!row) return std::nullopt;
  return whole(row->at(1));
}

bool floatingField(platform::WorkArea& area, std::size_t field) {
  auto* record = dynamic_cast<SqlWorkAreaRecord*>(&area);
  if (!record || !record->object() || field == 0 || field > record->fieldMap_.size()) return false;
  const int column = record->fieldMap_[field - 1];
  const sql::Fields& columns = record->object()->shape.aFields();
  return column > 0 && static_cast<std::size_t>(column) <= columns.size() &&
         columns[static_cast<std::size_t>(column - 1)].floating;
}

namespace {

// Whether the server keeps the record-number column unique by a valid
// unique index on it alone, whole, over every row: then no number can
// repeat, and the scan of every row that would look for one is spared (the
// tables this layer makes have such an index). Where the dialect has no
// such question, and for any other index, the rows are looked at.
bool recnoKeptUnique(const SR_WORKAREA& a) {
  const std::string command = a.dialect().recnoKeptUniqueQuery(a.cQualifiedTableName, a.quotedRecnoName());
  if (command.empty()) return false;
  Value rows = Value::array();
  if (a.oSql->Exec(command, false, true, &rows) != sql::rc::Ok) return false;
  const sql::answer::Part row = firstRow(rows, 1);
  return row && whole(row->at(1)) > 0;
}

}  // namespace

std::optional<RepeatedRecordNumber> repeatedRecordNumber(platform::WorkArea& area) {
  const SR_WORKAREA* a = sqlObject(area);
  if (!a) return std::nullopt;
  if (recnoKeptUnique(*a)) return std::nullopt;
  const std::string recno = a->quotedRecnoName();
  std::string command =
      "SELECT " + recno + ", COUNT(*) FROM " + a->cQualifiedTableName + " WHERE " + recno + " IS NOT NULL";
  if (const std::string notDeleted = a->notDeletedCondition(); !notDeleted.empty()) command += " AND " + notDeleted;
  command += " GROUP BY " + recno + " HAVING COUNT(*) > 1 ORDER BY " + recno + " LIMIT 1";
  Value rows = Value::array();
  a->oSql->Exec(command, true, true, &rows);
  const sql::answer::Part row = firstRow(rows, 2);
  if (!row) return std::nullopt;
  return RepeatedRecordNumber{a->cRecnoName, whole(row->at(1)), whole(row->at(2))};
}

namespace {

// The rows of the area's table whose record number stands in relation `op`
// to `recno`, as `probe` sees them.
std::optional<long long> rowsNumbered(sql::SR_CONNECTION& probe, platform::WorkArea& area, const char* op,
                                      long long recno) {
  auto* record = dynamic_cast<SqlWorkAreaRecord*>(&area);
  if (!record || !record->object() || probe.sessionLost()) return std::nullopt;
  const SR_WORKAREA& a = *record->object();
  Value rows = Value::array();
  const int result = probe.Exec("SELECT COUNT(*) FROM " + a.cQualifiedTableName + " WHERE " + a.quotedRecnoName() +
                                    " " + op + " " + std::to_string(recno),
                                false, true, &rows);
  probe.Commit();
  const sql::answer::Part row = firstRow(rows, 1);
  if (result != sql::rc::Ok || !row || !row->at(1).isNumber()) return std::nullopt;
  return whole(row->at(1));
}

}  // namespace

std::optional<bool> rowPresent(sql::SR_CONNECTION& probe, platform::WorkArea& area, long long recno) {
  if (recno <= 0) return std::nullopt;
  const std::optional<long long> n = rowsNumbered(probe, area, "=", recno);
  if (!n) return std::nullopt;
  return *n > 0;
}

std::optional<long long> rowsAfter(sql::SR_CONNECTION& probe, platform::WorkArea& area, long long recno) {
  return rowsNumbered(probe, area, ">", std::max(0LL, recno));
}

RecordTransaction::RecordTransaction(int connection) : c_(sql::SR_GETCONNECTION(Value(connection))) {
  if (c_) sql::SR_BEGINTRANSACTION(*c_);
}

RecordTransaction::~RecordTransaction() {
  if (!open_ || !c_ || sessionLost()) return;
  try {
    sql::SR_ROLLBACKTRANSACTION(*c_);
  } catch (const platform::Error&) {
    // Left by a failure on its way up: the rollback's own failure would hide
    // it, and the server ends a transaction whose session fails anyway.
  }
}

bool sessionsLost(sql::SR_CONNECTION* c) {
  return !c || c->sessionLost() || (c->oSqlTransact && c->oSqlTransact->sessionLost());
}

bool RecordTransaction::sessionLost() const { return sessionsLost(c_); }

void RecordTransaction::write(platform::WorkArea& area) {
  area.goCold();
  area.flush();
}

void RecordTransaction::commit(const std::string& operation) {
  if (!c_) return;
  const bool due = c_->nTransacCount == 1;
  open_ = false;
  sql::SR_COMMITTRANSACTION(*c_);
  if (due && c_->nRetCode != 0) sql::SR_RUNTIMEERR(operation, "COMMIT failed: " + c_->LastError());
}

void RecordTransaction::rollBack() {
  open_ = false;
  if (c_) sql::SR_ROLLBACKTRANSACTION(*c_);
}

void RecordTransaction::commitRefused(const std::string& operation, const std::string& lastError) {
  open_ = false;
  if (c_) c_->nTransacCount = 0;
  sql::SR_RUNTIMEERR(operation, "COMMIT failed: " + lastError);
}

}  // namespace vorel::sqlarea
