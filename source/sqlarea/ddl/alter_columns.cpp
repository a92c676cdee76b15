// Re-creating, adding and changing columns of an open table. The data of a
// column that is re-created goes through BACKUP_: copied there with the old
// definition, copied back into the new column, then dropped.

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
#include "source/sqlarea/ddl/structure_changes.hpp"

namespace vorel::sqlarea {

namespace {

constexpr const char* kBackup = "BACKUP_";

std::string lit(const std::string& text, int sys) { return sql::SR_SUBQUOTED("C", Value(text), sys); }

bool pgs(int sys) { return sys == sql::sysid::PostgreSql; }

// A text column's value as a number: blank text has no number, which
// ::numeric refuses, so it becomes NULL (0 for a NOT NULL column).
std::string textAsNumber(const std::string& expression, bool notNull) {
  const std::string n = "NULLIF(TRIM(" + expression + "),'')::numeric";
  return notNull ? "COALESCE(" + n + ",0)" : n;
}

struct Step {
  sql::ColumnDescription column;
  int existing = -1;  // index in aFields
  bool existingMultiLang = false;
  std::string oldType;
  bool backedUp = false;
};

}  // namespace

void keepShapeInCache(SR_WORKAREA& a) {
  if (Value* hit = a.oSql->aTableInfo->find(Value(a.cOriginalFN)); hit && hit->isObject())
    if (auto row = std::dynamic_pointer_cast<TableInfoCacheRow>(hit->asObject())) {
      row->shape.aFields = a.shape.aFields;
      row->shape.aNames = a.shape.aNames;
      row->shape.aEmptyBuffer = a.shape.aEmptyBuffer;
    }
}

namespace {

// The column type of a re-created or added column: creation's texts without
// NOT NULL, a PostgreSQL memo always TEXT.
std::string alterTypeText(const SR_WORKAREA& a, const sql::ColumnDescription& c) {
  const int sys = a.systemId();
  if (pgs(sys) && c.type == "M") return "TEXT";
  const bool recno = upperTrimEq(c.name, a.cRecnoName);
  NewColumn col{c.name, c.type, c.length, c.decimals, false, recno ? NewColumn::Role::Recno : NewColumn::Role::Plain};
  const std::string sequence =
      recno ? lit(a.cOwner + sql::SR_DBQUALIFY(sql::sequenceName(a.cFileName), sys), sys) : std::string();
  std::string text = columnDefinition(col, sys, sequence);
  // A synthetic key holds bytes (DESCEND complements them) that must sort as
  // the DBF index of the same key does, byte by byte: the server's language
  // rules would put descended digits and accented letters elsewhere.
  if (c.type == "C" && c.name.starts_with("INDKEY_"))
    text += sql::isMySqlFamily(sys) ? "CHARACTER SET latin1 COLLATE latin1_bin" : "COLLATE \"C\"";
  return text;
}

// The SQL type code a describe of the new column would give: rows are read
// by it, and a column without one reads as NIL until the table is reopened.
int sqlTypeOfLetter(const sql::ColumnDescription& c) {
  if (c.type == "C") return sql::sqltype::Char;
  if (c.type == "N") return sql::sqltype::Numeric;
  if (c.type == "D") return sql::sqltype::Date;
  if (c.type == "L") return sql::sqltype::Bit;
  if (c.type == "M") return sql::sqltype::Memo;
  if (c.type == "T") return c.length == 4 ? sql::sqltype::Time : sql::sqltype::Timestamp;
  return sql::sqltype::Unknown;
}

// The work area after one column change (the table-info cache too).
void updateArea(SR_WORKAREA& a, Step s) {
  if (s.column.sqlType == sql::sqltype::Unknown) s.column.sqlType = sqlTypeOfLetter(s.column);
  auto& shape = a.shape;
  const Value blank = sql::SR_BLANKVAR(s.column.type, s.column.length, s.column.decimals);
  if (s.existing >= 0) {
    const auto at = static_cast<std::size_t>(s.existing);
    shape.aFields[at] = s.column;
    shape.aNames[at] = s.column.name;
    if (at < shape.aEmptyBuffer.size()) shape.aEmptyBuffer[at] = blank;
  } else {
    sql::ColumnDescription c = s.column;
    c.position = static_cast<int>(shape.aFields.size()) + 1;
    shape.aFields.push_back(c);
    shape.aNames.push_back(c.name);
    shape.aEmptyBuffer.push_back(blank);
  }
  a.nFields = static_cast<int>(shape.aFields.size());
  a.aInfo.INFO_FIELD_COUNT = a.nFields;
  a.aLocalBuffer.resize(shape.aFields.size());
  a.aSelectList.assign(shape.aFields.size(), 1);
  shape.aNamesLower.resize(shape.aFields.size());
  keepShapeInCache(a);
}

void registerMultiLang(SR_WORKAREA& a, std::vector<sql::ColumnDescription>& queue) {
  const int sys = a.systemId();
  const std::string tools = sql::SR_GETTOOLSOWNER().textOr("");
  for (const auto& c : queue) {
    const std::string len = std::to_string(c.length), dec = std::to_string(c.decimals);
    a.oSql->Exec("INSERT INTO " + tools + "SR_MGMNTLANG ( TABLE_ , COLUMN_, TYPE_, LEN_, DEC_ ) VALUES ( " +
                     lit(platform::upper(a.cFileName), sys) + "," + lit(c.name, sys) + ", " + lit(c.type, sys) + "," +
                     lit(len, sys) + "," + lit(dec, sys) + " )",
                 true);
    a.oSql->Commit();
    changeStructLog(a.cFileName,
                    {Value("Adding MLANG column:"), Value("'" + c.name + "', '" + c.type + "','" + len + "'")});
    sql::SR_RELOADMLHASH(*a.oSql);
  }
  queue.clear();
}

}  // namespace

namespace {

// Whether BACKUP_ still holds the data of a change that did not finish.
bool backupHoldsData(SR_WORKAREA& a) {
  Value rows = Value::array();
  const int code = a.oSql->Exec("SELECT COUNT(*) FROM " + a.cQualifiedTableName + " WHERE " +
                                    sql::SR_DBQUALIFY(kBackup, a.systemId()) + " IS NOT NULL",
                                false, true, &rows);
  a.oSql->Commit();
  if (code != sql::rc::Ok || !rows.isArray() || rows.len() == 0) return false;
  return rows.at(1).at(1).numberOr(0) > 0;
}

}  // namespace

// Dropping BACKUP_ anywhere but right after its copy-back would lose the only
// copy of a column whose change failed half-way.
void refuseToDropFullBackup(SR_WORKAREA& a) {
  if (!backupHoldsData(a)) return;
  const std::string text = "BACKUP_ holds the data of an unfinished column change in " + a.cFileName;
  changeStructLog(a.cFileName, {Value("ERROR: " + text)});
  a.RuntimeErr("SR_ChengeStructure", text, 0, 99, 9);
}

namespace {

bool alterRows(SR_WORKAREA& a, const Value& rows, bool lMsg, bool keep, bool direct, const Value& remove) {
  a.sqlGoCold();
  a.oSql->Commit();
  a.oSql->nTransacCount = 0;
  // The INSERT text names the old columns.
  a.cIns.clear();
  const int sys = a.systemId();
  const bool mysql = sql::isMySqlFamily(sys);
  const bool multiLangOn = sql::SR_GETMULTILANG();
  const std::string tools = sql::SR_GETTOOLSOWNER().textOr("");
  bool result = true;
  std::vector<sql::ColumnDescription> queue;
  if (!rows.isArray()) return false;
  for (std::size_t i = 1; i <= rows.len(); ++i) {
    Value& row = (*rows.asArray())[i - 1];
    if (!row.isArray()) continue;
    Step s;
    s.column = completeColumnRow(row);
    const std::string& name = s.column.name;
    s.existing = columnIndexOf(a, name);
    if (s.existing >= 0) {
      const auto& old = a.shape.aFields[static_cast<std::size_t>(s.existing)];
      // With the switch off a multi-language column is a plain memo.
      s.existingMultiLang = old.multiLang && multiLangOn;
      s.oldType = old.type;
    }
    if (s.existing >= 0 && keep && !s.existingMultiLang) {
      Value copy = columnRow(a.shape.aFields[static_cast<std::size_t>(s.existing)]);
      copy.at(1) = Value(kBackup);
      copy.at(5) = Value(true);
      alterRows(a, Value::array({copy}), lMsg, false, false, Value());
      a.oSql->Exec("UPDATE " + a.cQualifiedTableName + " SET " + sql::SR_DBQUALIFY(kBackup, sys) + " = " +
                       sql::SR_DBQUALIFY(name, sys),
                   lMsg);
      a.oSql->Commit();
      s.backedUp = true;
    }
    const bool newTextOrMemo = s.column.type == "M" || s.column.type == "C";
    bool changed = false;
    if (s.existingMultiLang && newTextOrMemo) {
      queue.push_back(s.column);
      a.oSql->Exec("DELETE FROM " + tools + "SR_MGMNTLANG WHERE TABLE_ = " + lit(platform::upper(a.cFileName), sys) +
                       " AND COLUMN_ = " + lit(name, sys),
                   true);
      a.oSql->Commit();
      changeStructLog(a.cFileName, {Value("Removing MLANG column:"), Value(name)});
    } else {
      if (s.column.multiLang && multiLangOn && newTextOrMemo) {
        queue.push_back(s.column);
        s.column.type = "M";
      }
      std::string statement;
      std::string typeText;
      std::string second;
      if (!direct) {
        if (name == kBackup) refuseToDropFullBackup(a);
        a.DropColumn(name, false);
        statement = "ALTER TABLE " + a.cQualifiedTableName + " ADD " + (mysql ? "" : "COLUMN ") +
                    sql::SR_DBQUALIFY(name, sys) + " ";
        typeText = alterTypeText(a, s.column);
      } else {
        statement =
            mysql ? "ALTER TABLE " + a.cQualifiedTableName + " MODIFY COLUMN " + sql::SR_DBQUALIFY(name, sys) + " "
                  : "ALTER TABLE " + a.cQualifiedTableName + " ALTER " + sql::SR_DBQUALIFY(name, sys) + " TYPE " + " ";
        const auto& c = s.column;
        if (c.type == "C" && !mysql) {
          typeText = (c.length > 10 ? "VARCHAR (" : "CHAR (") + std::to_string(c.length) + ") ";
        } else if (c.type == "N" && !mysql && !upperTrimEq(name, a.cRecnoName)) {
          typeText = "NUMERIC (" + std::to_string(c.length) + "," + std::to_string(c.decimals) + ")";
          if (s.oldType == "C") typeText += " using " + textAsNumber(sql::SR_DBQUALIFY(name, sys), !c.nullable) + " ";
          second = "ALTER TABLE " + a.cQualifiedTableName + " ALTER " + sql::SR_DBQUALIFY(name, sys) + " SET DEFAULT 0";
        } else if (c.type == "C" || c.type == "M" || c.type == "N") {
          typeText = alterTypeText(a, c);
        }
      }
      if (typeText.empty()) sql::SR_MSGLOGFILE({Value(sql::SR_MSG(9) + name + " (" + s.column.type + ")")});
      changed = a.oSql->Exec(statement + typeText, lMsg) == sql::rc::Ok;
      if (!second.empty()) {
        a.oSql->Exec(second, lMsg);
        a.oSql->Commit();
      }
      a.oSql->Commit();
      result = result && changed;
    }
    updateArea(a, s);
    registerMultiLang(a, queue);
    if (s.backedUp) {
      const std::string target = sql::SR_DBQUALIFY(name, sys);
      std::string value = "BACKUP_";
      if (!mysql && !direct && s.oldType != s.column.type)
        value = s.oldType == "C" && s.column.type == "N"
                    ? textAsNumber("BACKUP_::text", !s.column.nullable) + "::integer"
                    : std::string("BACKUP_");
      a.oSql->Exec("UPDATE " + a.cQualifiedTableName + " SET " + target + " = " + value, lMsg);
      a.oSql->Commit();
      a.DropColumn(kBackup, lMsg);
    }
    if (changed && !s.column.nullable) a.AddRuleNotNull(name);
    if (direct && changed && remove.isArray()) {
      auto& list = *remove.asArray();
      for (auto it = list.begin(); it != list.end(); ++it)
        if (it->isArray() && it->len() > 0 && upperTrimEq(it->at(1).textOr(""), name)) {
          list.erase(it);
          break;
        }
    }
  }
  return result;
}

}  // namespace

bool SR_WORKAREA::AlterColumns(const Value& aCreate, bool lDisplayErrorMessage, bool lBakcup) {
  return alterRows(*this, aCreate, lDisplayErrorMessage, lBakcup, false, Value());
}

bool SR_WORKAREA::AlterColumnsDirect(const Value& aCreate, bool lDisplayErrorMessage, bool lBakcup,
                                     const Value& aRemove) {
  return alterRows(*this, aCreate, lDisplayErrorMessage, lBakcup, true, aRemove);
}

}  // namespace vorel::sqlarea
