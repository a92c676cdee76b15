// Column changes of an open table: the indexes that use a column, dropping a
// column, re-creating or adding columns with their data carried over in a
// temporary BACKUP_ column, and changing a column in place. The area's column
// list, names and blank row follow each change; the engine's field list does
// not (SR_CHANGESTRUCT reopens the table).

#include "source/sqlarea/ddl/structure_changes.hpp"

#include <cctype>

#include "platform/value/text.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/logs.hpp"
#include "source/sql/messages.hpp"
#include "source/sql/mgmt/catalogue_ops.hpp"
#include "source/sql/mgmt/session_env.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sqlarea/core/module_settings.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"
#include "source/sqlarea/ddl/create_statements.hpp"

namespace vorel::sqlarea {

namespace {

std::string upperTrim(const std::string& s) { return platform::upper(platform::alltrim(s)); }

bool succeeded(int code) { return code == sql::rc::Ok || code == sql::rc::OkWithInfo; }
bool succeededOrEmpty(int code) { return succeeded(code) || code == sql::rc::NoMoreRows; }

std::string lit(const std::string& text, int sys) { return sql::SR_SUBQUOTED("C", Value(text), sys); }

// Whether an index key names the column: the key is an expression
// ("C801+DTOS(C112)", "\"NAME\""), so the column counts where it stands as a
// whole identifier, in any letter case.
bool keyUsesColumn(const std::string& key, const std::string& column) {
  const std::string upperKey = platform::upper(key);
  auto identifierChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (std::size_t at = upperKey.find(column); at != std::string::npos; at = upperKey.find(column, at + 1)) {
    const bool startOk = at == 0 || !identifierChar(upperKey[at - 1]);
    const std::size_t end = at + column.size();
    const bool endOk = end >= upperKey.size() || !identifierChar(upperKey[end]);
    if (startOk && endOk) return true;
  }
  return false;
}

}  // namespace

sql::ColumnDescription completeColumnRow(Value& row) {
  while (row.len() < 11) row.push(Value());
  row.at(1) = Value(upperTrim(row.at(1).textOr("")));
  if (!row.at(5).isLogical()) row.at(5) = Value(true);
  if (!row.at(7).isLogical()) row.at(7) = Value(false);
  if (row.at(10).isNil()) row.at(10) = Value(0);
  sql::ColumnDescription c;
  c.name = row.at(1).asText();
  c.type = upperTrim(row.at(2).textOr(""));
  c.length = static_cast<int>(row.at(3).numberOr(0));
  c.decimals = static_cast<int>(row.at(4).numberOr(0));
  c.nullable = row.at(5).asLogical();
  if (row.at(6).isNumber()) c.sqlType = static_cast<int>(row.at(6).asNumber());
  c.multiLang = row.at(7).asLogical();
  return c;
}

Value columnRow(const sql::ColumnDescription& c) {
  return Value::array({Value(c.name), Value(c.type), Value(c.length), Value(c.decimals), Value(c.nullable),
                       Value(c.sqlType), Value(c.multiLang), Value(c.position), Value(c.visiblePosition), Value(),
                       Value()});
}

void changeStructLog(const std::string& table, std::vector<Value> items) {
  items.insert(items.begin(), Value(table));
  sql::SR_LOGFILE("changestruct.log", items);
}

bool upperTrimEq(const std::string& a, const std::string& b) { return upperTrim(a) == upperTrim(b); }

int columnIndexOf(const SR_WORKAREA& a, const std::string& name) {
  const std::string wanted = upperTrim(name);
  for (std::size_t i = 0; i < a.shape.aNames.size(); ++i)
    if (upperTrim(a.shape.aNames[i]) == wanted) return static_cast<int>(i);
  return -1;
}

void SR_WORKAREA::DropColRules(const std::string& cColumn, bool lDisplayErrorMessage, const Value& aDeletedIndexes) {
  const std::string column = upperTrim(cColumn);
  const int sys = systemId();
  const std::string tools = sql::SR_GETTOOLSOWNER().textOr("");
  const std::string table = lit(platform::upper(cFileName), sys);
  oSql->Commit();
  Value rows = Value::array();
  oSql->Exec("SELECT PHIS_NAME_, IDXCOL_, IDXKEY_, IDXNAME_ ,TAGNUM_, TAG_ FROM " + tools +
                 "SR_MGMNTINDEXES WHERE TABLE_ = " + table + " ORDER BY IDXNAME_, TAGNUM_",
             false, true, &rows);
  if (!rows.isArray()) return;
  Value deleted = aDeletedIndexes;
  for (const Value& row : *rows.asArray()) {
    const std::string key = platform::alltrim(row.at(3).textOr(""));
    const std::string idxCol = row.at(2).textOr("");
    const bool synthetic = column.starts_with("INDKEY_") && column.size() >= 10 && idxCol.size() >= 3 &&
                           column.substr(7, 3) == idxCol.substr(0, 3);
    if (!keyUsesColumn(key, column) && !synthetic) continue;
    const std::string physical = platform::alltrim(row.at(1).textOr(""));
    const std::string drop = "DROP INDEX " + sql::SR_DBQUALIFY(physical, sys) +
                             (sql::isMySqlFamily(sys) ? " ON " + cQualifiedTableName : std::string()) +
                             comment(" /* Drop index before drop column */");
    int code = oSql->Exec(drop, lDisplayErrorMessage);
    oSql->Commit();
    if (succeeded(code)) {
      code = oSql->Exec("DELETE FROM " + tools + "SR_MGMNTINDEXES WHERE TABLE_ = " + table +
                            " AND IDXNAME_ = " + lit(upperTrim(row.at(4).textOr("")), sys) + " AND TAG_ = " +
                            lit(upperTrim(row.at(6).textOr("")), sys) + comment(" /* Wipe index info */"),
                        false);
      oSql->Commit();
      if (succeededOrEmpty(code) && deleted.isArray()) deleted.push(row);
    }
    if (!lDisplayErrorMessage && !succeededOrEmpty(code))
      changeStructLog(cFileName, {Value("Warning: DROP INDEX:"), Value(physical), Value(oSql->cSQLError)});
    oSql->Commit();
  }
}

bool SR_WORKAREA::DropColumn(const std::string& cColumn, bool lDisplayErrorMessage, bool lRemoveFromWA) {
  const std::string name = upperTrim(cColumn);
  DropColRules(name, false);
  const int code =
      oSql->Exec("ALTER TABLE " + cQualifiedTableName + " DROP COLUMN " + sql::SR_DBQUALIFY(name, systemId()),
                 lDisplayErrorMessage);
  oSql->Commit();
  if (!lDisplayErrorMessage && !succeeded(code))
    changeStructLog(cFileName, {Value("Warning: DROP COLUMN:"), Value(name), Value(oSql->cSQLError)});
  const bool done = succeededOrEmpty(code);
  if (lRemoveFromWA && done) {
    const int at = columnIndexOf(*this, name);
    if (at >= 0) {
      shape.aNames.erase(shape.aNames.begin() + at);
      shape.aFields.erase(shape.aFields.begin() + at);
      nFields = static_cast<int>(shape.aFields.size());
    }
  }
  return done;
}

}  // namespace vorel::sqlarea
