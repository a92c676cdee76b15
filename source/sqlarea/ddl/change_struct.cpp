// SR_CHANGESTRUCT: the wanted structure against the table's columns, the plan
// in "changestruct.log", the changes, and the table opened again.

#include <algorithm>

#include "platform/settings/settings.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/table/work_areas.hpp"
#include "platform/value/text.hpp"
#include "source/sql/logs.hpp"
#include "source/sql/registry.hpp"
#include "source/sql/utilities.hpp"
#include "source/sqlarea/core/area_support.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"
#include "source/sqlarea/ddl/structure_changes.hpp"

namespace vorel::sqlarea {

namespace {

using platform::Value;

// Gives the current columns the same row layout as the wanted structure (name, type, length,
// decimals, nullable and so on), so that the log shows both in one form.
Value fieldsAsRows(const sql::Fields& fields) {
  Value out = Value::array();
  for (const auto& f : fields) out.push(columnRow(f));
  return out;
}

struct Plan {
  // Rows changed by an ALTER of the existing column, without a copy of its data.
  Value inPlace = Value::array();
  // Rows that need a new column: added ones, and those whose data must be carried over into a
  // column of another definition.
  Value recreate = Value::array();
  std::vector<std::string> drops;
};

}  // namespace

// Sorts the wanted rows into a Plan and logs each decision, then runs the plan: changes in place,
// re-creations, drops. A change of nullability alone is not planned but made during the sorting.
// The answer is true once the end is reached; the results of the single changes are not part of
// it.
bool SR_CHANGESTRUCT(const std::string& fileName, const Value& structure) {
  if (platform::currentAreaNumber() <= 0 || !platform::currentArea())
    sql::SR_RUNTIMEERR("SQLAREA", "SR_ChengeStructure: Workarea not in use.");
  // Just the first row is checked here. A later row that is no array or has fewer than four
  // elements is skipped by the loop.
  if (!structure.isArray() || structure.len() == 0 || !structure.at(1).isArray())
    sql::SR_RUNTIMEERR("SQLAREA", "SR_ChengeStructure: Invalid arguments [2].");
  platform::WorkArea* area = platform::currentArea();
  SR_WORKAREA* object = currentSqlArea();
  if (!object) sql::SR_RUNTIMEERR("SQLAREA", "SR_ChengeStructure: Not a SQLAREA workarea.");
  SR_WORKAREA& a = *object;
  // An empty name stands for the current table; any other must match it after trimming and
  // upper-casing.
  const std::string wantedFile = platform::upper(platform::alltrim(fileName));
  if (!wantedFile.empty() && wantedFile != a.cOriginalFN)
    sql::SR_RUNTIMEERR("SQLAREA", "SR_ChengeStructure: Invalid arguments [1]: " + fileName);

  // Copied out before the changes, because closing the area below ends the use of the object
  // behind a.
  const std::string alias = area->alias();
  const int areaNumber = platform::currentAreaNumber();
  const std::string table = a.cFileName;
  const int order = a.aInfo.INFO_ORDER;
  const platform::RecordNo recno = platform::RecNo();
  // Natural order during the changes: dropping a column also drops the indexes that use it,
  // perhaps the active one.
  if (order != 0) platform::OrdSetFocus(Value(0));

  changeStructLog(table,
                  {Value("Original Structure:"), Value("\r\n" + sql::SR_SHOWVECTOR(fieldsAsRows(a.shape.aFields)))});
  changeStructLog(table, {Value("New Structure:"), Value("\r\n" + sql::SR_SHOWVECTOR(structure))});

  const bool pgs = a.systemId() == sql::sysid::PostgreSql;
  const bool pg84 = pgs && a.oSql->lPostgresql8 && !a.oSql->lPostgresql83;
  Plan plan;
  std::vector<std::string> wantedNames;
  for (std::size_t i = 1; i <= structure.len(); ++i) {
    // Taken by reference, so the trimmed upper-case name is written back into the caller's array.
    Value& row = (*structure.asArray())[i - 1];
    if (!row.isArray() || row.len() < 4) continue;
    const std::string name = platform::upper(platform::alltrim(row.at(1).textOr("")));
    row.at(1) = Value(name);
    // Noted before any decision, so a column whose change is refused still counts as wanted and is
    // not dropped below.
    wantedNames.push_back(name);
    const std::string type = platform::upper(platform::alltrim(row.at(2).textOr("")));
    const int length = static_cast<int>(row.at(3).numberOr(0));
    const int decimals = static_cast<int>(row.at(4).numberOr(0));
    const int at = columnIndexOf(a, name);
    if (at < 0) {
      changeStructLog(table, {Value("Will add column:"), Value(name)});
      plan.recreate.push(row);
      continue;
    }
    const sql::ColumnDescription& old = a.shape.aFields[static_cast<std::size_t>(at)];
    const Value nName(name), nOldType(old.type), nNewType(type);
    if (type == old.type && length == old.length && decimals == old.decimals) {
      if (row.len() >= 5 && row.at(5).isLogical() && row.at(5).asLogical() != old.nullable) {
        if (row.at(5).asLogical()) {
          changeStructLog(table, {Value("Changing to nullable:"), nName});
          a.DropRuleNotNull(name);
        } else {
          changeStructLog(table, {Value("Changing to not null:"), nName});
          a.AddRuleNotNull(name);
        }
      }
      continue;
    }
    // The permitted conversions come first; whatever type change is left falls to the error
    // branch, which logs it and leaves the column alone.
    if (type == "M" && old.type == "C") {
      changeStructLog(
          table, {Value("Will Change data type of field:"), nName, Value("from"), nOldType, Value("to"), nNewType});
      plan.recreate.push(row);
    } else if (type == "C" && old.type == "M") {
      changeStructLog(table, {Value("Warning: Possible data loss changing data type:"), nName, Value("from"), nOldType,
                              Value("to"), nNewType});
      plan.recreate.push(row);
    } else if (pgs && ((type == "C" && old.type == "N") || (type == "N" && old.type == "C"))) {
      changeStructLog(table, {Value("Warning: Possible data loss changing field types:"), nName, Value("from"),
                              nOldType, Value("to"), nNewType});
      (pg84 ? plan.inPlace : plan.recreate).push(row);
    } else if (type != old.type) {
      changeStructLog(table, {Value("ERROR: Cannot convert data type of field:"), nName, Value(" from"), nOldType,
                              Value("to"), nNewType});
    } else if (type == "C" || type == "N") {
      // Length alone decides. N 12,2 to N 10,2 is smaller (10 < 12) and re-created; N 10,2 to N
      // 10,4 is not (10 < 10 is false) and is changed in place.
      const bool smaller = length < old.length;
      changeStructLog(table,
                      {Value(smaller ? "Warning: Possible data loss changing field size:" : "Will Change field size:"),
                       nName, Value("from"), Value(old.length), Value("to"), Value(length)});
      (smaller ? plan.recreate : plan.inPlace).push(row);
    } else {
      changeStructLog(table, {Value("Column cannot be changed:"), nName});
    }
  }
  for (const auto& f : a.shape.aFields) {
    // The driver's own columns are not expected in the wanted structure and must survive their
    // absence from it.
    if (f.name == a.cRecnoName || f.name == a.cDeletedName) continue;
    if (std::find(wantedNames.begin(), wantedNames.end(), f.name) != wantedNames.end()) continue;
    changeStructLog(table, {Value("Will drop:"), Value(f.name)});
    plan.drops.push_back(f.name);
  }

  // Goes before AlterColumns, since it strikes from plan.recreate the rows it has changed in
  // place, matched by name. The false asks for no BACKUP_ copy.
  if (plan.inPlace.len() > 0) a.AlterColumnsDirect(plan.inPlace, true, false, plan.recreate);
  if (plan.recreate.len() > 0) a.AlterColumns(plan.recreate, true);
  for (const std::string& name : plan.drops) {
    if (name == "BACKUP_") {
      refuseToDropFullBackup(a);
      a.DropColumn(name, false);
    } else {
      a.DropColumn(name, true);
    }
  }

  platform::dbCloseArea();
  // Between closing and opening, so that the new open does not take the old column list from the
  // cache.
  sql::SR_CLEANTABINFOCACHE();
  platform::dbSelectArea(areaNumber);
  // Reuses the selected area; the last argument asks for shared use unless SET EXCLUSIVE is on.
  platform::dbUseArea(false, "SQLAREA", table, alias, !platform::setting(platform::Set::Exclusive).logicalOr(false));
  // Dropped indexes may leave fewer orders: with order 3 and two left, the natural order stays.
  if (order > 0 && platform::OrdCount() >= order) platform::OrdSetFocus(Value(order));
  platform::dbGoto(recno);
  return true;
}

}  // namespace vorel::sqlarea
