// Opening a table or a SELECT query: the connection, the table info, the
// column description (or the connection's cache of it), the reserved
// columns, the record count, and the registration with the connection.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/error/call_levels.hpp"
#include "platform/value/text.hpp"
#include "source/sql/answer_shape.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/logs.hpp"
#include "source/sql/messages.hpp"
#include "source/sql/mgmt/file_names.hpp"
#include "source/sql/mgmt/named_locks.hpp"
#include "source/sql/mgmt/naming_blocks.hpp"
#include "source/sql/mgmt/session_env.hpp"
#include "source/sql/registry.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sql/utilities.hpp"
#include "source/sqlarea/core/area_support.hpp"
#include "source/sqlarea/core/module_settings.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"
#include "source/sqlarea/core/table_info.hpp"

namespace vorel::sqlarea {

namespace {

// The word must be followed by a blank, tab or line break, so a file called SELECTED is not taken
// for a query. Leading blanks are not skipped, and the bare word of six characters is refused too.
bool beginsWithSelect(std::string_view s) {
  if (s.size() < 7 || !platform::equalsNoCase(s.substr(0, 6), "SELECT")) return false;
  const char c = s[6];
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Copies nested arrays at every depth, so that a write to a slot of the copy cannot reach the
// source. Values that are not arrays, objects included, are returned as they are. Slots count from
// 1.
Value deepCopy(const Value& v) {
  if (!v.isArray()) return v;
  Value out = Value::array(v.len());
  for (std::size_t i = 1; i <= v.len(); ++i) out.at(i) = deepCopy(v.at(i));
  return out;
}

// A query area holds its whole result: every row is read at open, and a
// result without a record-number column gets one holding the row ordinal.
}  // namespace

// The position is kept by a refresh, limited to the new row count.
void openQueryArea(SR_WORKAREA& a, int position) {
  a.lGoTopOnFirstInteract = true;
  sql::Statement rows;
  // The describe is handed this statement to keep, and the fetch loop below reads the rows from
  // it, so the query text is not executed again here.
  a.IniFields(true, true, nullptr, &rows);
  if (a.shape.aFields().empty()) {
    a.lOpened = false;
    a.RuntimeErr("32", sql::SR_MSG(32), 2, 21, 1001);
  }
  // A copy taken before the record-number column is added: fieldGet must see only the columns that
  // the result really has.
  const sql::Fields described = a.shape.aFields();
  const bool addRecno = a.shape.hnRecno() == 0;
  if (addRecno) {
    ++a.nFields;
    // A row ordinal identifies nothing on the server, so the area becomes read-only.
    a.lCanUpd = a.lCanIns = a.lCanDel = false;
    sql::ColumnDescription recno;
    recno.name = a.cRecnoName;
    recno.type = "N";
    recno.length = 15;
    recno.decimals = 0;
    // nFields was already raised, so the new column is last: a result of three columns gets it at
    // position 4, row index 3.
    recno.position = a.nFields;
    a.shape.setRecnoColumn(a.shape.addColumn(recno, a.cRecnoName, Value(0)));
    a.aSelectList.push_back(0);
  }
  const std::size_t width = static_cast<std::size_t>(a.nFields);
  // Column positions count from 1 and row slots from 0. The subtraction is valid because a missing
  // record-number column has been added by now.
  const std::size_t recnoSlot = static_cast<std::size_t>(a.shape.hnRecno() - 1);
  std::vector<Row> result;
  result.reserve(10);
  RecNo highest = 0;
  while (rows.fetch() == sql::rc::Ok) {
    Row& row = result.emplace_back(width, Value());
    for (std::size_t i = 0; i < described.size() && i < width; ++i)
      row[i] = rows.fieldGet(static_cast<int>(i + 1), described, true);
    // The row is already in the vector, so its size is the ordinal: the first row gets 1.
    if (addRecno) row[recnoSlot] = Value(static_cast<long long>(result.size()));
    // The last record is the highest number, not the row count: rows numbered 5, 9 and 2 give 9.
    highest = std::max(highest, static_cast<RecNo>(row[recnoSlot].numberOr(0)));
  }
  const int count = static_cast<int>(result.size());
  a.ring.holdResult(std::move(result));
  a.nLastRec = highest;
  a.aInfo.INFO_LAST_RECNO = highest;
  a.aInfo.INFO_FIELD_COUNT = a.nFields;
  a.position.setFound(false);
  // The upper limit is at least 1, which keeps the clamp range valid for an empty result. Position
  // 8 in a result of 5 rows becomes 5.
  a.ring.standOn(std::clamp(position, 1, std::max(count, 1)));
  a.Default();
}

namespace {

// A catalogue cell that holds a number, as a number or as its text.
int numberIn(const Value& v) {
  if (v.isNumber()) return static_cast<int>(v.asNumber());
  // Text that does not start with a number gives 0, and anything after the leading digits is
  // ignored.
  return static_cast<int>(std::strtol(platform::alltrim(v.textOr("")).c_str(), nullptr, 10));
}

// A memo column registered as multi-language takes the registered type and
// length.
void applyMultiLanguage(sql::ColumnDescription& col, const std::string& table) {
  if (col.fieldType() != sql::FieldType::Memo) return;
  const Value row = sql::GETMLHASH(Value(platform::alltrim(table)), Value(platform::alltrim(col.name)));
  // Without a registration of at least four slots the column stays a plain memo. Slot 3 holds the
  // type and slot 4 the length.
  if (!row.isArray() || row.len() < 4) return;
  col.type = platform::upper(platform::alltrim(row.at(3).textOr("")));
  col.length = numberIn(row.at(4));
  col.multiLang = true;
}

// The field modifiers that the connection read for this table: rows
// {FIELD_NAME, FIELD_TYPE, FIELD_PREC, FIELD_DEC}, or NIL.
Value fieldModifiersOf(const sql::SR_CONNECTION& c, const std::string& table) {
  if (!c.aFieldModifier) return Value();
  // The groups are looked up by the trimmed, upper-case table name, so the caller may pass the
  // name in either case.
  const Value* group = c.aFieldModifier->find(Value(platform::upper(platform::alltrim(table))));
  return group && group->isArray() ? *group : Value();
}

// In the compatibility layout numbers and dates may be kept in text columns;
// the modifier says how to read them.
void applyFieldModifier(sql::ColumnDescription& col, const Value& modifiers) {
  if (!modifiers.isArray()) return;
  const std::string name = platform::upper(platform::alltrim(col.name));
  for (const Value& m : *modifiers.asArray()) {
    // Malformed rows are passed over. The first row with the column's name ends the search, even
    // if its kind changes nothing.
    if (!m.isArray() || m.len() < 4 || platform::upper(platform::alltrim(m.at(1).textOr(""))) != name) continue;
    const std::string kind = platform::upper(platform::alltrim(m.at(2).textOr("")));
    if (kind == "P") {
      col.type = "N";
      col.length = numberIn(m.at(3));
      col.decimals = numberIn(m.at(4));
      col.sqlType = sql::sqltype::NumText;
    } else if (kind == "D" && col.fieldType() != sql::FieldType::Date) {
      col.type = "D";
      col.length = 8;
      col.decimals = 0;
      col.sqlType = sql::sqltype::DateText;
    }
    return;
  }
}

// The visibility and role of one column, tested in a fixed order: the first
// rule that matches decides.
bool recogniseColumn(SR_WORKAREA& a, ColumnRoles& roles, sql::ColumnDescription& col, int pos, bool compat) {
  const std::string name = compat ? platform::upper(platform::alltrim(col.name)) : col.name;
  if (name == a.cRecnoName || name == "SR_RECNO") {
    roles.hnRecno = pos;
    // Outside the compatibility layout a column called SR_RECNO takes over as the record-number
    // name, even if another name was configured.
    if (!compat) a.cRecnoName = name;
    // Hidden only under the default name and with the hide setting on; a record-number column with
    // a name of its own stays visible.
    return !(name == sql::recnoName() && sql::SR_GETHIDERECNO());
  }
  if (name == a.cDeletedName) {
    roles.hnDeleted = pos;
    col.nullable = false;
    return false;
  }
  if (a.lISAM && name == "DT__HIST") {
    roles.nPosDtHist = pos;
    // The column's presence alone makes the table historic, whatever the table info said.
    // IniFields relies on this flag after its loop.
    a.lHistoric = true;
    return !sql::SR_GETHIDEHISTORIC();
  }
  // Tested after the record-number rule, so a key column that is also the record number gets only
  // the record-number role here.
  if (!a.cColPK.empty() && name == a.cColPK) {
    roles.nPosColPK = pos;
    return true;
  }
  // These columns get no role; they are shown under one driver only.
  if (name.starts_with("INDKEY_") || name.starts_with("INDFOR_")) return currentDriverName() == "SQLAREAX";
  if (compat) {
    // Reached only when the names configured for the area did not match above. The area then takes
    // the name found in the table and switches sequences off.
    if (name == "R_E_C_N_O_") {
      a.cRecnoName = name;
      roles.hnRecno = pos;
      a.nTCCompat = 2;
      a.lUseSequences = false;
      sql::SR_SETNEXTRECORDBLOCK(tcNextRecordBlock());
      return true;
    }
    if (name == "D_E_L_E_T_") {
      a.cDeletedName = name;
      roles.hnDeleted = pos;
      return false;
    }
    if (name == "R_E_C_D_E_L_") {
      a.nTCCompat = 4;
      return false;
    }
  }
  return true;
}

}  // namespace

// Opens in a fixed order: choose the connection and table info, derive rights and names, describe
// the columns or take the cached shape, count, then lock, register and fill the cache row. Later
// steps read members set by earlier ones, so moving a step changes what it sees. A failed lock is
// reported through lOpened; the area itself is returned in either case.
SR_WORKAREA& SR_WORKAREA::sqlOpenArea(const std::string& fileName, int nArea, bool lShared, bool lReadOnly,
                                      const std::string& alias, const Value& nDBConnection) {
  const platform::CallLevel callLevel("SR_WORKAREA:SQLOPENAREA");
  if (cWSID.empty()) cWSID = sql::SR_GETUNIQUESYSTEMID();
  aFetch.reserve(50);
  nThisArea = nArea;
  cAlias = alias;
  aInfo.INFO_SHARED = lShared;
  cOriginalFN = platform::upper(platform::alltrim(fileName));
  lGoTopOnFirstInteract = goTopOnFirstInteract();
  cRecnoName = sql::recnoName();
  cDeletedName = sql::deletedName();
  nFetchSize = static_cast<int>(sql::SR_FETCHSIZE().numberOr(10));
  // Decided by the requested mode, before fast open marks the area as shared below.
  if (!lShared) lQuickAppend = true;
  if (sql::SR_GETFASTOPEN().logicalOr(true)) aInfo.INFO_SHARED = true;

  // A value that is not a number, or is 0, selects the default connection.
  oSql = nDBConnection.isNumber() && nDBConnection.asNumber() != 0 ? sql::SR_GETCONNECTION(nDBConnection)
                                                                   : sql::SR_GETCONNECTION();
  if (!oSql) sql::SR_RUNTIMEERR(kDriverName, sql::SR_MSG(7));

  TableInfo info;
  std::shared_ptr<TableInfoCacheRow> cached;
  // A pending query on the connection wins over the file name. It is cleared after being copied,
  // so it serves one open only.
  if (!oSql->cNextQuery.empty() || beginsWithSelect(fileName)) {
    cFileName = !oSql->cNextQuery.empty() ? oSql->cNextQuery : fileName;
    info = TableInfo::ofQuery(cFileName);
    oSql->cNextQuery.clear();
  } else if (const Value* hit = oSql->aTableInfo->find(Value(cOriginalFN));
             hit && hit->isObject() && std::dynamic_pointer_cast<TableInfoCacheRow>(hit->asObject())) {
    cached = std::dynamic_pointer_cast<TableInfoCacheRow>(hit->asObject());
    // The area reads its own copy, because defaultAllInCache may write into the array and the
    // cache row must not change with it.
    info = TableInfo::read(deepCopy(cached->aTableInfo));
    cFileName = cached->cFileName;
    oSql = cached->oSql;
  } else {
    info = TableInfo::read(sql::evalTableInfo(Value(fileName)));
    cFileName = sql::SR_PARSEFILENAME(info.tableName);
    if (cFileName.size() > 30) cFileName.resize(30);
  }
  if (!info.connection.isEmpty()) oSql = sql::SR_GETCONNECTION(info.connection);
  // Comes after the connection slot, so the transaction connection is that of the connection
  // finally chosen.
  if (info.useTransact && oSql->oSqlTransact) oSql = oSql->oSqlTransact.get();
  // Needs the final connection, since an empty slot takes that connection's setting.
  info.defaultAllInCache(oSql->opts.lAllInCache);

  aFilters = info.filters;
  cColPK = info.keyColumn;
  nRelacType = info.relationType;
  cOwner = info.owner;
  lISAM = true;
  cCustomSQL = info.customSql;
  lHistoric = info.historic;

  // A query is read-only whatever the table info allows, just as an area opened read-only is.
  const bool noWrites = lReadOnly || !cCustomSQL.empty();
  lCanUpd = !noWrites && info.canUpdate;
  lCanIns = !noWrites && info.canInsert;
  lCanDel = !noWrites && info.canDelete;
  // Letters for the granted rights, then the last digit of the relation type: update and insert
  // without delete, with type 12, give SUI2.
  cRights = std::string("S") + (lCanUpd ? "U" : "") + (lCanIns ? "I" : "") + (lCanDel ? "D" : "") +
            std::to_string(nRelacType % 10);
  // These names must be settled before IniFields, which passes them to the describe and recognises
  // the columns by them.
  if (!info.recnoName.empty()) cRecnoName = info.recnoName;
  if (!info.deletedName.empty()) cDeletedName = info.deletedName;
  if (!cCustomSQL.empty()) lISAM = false;

  // The first owner that is not empty wins: the global one, then the connection's, then that of
  // the table info.
  std::string owner = sql::SR_GETGLOBALOWNER().textOr("");
  if (owner.empty()) owner = oSql->cOwner;
  if (owner.empty()) owner = cOwner;
  cOwner = sql::ownerPrefix(platform::alltrim(owner));
  lCanSel = true;
  lTableIsSelect = cFileName.size() >= 6 && platform::equalsNoCase(std::string_view(cFileName).substr(0, 6), "SELECT");

  const int sys = systemId();
  cQualifiedTableName = cOwner + sql::SR_DBQUALIFY(cFileName, sys);
  cDel = "DELETE FROM " + cQualifiedTableName + " ";
  cUpd = "UPDATE " + cQualifiedTableName + " SET ";

  // Null on a cached open. The pointer later tells IniFields where to keep the shape, and at the
  // end whether there is a row to store.
  auto row = cached ? nullptr : std::make_shared<TableInfoCacheRow>();
  if (cCustomSQL.empty()) {
    if (cached) {
      aIndexMgmnt = cached->aIndexMgmnt;
      shape = cached->shape;
      nFields = static_cast<int>(shape.aFields().size());
      aInfo.INFO_FIELD_COUNT = nFields;
      // The cached shape is used without a describe, so the names that IniFields would have found
      // are taken from its columns. Positions count from 1, and 0 means no such column.
      if (shape.hnRecno() > 0) cRecnoName = shape.aFields()[static_cast<std::size_t>(shape.hnRecno() - 1)].name;
      if (shape.hnDeleted() > 0) cDeletedName = shape.aFields()[static_cast<std::size_t>(shape.hnDeleted() - 1)].name;
      aSelectList.assign(shape.aFields().size(), 0);
      ring.dropRows();
    } else {
      aIndexMgmnt.clear();
    }
    cFltUsr = SolveSQLFilters("A");
  } else {
    cFltUsr.clear();
    aIndexMgmnt.clear();
  }

  if (!lISAM) {
    openQueryArea(*this, 1);
  } else {
    if (!cached) IniFields(true, false, row.get());
    if (shape.aFields().empty()) {
      lOpened = false;
      RuntimeErr("32", sql::SR_MSG(32) + ": " + cFileName, 2, 21, 1001);
    }
    // Only -1 means that the count failed. A count of 0 is an empty table, which opens normally.
    if (LineCount(false) == -1) {
      lOpened = false;
      RuntimeErr("27", std::nullopt, 2, 21, 1001);
    }
    if (cCustomSQL.empty() && !cached && sql::SR_CHECKMGMNTIND().logicalOr(false)) LoadRegisteredTags();
    standOnBlankRow(sys);
  }

  // Set only now because the positions come from the describe or the cached shape, and a query
  // area may have added its record-number column.
  aInfo.INFO_RECNO_COLUMN = shape.hnRecno();
  aInfo.INFO_DELETED_COLUMN = shape.hnDeleted();
  nLogMode = oSql->nLogMode;

  // Fast open, also the default when the setting is not a logical value, registers the area
  // without taking a table lock.
  if (sql::SR_GETFASTOPEN().logicalOr(true)) {
    registerWithConnection(*this);
  } else {
    if (!lShared) {
      if (!LockTable(false)) lOpened = false;
      lSharedLock = true;
    } else if (!LockTable(true)) {
      lOpened = false;
    } else {
      lSharedLock = sql::SR_SETLOCKS(Value(sharedLockName(cFileName)), Value(oSql->nID));
    }
    // An area whose lock was refused is not registered.
    if (lOpened) registerWithConnection(*this);
  }

  // Stored last, when the names, the index list and the final connection are known. Queries and
  // cached opens store nothing.
  if (row && cCustomSQL.empty()) {
    row->aTableInfo = info.array();
    row->cFileName = cFileName;
    row->oSql = oSql;
    row->aIndexMgmnt = aIndexMgmnt;
    (*oSql->aTableInfo)[Value(cOriginalFN)] = Value(std::static_pointer_cast<platform::Object>(row));
  }
  if (info.allInCache.value_or(false)) lGoTopOnFirstInteract = true;
  return *this;
}

// Describes the table or query, gives each column its role, and builds a new shape from the
// result. It serves both the first open and a re-describe, so it starts from the area's current
// names and key position.
void SR_WORKAREA::IniFields(bool lReSelect, bool lLoadCache, TableInfoCacheRow* aCacheRow, sql::Statement* rows) {
  // A table is described on the transaction connection when there is one,
  // so the describe does not hold locks in the main session's transaction.
  sql::SR_CONNECTION* describer = lISAM && oSql->oSqlTransact ? oSql->oSqlTransact.get() : oSql;
  sql::IniFieldsArgs args;
  args.reselect = lReSelect;
  args.table = cQualifiedTableName;
  args.command = cCustomSQL;
  args.loadCache = lLoadCache;
  args.recnoName = cRecnoName;
  args.deletedName = cDeletedName;
  args.keep = rows;
  std::optional<sql::Fields> described = describer->IniFields(args);
  // Ends the transaction that the describe used. It is skipped when the describe ran on the area's
  // own connection, whose open work would otherwise be committed.
  if (describer != oSql) describer->Commit();
  if (!described) {
    // The empty shape is the failure signal: callers test whether aFields is empty.
    shape = TableShape();
    return;
  }
  sql::Fields fields = std::move(*described);

  nFields = static_cast<int>(fields.size());
  aInfo.INFO_FIELD_COUNT = nFields;
  const std::size_t width = fields.size();
  std::vector<std::string> names(width);
  Row blank(width);
  std::vector<IniField> visible;
  // A re-describe keeps the version-date and key columns it does not find.
  ColumnRoles roles;
  // A position past the new column count is dropped to 0: old position 7 in a table now described
  // with 5 columns counts as not found.
  auto kept = [width](int position) { return static_cast<std::size_t>(position) <= width ? position : 0; };
  roles.nPosDtHist = kept(shape.nPosDtHist());
  roles.nPosColPK = kept(shape.nPosColPK());
  aSelectList.assign(width, 0);
  if (!lISAM) aLocalBuffer.resize(width);

  const bool compat = oSql->nTCCompat > 0;
  const bool multiLang = sql::SR_GETMULTILANG();
  const Value modifiers = compat ? fieldModifiersOf(*oSql, cFileName) : Value();
  for (std::size_t i = 0; i < width; ++i) {
    sql::ColumnDescription& col = fields[i];
    const int pos = static_cast<int>(i + 1);
    col.multiLang = false;
    col.position = pos;
    col.visiblePosition = 0;
    // Both adjustments may change type and length, so they must run before the visible entry and
    // the blank value are made from them.
    if (multiLang) applyMultiLanguage(col, cFileName);
    if (compat) applyFieldModifier(col, modifiers);
    if (recogniseColumn(*this, roles, col, pos, compat)) {
      visible.push_back(IniField{col.name, col.type, col.length, col.decimals, pos});
      // Counts visible columns only: if the second of three columns is hidden, the third has
      // position 3 and visible position 2.
      col.visiblePosition = static_cast<int>(visible.size());
    }
    names[i] = compat ? platform::upper(platform::alltrim(col.name)) : col.name;
    // A multi-language column holds one text per language.
    blank[i] = col.multiLang ? Value::array() : sql::SR_BLANKVAR(col.type, col.length, col.decimals);
  }
  // Done after the loop, since a column near the end may be the one that sets nTCCompat, and the
  // columns before it must change too.
  if (nTCCompat > 0)
    for (auto& col : fields) col.nullable = false;

  // A historic table without a key column uses the record number as its key. This waits for the
  // loop because both the historic flag and the position may be found there.
  if (lHistoric && cColPK.empty() && roles.hnRecno > 0) {
    roles.nPosColPK = roles.hnRecno;
    cColPK = cRecnoName;
  }
  shape = TableShape(std::move(fields), std::move(names), std::move(blank), std::move(visible), roles);
  // Only tables must bring a record-number column; openQueryArea adds one to a query result that
  // lacks it.
  if (lISAM && shape.hnRecno() == 0) RuntimeErr("24", sql::SR_MSG(24) + cRecnoName + " / " + cFileName, 0, 99, 24);

  // The row keeps the first description; a later call with the same row leaves it alone.
  if (aCacheRow && !aCacheRow->filled) {
    aCacheRow->shape = shape;
    aCacheRow->filled = true;
  }
}

// Places a newly opened table on a blank buffer, with the position at the top and the old rows
// dropped. The page size goes back to the configured fetch size.
void SR_WORKAREA::standOnBlankRow(int system) {
  ring.dropRows();
  GetBuffer(true);
  position.hitTop();
  nCurrentFetch = nFetchSize;
  aInfo.INFO_SKIP_COUNT = 0;
  cLastMove = "OPEN";
  setRowLimitTexts(system);
}

void SR_WORKAREA::setRowLimitTexts(int system) {
  // All four are reset first, so with a dialect that has no row-limit tail the texts are empty and
  // the two functions can still be called.
  Optmizer_1s.clear();
  Optmizer_1e.clear();
  Optmizer_ns = [](int) { return std::string(); };
  Optmizer_ne = [](int) { return std::string(); };
  const sql::Dialect& server = sql::dialectOf(system);
  Optmizer_1e = server.rowLimitTail("1");
  if (!Optmizer_1e.empty()) {
    // Two rows more than the page: the current row, which a skip's page
    // starts with, and one row past the page's range.
    Optmizer_ne = [&server](int n) {
      char digits[24];
      // The number is padded to five characters: a page of 10 rows gives 12 with three blanks
      // before it.
      std::snprintf(digits, sizeof digits, "%5d", n + 2);
      return server.rowLimitTail(digits);
    };
  }
}

// For a table this is normally the highest record number, not the number of rows: records 1, 2 and
// 50 give 50. A query area counts the rows it holds. The answer is -1 if the server reports an
// error and gives no value.
RecNo SR_WORKAREA::LineCount(bool lMsg) {
  RecNo count = 0;
  if (!lISAM) {
    count = static_cast<RecNo>(ring.rowCount());
  } else if (const double fixed = fixedLineCount(); fixed != 0) {
    count = static_cast<RecNo>(fixed);
    aInfo.INFO_LAST_RECNO = count;
  } else {
    const std::string recno = quotedRecnoName();
    const std::string note = comment(" /* Counting Records */");
    std::string command = dialect().highestRecnoQuery(recno, cQualifiedTableName) + note;
    Value rows;
    oSql->Exec(command, lMsg, true, &rows);
    // Only a first value that is present but not a number leads to the second query; if there is
    // no value at all, the return code decides below.
    if (const sql::answer::Part v = sql::answer::firstValue(rows); v && !v->isNumber()) {
      // The maximum of an empty table comes back as an empty value.
      rows = Value();
      oSql->Exec("SELECT COUNT( " + recno + " ) FROM " + cQualifiedTableName + note, lMsg, true, &rows);
    }
    if (const sql::answer::Part v = sql::answer::firstValue(rows)) {
      count = static_cast<RecNo>(v->numberOr(0));
      aInfo.INFO_LAST_RECNO = count;
    } else {
      // Without a value, a normal return code or the end of the rows means 0, and other codes mean
      // failure.
      count = oSql->nRetCode != sql::rc::Ok && oSql->nRetCode != sql::rc::NoMoreRows ? -1 : 0;
    }
  }
  // An empty table stands at both ends at once, on record 1. A failed count of -1 does not come
  // here, so the position stays as it was.
  if (count == 0) {
    lEmptyTable = true;
    aInfo.INFO_LAST_RECNO = 0;
    position.toBothEnds();
    position.renumber(1);
  }
  return count;
}

}  // namespace vorel::sqlarea
