// Deletion, recall, pack and zap. A deleted record is normally kept and
// marked in the deleted-flag column ("T", or "*" in the compatibility
// layout), so that it can be recalled and is hidden while the engine hides
// deleted records; without that column, or with SR_USEDELETEDS off, a
// delete removes the row at once.

#include "platform/value/text.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/logs.hpp"
#include "source/sql/messages.hpp"
#include "source/sql/mgmt/catalogue_ops.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"

namespace vorel::sqlarea {

namespace {

using platform::kCrLf;

// The compatibility layout marks "*"; from level 4 it also keeps the record
// number of a deleted row in R_E_C_D_E_L_.
bool compatLayout(const SR_WORKAREA& wa) { return wa.nTCCompat >= 2; }
bool keepsDeletedRecno(const SR_WORKAREA& wa) { return wa.nTCCompat >= 4; }

// The phantom record is no row of the table: its number is one above the
// highest as last counted, which another session may have given a row
// since, and a delete or recall there would change that row.
bool onPhantom(const SR_WORKAREA& wa) { return wa.position.INFO_EOF(); }

void logNotAllowed(const SR_WORKAREA& wa) { sql::SR_MSGLOGFILE({Value(sql::SR_MSG(12) + wa.cFileName)}); }

// Execute raises on a refused statement; a failure it answers all the same
// is the area's own error.
void runChange(SR_WORKAREA& wa, const std::string& command) {
  sql::ExecuteOptions o;
  o.nLogMode = wa.nLogMode;
  sql::Statement statement = wa.oSql->ExecuteStatement(command, o);
  if (!sql::succeededOrNoRows(statement.resultCode())) {
    statement.free();
    wa.RuntimeErr("13", sql::SR_MSG(13) + wa.oSql->LastError() + kCrLf + sql::SR_MSG(14) + kCrLf + wa.oSql->cLastComm);
  }
}

// The deleted mark of the current row, in the row and in its cache slot.
void putMark(SR_WORKAREA& wa, const char* mark, bool inCacheRow) {
  const auto at = static_cast<std::size_t>(wa.shape.hnDeleted() - 1);
  if (at < wa.aLocalBuffer.size()) wa.aLocalBuffer[at] = Value(mark);
  if (!inCacheRow) return;
  if (const int p = wa.ring.INFO_CACHE_POS(); p > 0 && p <= wa.ring.rowCount()) {
    Row& row = wa.ring.slot(p);
    if (at < row.size()) row[at] = Value(mark);
  }
}

}  // namespace

void SR_WORKAREA::sqlDeleteRec() {
  const RecNo deleted = position.INFO_RECNO();
  sqlGoCold();
  if (!lCanDel) {
    logNotAllowed(*this);
    return;
  }
  if (onPhantom(*this) || position.INFO_DELETED()) return;
  const std::string column = sql::SR_DBQUALIFY(cDeletedName, systemId());
  const char* mark = compatLayout(*this) ? "*" : "T";
  if (shape.hnDeleted() > 0 && sql::SR_USEDELETEDS().logicalOr(true)) {
    if (keepsDeletedRecno(*this))
      runChange(*this, cUpd + column + " = '*', R_E_C_D_E_L_ = R_E_C_N_O_ " + WhereEqual());
    else
      runChange(*this, cUpd + column + " = '" + mark + "' " + WhereEqual());
    position.markDeleted(true);
    putMark(*this, mark, true);
    tellOtherAreas();
    return;
  }
  runChange(*this, cDel + WhereEqual());
  // The row is gone: a go-top or go-bottom must not go back to it.
  ring.forgetRecord(deleted);
  if (shape.hnDeleted() > 0) putMark(*this, mark, false);
  if (const int p = ring.INFO_CACHE_POS(); p > 0 && p <= ring.rowCount()) ring.slot(p).clear();
  position.markDeleted(true);
}

void SR_WORKAREA::sqlRecall() {
  sqlGoCold();
  if (!lCanDel || !sql::SR_USEDELETEDS().logicalOr(true)) {
    logNotAllowed(*this);
    return;
  }
  if (onPhantom(*this) || shape.hnDeleted() <= 0) return;
  const std::string column = sql::SR_DBQUALIFY(cDeletedName, systemId());
  runChange(*this, cUpd + column + (keepsDeletedRecno(*this) ? " = ' ', R_E_C_D_E_L_ = 0 " : " = ' ' ") + WhereEqual());
  position.markDeleted(false);
  putMark(*this, " ", true);
  tellOtherAreas();
}

bool SR_WORKAREA::sqlPack() {
  sqlGoCold();
  if (!lCanDel) {
    logNotAllowed(*this);
    return false;
  }
  if (shape.hnDeleted() <= 0) return true;
  runChange(*this, cDel + " WHERE " + sql::SR_DBQUALIFY(cDeletedName, systemId()) +
                       (compatLayout(*this) ? " = '*'" : " = 'T'"));
  Refresh();
  return true;
}

bool SR_WORKAREA::sqlZap() {
  sqlGoCold();
  if (!lCanDel) {
    logNotAllowed(*this);
    return false;
  }
  {
    // Refused, the zap leaves the area as it was, and on PostgreSQL the
    // transaction with it: its pending writes reach the next commit.
    sql::ExecuteOptions o;
    o.lErrMsg = false;
    o.nLogMode = nLogMode;
    o.underSavepoint = true;
    if (!sql::succeededOrNoRows(oSql->ExecuteStatement(cDel + comment(" /* Zap */"), o).resultCode())) return false;
  }
  if (dialect().recnoSequence() && oSql->opts.lUseSequences && lUseSequences) {
    oSql->Commit();
    oSql->Exec("select setval(" + sql::SR_SUBQUOTED("C", Value(qualifiedSequenceName()), systemId()) + "  , 1)", true);
    oSql->Commit();
  }
  sqlFlush();
  ring.invalidate();
  position.toBothEnds();
  // The table is empty now; the next number comes from the database.
  aInfo.INFO_LAST_RECNO = 0;
  lNumberUnsure = true;
  return true;
}

}  // namespace vorel::sqlarea
