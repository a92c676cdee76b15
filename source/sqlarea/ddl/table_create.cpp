// Creating a table through the driver: the engine's structure becomes a SQL
// table with the driver's record-number and deleted-flag columns, a primary
// key over the key fields and its catalogue row; an old table of the name
// goes first. Afterwards the area stands on the new, empty table as after
// an open.

#include <algorithm>
#include <cstdio>
#include <set>

#include "platform/error/call_levels.hpp"
#include "platform/value/date.hpp"
#include "platform/value/text.hpp"
#include "source/sql/field_types.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/logs.hpp"
#include "source/sql/messages.hpp"
#include "source/sql/mgmt/catalogue_ops.hpp"
#include "source/sql/mgmt/catalogue_probe.hpp"
#include "source/sql/mgmt/file_names.hpp"
#include "source/sql/mgmt/naming_blocks.hpp"
#include "source/sql/mgmt/session_env.hpp"
#include "source/sql/registry.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sql/utilities.hpp"
#include "source/sqlarea/core/area_support.hpp"
#include "source/sqlarea/core/module_settings.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"
#include "source/sqlarea/core/table_info.hpp"
#include "source/sqlarea/ddl/create_statements.hpp"

namespace vorel::sqlarea {

namespace {

std::string upperTrim(const Value& v) { return platform::upper(platform::alltrim(v.textOr(""))); }

// A structure row as the creation reads it: resized to 11 elements in place,
// name and type letter trimmed in place, the type upper-cased and the name
// in the engine's letter case (platform::fieldNameCase).
struct StructureField {
  std::string name;
  std::string type;
  // Length and decimals are taken from numeric cells by a cast to int, so a fraction is cut off
  // and a cell without a number counts as 0.
  int length = 0;
  int decimals = 0;
  bool nullable = true;
  // Asks for a multi-language column. It takes effect only when the global setting is on and the
  // type is a text type; otherwise the column is created as declared.
  bool multiLang = false;
  // Place of the column in the primary key, counted from 1; 0 keeps it out of the key.
  int keyPosition = 0;
};

// Padding comes first because elements 5, 7 and 10 are read below even when the caller gave only
// name, type, length and decimals. Name and type are written back before they are read, so the row
// and the returned field agree.
StructureField readStructureRow(Value& row) {
  while (row.len() < 11) row.push(Value());
  row.at(1) = Value(platform::fieldNameCase(platform::alltrim(row.at(1).textOr(""))));
  row.at(2) = Value(upperTrim(row.at(2)));
  StructureField f;
  f.name = row.at(1).asText();
  f.type = row.at(2).asText();
  f.length = static_cast<int>(row.at(3).numberOr(0));
  f.decimals = static_cast<int>(row.at(4).numberOr(0));
  // The fallback depends on the type, so the type has to be settled before this line.
  f.nullable = row.at(5).logicalOr(nullableUnlessAsked(f.type));
  f.multiLang = row.at(7).logicalOr(false);
  f.keyPosition = static_cast<int>(row.at(10).numberOr(0));
  return f;
}

bool knownType(const std::string& letter) { return sql::tableColumn(sql::fieldType(letter)); }

// The number in 8 columns, trimmed: its plain digits.
std::string catalogueNumber(int n) { return std::to_string(n); }

std::string nowStamp() { return platform::dtos(platform::today()) + platform::timeText(); }

}  // namespace

// Works in stages whose order matters: settle names, rights and connection, check the column list,
// drop the old table and its catalogue rows, create the new one, then load its shape and cache it.
// Nothing is returned; lOpened carries the outcome, set early and cleared on the failure paths, so
// a caller has to look at it afterwards.
void SR_WORKAREA::sqlCreate(const Value& aStruct, const std::string& fileName, const std::string& alias, int nArea,
                            const Value& nDBConnection) {
  const platform::CallLevel callLevel("SR_WORKAREA:SQLCREATE");
  cRecnoName = sql::recnoName();
  cDeletedName = sql::deletedName();
  aFetch.reserve(50);
  if (cWSID.empty()) cWSID = sql::SR_GETUNIQUESYSTEMID();

  TableInfo info = TableInfo::read(sql::evalTableInfo(Value(fileName)));
  // A connection named in the table info wins over the one passed in.
  const Value connection = !info.connection.isEmpty() ? info.connection : nDBConnection;

  // Numbers for generated aliases run from 2 to 998: the counter starts at 1 and is raised before
  // use, so the first alias is SQLAREA_SYS_WA_002. After 998 it falls back to 1 and the next alias
  // is 002 again, which keeps the number at three digits.
  if (nCnt == 0) nCnt = 1;
  if (alias.empty()) {
    char name[32];
    std::snprintf(name, sizeof name, "SQLAREA_SYS_WA_%03d", ++nCnt);
    cAlias = name;
    if (nCnt >= 998) nCnt = 1;
  } else {
    cAlias = alias;
  }

  nThisArea = nArea;
  cOriginalFN = platform::upper(platform::alltrim(fileName));
  lGoTopOnFirstInteract = goTopOnFirstInteract();
  aInfo.INFO_SHARED = false;
  lQuickAppend = true;
  if (sql::SR_GETFASTOPEN().logicalOr(true)) aInfo.INFO_SHARED = true;

  cFileName = sql::SR_PARSEFILENAME(info.tableName);
  aFilters = info.filters;
  cColPK = info.keyColumn;
  nRelacType = info.relationType;
  cCustomSQL = info.customSql;
  lCanIns = info.canInsert;
  lCanUpd = info.canUpdate;
  lCanDel = info.canDelete;
  const bool historic = info.historic || sql::SR_SETCREATEASHISTORIC().logicalOr(false);
  lHistoric = historic;
  lOpened = true;
  lCreating = true;
  // Names from the table info replace the global defaults. This has to happen before the reserved
  // names and the column list are built from them.
  if (const std::string r = platform::upper(platform::alltrim(info.recnoName)); !r.empty()) cRecnoName = r;
  if (const std::string d = platform::upper(platform::alltrim(info.deletedName)); !d.empty()) cDeletedName = d;
  oSql =
      connection.isNumber() && connection.asNumber() != 0 ? sql::SR_GETCONNECTION(connection) : sql::SR_GETCONNECTION();
  if (!oSql) sql::SR_RUNTIMEERR(kDriverName, sql::SR_MSG(7));
  info.defaultAllInCache(oSql->opts.lAllInCache);
  lISAM = true;
  // Select is always granted, the other letters follow the flags, and the last digit of the
  // relation type closes the text: with all rights and type 2 it reads "SUID2".
  cRights = std::string("S") + (lCanUpd ? "U" : "") + (lCanIns ? "I" : "") + (lCanDel ? "D" : "") +
            std::to_string(nRelacType % 10);

  // The first non-empty owner wins: the global setting, then the connection's, then the table
  // info's.
  std::string owner = sql::SR_GETGLOBALOWNER().textOr("");
  if (owner.empty()) owner = oSql->cOwner;
  if (owner.empty()) owner = info.owner;
  cOwner = sql::ownerPrefix(platform::alltrim(owner));

  // The cached description of the old table goes before any change, so a creation that fails later
  // leaves no stale entry. The new entry is stored under the same key at the very end.
  oSql->aTableInfo->erase(Value(cOriginalFN));
  // The cut comes before the name is qualified, so the statements, the catalogue rows and the
  // cache all use the same shortened name.
  if (cFileName.size() > 30) cFileName.resize(30);
  const int sys = systemId();
  const sql::Dialect& dialect = this->dialect();
  const std::string quotedName = sql::SR_DBQUALIFY(cFileName, sys);
  cQualifiedTableName = cOwner + quotedName;
  lCanSel = true;
  cDel = "DELETE FROM " + cQualifiedTableName + " ";
  cUpd = "UPDATE " + cQualifiedTableName + " SET ";

  // Work still pending on this connection is committed here and can't be rolled back after the
  // creation.
  oSql->Commit();
  oSql->nTransacCount = 0;

  // The column list, checked before anything is dropped: a structure the
  // database will refuse must not cost the old table its rows.
  std::vector<NewColumn> columns;
  std::vector<std::pair<int, std::string>> keys;
  std::vector<StructureField> multiLang;
  std::set<std::string> seen;
  const bool useDeleteds = sql::SR_USEDELETEDS().logicalOr(true);
  // Columns the driver adds itself; a structure may not bring its own under these names. The
  // deleted flag and DT__HIST are reserved only when they will really be added.
  std::set<std::string> reserved{cRecnoName};
  if (useDeleteds) reserved.insert(cDeletedName);
  if (historic) reserved.insert("DT__HIST");
  Value structure = aStruct.isArray() ? aStruct : Value::array();
  for (std::size_t i = 1; i <= structure.len(); ++i) {
    Value& row = structure.at(i);
    if (!row.isArray()) continue;
    StructureField f = readStructureRow(row);
    // The record-number column is passed over, not refused, because it is appended below. The test
    // must stand before the reserved-name check, which would otherwise report it as a duplicate.
    if (f.name == cRecnoName) continue;
    // Such a column is stored as a memo, while its declared type, length and decimals are kept for
    // the SR_MGMNTLANG row written after the creation.
    const bool asMemo = f.multiLang && sql::SR_GETMULTILANG() && sql::textField(sql::fieldType(f.type));
    if (!knownType(f.type)) {
      const std::string text = sql::SR_MSG(9) + f.name + " (" + f.type + ")";
      sql::SR_MSGLOGFILE({Value(text)});
      lOpened = false;
      RuntimeErr("9", text, 0, 99, 9);
    }
    // The insert reports false for a name already seen, so a second "NAME" row ends up here just
    // as a reserved name does.
    if (reserved.count(f.name) || !seen.insert(f.name).second) {
      lOpened = false;
      RuntimeErr("9", "Duplicate column name in : " + cFileName + " (" + f.name + ")", 0, 99, 9);
    }
    NewColumn c;
    c.name = f.name;
    c.type = asMemo ? "M" : f.type;
    c.length = f.length;
    c.decimals = f.decimals;
    // A key column is made NOT NULL even if its row says nullable, since a primary key can't hold
    // nulls.
    c.notNull = !f.nullable || f.keyPosition > 0;
    columns.push_back(c);
    if (f.keyPosition > 0) keys.emplace_back(f.keyPosition, f.name);
    if (asMemo) multiLang.push_back(f);
  }
  columns.push_back({cRecnoName, "N", 15, 0, true, NewColumn::Role::Recno});
  if (useDeleteds) columns.push_back({cDeletedName, "C", 1, 0, true, NewColumn::Role::Deleted});
  if (historic) columns.push_back({"DT__HIST", "D", 8, 0, false, NewColumn::Role::Plain});

  const std::string upperTable = sql::SR_SUBQUOTED("C", Value(platform::upper(cFileName)), sys);
  const std::string tools = sql::SR_GETTOOLSOWNER().textOr("");
  const std::string dropTable = "DROP TABLE " + cQualifiedTableName;
  const std::string probe = "SELECT * FROM " + cQualifiedTableName + comment(" /* check dropped table */");

  // A new table has nothing to drop, and the server's catalogue says so
  // first: a refused DROP is replayed as an error on every other node of a
  // cluster, and PostgreSQL logs it.
  const bool existed = sql::relationExists(*oSql, cQualifiedTableName).value_or(true);
  // When the catalogue gives no answer, the table counts as existing and the drop is tried anyway.
  if (existed) oSql->Exec(dropTable + std::string(dialect.dropTableOption()) + comment(" /* create table */"), false);
  // Each step is committed on its own; on PostgreSQL a failed statement would otherwise block
  // every later one in the same transaction.
  oSql->Commit();
  oSql->Exec(
      "DELETE FROM " + tools + "SR_MGMNTINDEXES WHERE TABLE_ = " + upperTable + comment(" /* Wipe index info */"),
      false);
  oSql->Commit();
  for (const char* catalogue : {"SR_MGMNTTABLES", "SR_MGMNTLANG"}) {
    oSql->Exec("DELETE FROM " + tools + catalogue + " WHERE TABLE_ = " + upperTable + comment(" /* Wipe table info */"),
               false);
    oSql->Commit();
  }
  for (const char* catalogue : {"SR_MGMNTCONSTRAINTS", "SR_MGMNTCONSTRTGTCOLS", "SR_MGMNTCONSTRSRCCOLS"}) {
    oSql->Exec(
        "DELETE FROM " + tools + catalogue + " WHERE SOURCETABLE_ = " + upperTable + comment(" /* Wipe table info */"),
        false);
    oSql->Commit();
  }
  // Prefers the catalogue's answer and falls back on selecting from the table only when there is
  // none.
  auto stillThere = [&] {
    const std::optional<bool> there = sql::relationExists(*oSql, cQualifiedTableName);
    return there ? *there : oSql->Exec(probe, false) == sql::rc::Ok;
  };
  if (existed && stillThere()) {
    oSql->Commit();
    // Second attempt, this time without the dialect's drop option.
    oSql->Exec(dropTable + comment(" /* create table */"), true);
    oSql->Commit();
    if (stillThere()) {
      sql::SR_MSGLOGFILE({Value("Could not drop existing table " + cFileName + " in dbCreate()")});
      lOpened = false;
      // Leaves without raising a runtime error; only the log line and the cleared lOpened tell the
      // caller.
      return;
    }
  }
  oSql->Commit();

  // 27 characters leave room for the "_SR" suffix of the index name: 27 + 3 = 30, the limit
  // applied to the table name.
  const std::string sequenceBase = cFileName.size() > 27 ? cFileName.substr(0, 27) : cFileName;
  const std::string sequence = cOwner + sql::SR_DBQUALIFY(sql::sequenceName(cFileName), sys);
  // The sequence is made before the table because its name is handed to the CREATE TABLE text. An
  // old one is dropped first so that numbering starts again at 1.
  if (dialect.recnoSequence()) {
    oSql->Commit();
    if (sql::relationExists(*oSql, sequence).value_or(true)) oSql->Exec("DROP SEQUENCE " + sequence, false);
    oSql->Commit();
    oSql->Exec("CREATE SEQUENCE " + sequence + " START 1", true);
    oSql->Commit();
  }

  const std::string sequenceLiteral = sql::SR_SUBQUOTED("C", Value(sequence), sys);
  oSql->Commit();
  int result = oSql->Exec(createTableText(cQualifiedTableName, columns, sys, oSql->cSystemVers, sequenceLiteral), true);
  bool created = sql::succeeded(result);
  oSql->Commit();
  if (dialect.indexesRecnoApart()) {
    result = oSql->Exec(std::string("CREATE ") + (oSql->lClustered ? " CLUSTERED " : " ") + "INDEX " +
                            sql::SR_DBQUALIFY(sequenceBase + "_SR", sys) + " ON " + cQualifiedTableName + "(" +
                            quotedRecnoName() + ") " + comment(" /* Unique Index */"),
                        true);
    // From here the flag stands for the index statement, so a failed index also skips the primary
    // key.
    created = result == sql::rc::Ok;
    oSql->Commit();
  }
  if (created && !keys.empty()) {
    // Key order follows the positions, not the order of the rows: B at 2 and A at 1 give "A, B".
    // Equal positions keep their row order.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string list;
    for (const auto& [position, name] : keys) list += (list.empty() ? "" : ", ") + sql::quotedColumn(name, sys);
    oSql->Exec("ALTER TABLE " + cQualifiedTableName + " ADD CONSTRAINT " + sql::SR_DBQUALIFY(cFileName + "_PK", sys) +
                   " PRIMARY KEY (" + list + ")",
               true);
    oSql->Commit();
  }
  for (const StructureField& f : multiLang) {
    oSql->Exec("INSERT INTO " + tools + "SR_MGMNTLANG ( TABLE_ , COLUMN_, TYPE_, LEN_, DEC_ ) VALUES ( " + upperTable +
                   "," + sql::SR_SUBQUOTED("C", Value(f.name), sys) + ", " +
                   sql::SR_SUBQUOTED("C", Value(f.type), sys) + "," +
                   sql::SR_SUBQUOTED("C", Value(catalogueNumber(f.length)), sys) + "," +
                   sql::SR_SUBQUOTED("C", Value(catalogueNumber(f.decimals)), sys) + " )",
               true);
    oSql->Commit();
  }
  oSql->Exec("DELETE FROM " + tools + "SR_MGMNTTABLES WHERE TABLE_ = " + upperTable, false);
  oSql->Commit();
  oSql->Exec("INSERT INTO " + tools + "SR_MGMNTTABLES ( TABLE_ , SIGNATURE_, CREATED_, TYPE_, REGINFO_ ) VALUES ( " +
                 upperTable + ",'MGMNT 1.72', " + sql::SR_SUBQUOTED("C", Value(nowStamp()), sys) + ",'TABLE',' ' )",
             true);
  oSql->Commit();
  if (!multiLang.empty()) sql::SR_RELOADMLHASH(*oSql);

  // A count of -1 is treated as a table that can't be read, which stops the area before its fields
  // are set up.
  if (LineCount(false) == -1) {
    lOpened = false;
    RuntimeErr("27", sql::SR_MSG(27), 2, 21, 1001);
  }
  // IniFields gets the cache row to work with while this pointer keeps ownership; the remaining
  // members are filled at the end, just before the row is stored.
  auto row = std::make_shared<TableInfoCacheRow>();
  IniFields(true, false, row.get());
  standOnBlankRow(sys);

  aInfo.INFO_RECNO_COLUMN = shape.hnRecno();
  aInfo.INFO_DELETED_COLUMN = shape.hnDeleted();
  aIndexMgmnt.clear();
  if (sql::SR_CHECKMGMNTIND().logicalOr(false)) LoadRegisteredTags();

  // With fast open, which is also the default when unset, the area is registered without a lock.
  // Otherwise it is registered only if the table lock was obtained.
  if (!sql::SR_GETFASTOPEN().logicalOr(true)) {
    if (!LockTable(false)) lOpened = false;
    lSharedLock = true;
    if (lOpened) registerWithConnection(*this);
  } else {
    registerWithConnection(*this);
  }

  // Written back because the flag may have come from the global setting; the array cached next
  // then carries it too.
  info.setHistoric(historic);
  row->aTableInfo = info.array();
  row->cFileName = cFileName;
  row->oSql = oSql;
  row->aIndexMgmnt = aIndexMgmnt;
  (*oSql->aTableInfo)[Value(cOriginalFN)] = Value(std::static_pointer_cast<platform::Object>(row));
}

}  // namespace vorel::sqlarea
