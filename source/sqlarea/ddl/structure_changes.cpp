// Structure changes of an open table: the indexes that use a column and
// dropping a column; re-creating, adding and changing columns, where the
// data of a re-created column goes through BACKUP_ (copied there with the
// old definition, copied back into the new column, then dropped); and
// SR_CHANGESTRUCT, which compares the wanted structure with the table's
// columns, writes the plan to "changestruct.log", makes the changes and opens
// the table again. The area's column list, names and blank row follow each
// change; the engine's field list follows only the reopening.

#include "source/sqlarea/ddl/structure_changes.hpp"

#include <algorithm>
#include <cctype>

#include "platform/error/call_levels.hpp"
#include "platform/settings/settings.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/table/work_areas.hpp"
#include "platform/value/text.hpp"
#include "source/sql/answer_shape.hpp"
#include "source/sql/field_types.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/logs.hpp"
#include "source/sql/messages.hpp"
#include "source/sql/mgmt/catalogue_ops.hpp"
#include "source/sql/mgmt/catalogue_probe.hpp"
#include "source/sql/mgmt/change_log_table.hpp"
#include "source/sql/mgmt/session_env.hpp"
#include "source/sql/registry.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sql/utilities.hpp"
#include "source/sqlarea/core/area_support.hpp"
#include "source/sqlarea/core/module_settings.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"
#include "source/sqlarea/ddl/create_statements.hpp"

namespace vorel::sqlarea {

namespace {

std::string upperTrim(const std::string& s) { return platform::upper(platform::alltrim(s)); }
std::string columnName(const std::string& s) { return platform::fieldNameCase(platform::alltrim(s)); }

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
  row.at(1) = Value(columnName(row.at(1).textOr("")));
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

void SR_WORKAREA::DropColRules(const std::string& cColumn, bool lDisplayErrorMessage, const Value& aDeletedIndexes) {
  const std::string column = columnName(cColumn);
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
    const std::string drop = dialect().dropIndexText(sql::SR_DBQUALIFY(physical, sys), cQualifiedTableName) +
                             comment(" /* Drop index before drop column */");
    // An index the server does not have counts as dropped and is not sent: a
    // refused DROP is replayed as an error on every other node of a cluster.
    // Its registry row goes all the same.
    int code = sql::rc::Ok;
    if (sql::indexExists(*oSql, cQualifiedTableName, sql::SR_DBQUALIFY(physical, sys)).value_or(true)) {
      code = oSql->Exec(drop, lDisplayErrorMessage);
      oSql->Commit();
    }
    if (sql::succeeded(code)) {
      code = oSql->Exec("DELETE FROM " + tools + "SR_MGMNTINDEXES WHERE TABLE_ = " + table +
                            " AND IDXNAME_ = " + lit(upperTrim(row.at(4).textOr("")), sys) + " AND TAG_ = " +
                            lit(upperTrim(row.at(6).textOr("")), sys) + comment(" /* Wipe index info */"),
                        false);
      oSql->Commit();
      if (sql::succeededOrNoRows(code) && deleted.isArray()) deleted.push(row);
    }
    if (!lDisplayErrorMessage && !sql::succeededOrNoRows(code))
      changeStructLog(cFileName, {Value("Warning: DROP INDEX:"), Value(physical), Value(oSql->cSQLError)});
    oSql->Commit();
  }
}

bool SR_WORKAREA::DropColumn(const std::string& cColumn, bool lDisplayErrorMessage, bool lRemoveFromWA) {
  const platform::CallLevel callLevel("SR_WORKAREA:DROPCOLUMN");
  const std::string name = columnName(cColumn);
  DropColRules(name, false);
  // A column the server does not have (a new one that AlterColumns adds) is
  // not dropped: the refused DROP would be replayed as an error on every
  // other node of a cluster and would leave a warning in the log for
  // nothing. The area forgets it as after a drop.
  const std::string quoted = sql::quotedColumn(name, systemId());
  int code = sql::rc::Ok;
  if (sql::columnExists(*oSql, cQualifiedTableName, quoted).value_or(true)) {
    code = oSql->Exec("ALTER TABLE " + cQualifiedTableName + " DROP COLUMN " + quoted, lDisplayErrorMessage);
    oSql->Commit();
  }
  if (!lDisplayErrorMessage && !sql::succeeded(code))
    changeStructLog(cFileName, {Value("Warning: DROP COLUMN:"), Value(name), Value(oSql->cSQLError)});
  const bool done = sql::succeededOrNoRows(code);
  if (lRemoveFromWA && done) {
    const int at = shape.columnIndexOf(name);
    if (at >= 0) {
      shape.removeColumn(static_cast<std::size_t>(at));
      nFields = static_cast<int>(shape.aFields().size());
    }
  }
  return done;
}

// --- re-creating, adding and changing columns ---

namespace {

constexpr const char* kBackup = "BACKUP_";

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
      row->shape = a.shape;
    }
}

namespace {

// The column type of a re-created or added column: creation's texts without
// NOT NULL, a memo the server's own type for it where it has one.
std::string alterTypeText(const SR_WORKAREA& a, const sql::ColumnDescription& c) {
  const int sys = a.systemId();
  const sql::Dialect& dialect = a.dialect();
  if (c.fieldType() == sql::FieldType::Memo && !dialect.alteredMemoType().empty())
    return std::string(dialect.alteredMemoType());
  const bool recno = upperTrimEq(c.name, a.cRecnoName);
  NewColumn col{c.name, c.type, c.length, c.decimals, false, recno ? NewColumn::Role::Recno : NewColumn::Role::Plain};
  const std::string sequence =
      recno ? lit(a.cOwner + sql::SR_DBQUALIFY(sql::sequenceName(a.cFileName), sys), sys) : std::string();
  std::string text = columnDefinition(col, sys, sequence);
  // A synthetic key holds bytes (DESCEND complements them) that must sort as
  // the DBF index of the same key does, byte by byte: the server's language
  // rules would put descended digits and accented letters elsewhere.
  if (c.fieldType() == sql::FieldType::Character && c.name.starts_with("INDKEY_"))
    text += dialect.byteOrderColumnCollation();
  return text;
}

// Type texts end in a blank or not, as they have always been written.
void appendWord(std::string& text, std::string_view word) {
  if (!text.empty() && text.back() != ' ') text += ' ';
  text += word;
}

// The SQL type code a describe of the new column would give: rows are read
// by it, and a column without one reads as NIL until the table is reopened.
int sqlTypeOfLetter(const sql::ColumnDescription& c) { return sql::describedSqlType(c.fieldType(), c.length); }

// The work area after one column change (the table-info cache too).
void updateArea(SR_WORKAREA& a, Step s) {
  if (s.column.sqlType == sql::sqltype::Unknown) s.column.sqlType = sqlTypeOfLetter(s.column);
  auto& shape = a.shape;
  const Value blank = sql::SR_BLANKVAR(s.column.type, s.column.length, s.column.decimals);
  if (s.existing >= 0) {
    shape.replaceColumn(static_cast<std::size_t>(s.existing), s.column, blank);
  } else {
    sql::ColumnDescription c = s.column;
    c.position = static_cast<int>(shape.aFields().size()) + 1;
    shape.addColumn(c, c.name, blank);
  }
  a.nFields = static_cast<int>(shape.aFields().size());
  a.aInfo.INFO_FIELD_COUNT = a.nFields;
  a.aLocalBuffer.resize(shape.aFields().size());
  a.aSelectList.assign(shape.aFields().size(), 1);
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
  if (code != sql::rc::Ok || sql::answer::rowCount(rows) == 0) return false;
  return sql::answer::firstValue(rows).orRefuse("SR_ChengeStructure").numberOr(0) > 0;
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
  const sql::Dialect& dialect = a.dialect();
  const bool restates = dialect.restatesChangedColumn();
  const bool multiLangOn = sql::SR_GETMULTILANG();
  const std::string tools = sql::SR_GETTOOLSOWNER().textOr("");
  bool result = true;
  std::vector<sql::ColumnDescription> queue;
  if (!rows.isArray()) return false;
  for (std::size_t i = 1; i <= rows.len(); ++i) {
    Value& row = (*rows.asArray())[i - 1];
    if (!row.isArray()) continue;
    const bool nullabilityAsked = row.len() >= 5 && row.at(5).isLogical();
    Step s;
    s.column = completeColumnRow(row);
    const std::string& name = s.column.name;
    s.existing = a.shape.columnIndexOf(name);
    bool wasNotNull = false;
    if (s.existing >= 0) {
      const auto& old = a.shape.aFields()[static_cast<std::size_t>(s.existing)];
      // With the switch off a multi-language column is a plain memo.
      s.existingMultiLang = old.multiLang && multiLangOn;
      s.oldType = old.type;
      wasNotNull = !old.nullable;
    }
    // A row that does not ask keeps the column's rule; a new column takes
    // the rule of a created one, so that a number added later holds its zero
    // as 0 like the table's other numbers (the change log's numbers are all
    // nullable, as created).
    if (!nullabilityAsked) {
      s.column.nullable =
          s.existing >= 0 ? !wasNotNull : nullableUnlessAsked(s.column.type) || sql::isChangeLogTable(a.cFileName);
      row.at(5) = Value(s.column.nullable);
    }
    const bool recno = upperTrimEq(name, a.cRecnoName);
    if (s.existing >= 0 && keep && !s.existingMultiLang) {
      Value copy = columnRow(a.shape.aFields()[static_cast<std::size_t>(s.existing)]);
      copy.at(1) = Value(kBackup);
      copy.at(5) = Value(true);
      alterRows(a, Value::array({copy}), lMsg, false, false, Value());
      a.oSql->Exec("UPDATE " + a.cQualifiedTableName + " SET " + sql::SR_DBQUALIFY(kBackup, sys) + " = " +
                       sql::quotedColumn(name, sys),
                   lMsg);
      a.oSql->Commit();
      s.backedUp = true;
    }
    const bool newTextOrMemo = sql::textField(s.column.fieldType());
    bool changed = false;
    // The statement itself gave the column its NOT NULL (the record-number
    // column's definition always does).
    bool ruleInPlace = recno;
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
        statement = "ALTER TABLE " + a.cQualifiedTableName + dialect.addColumnClause(sql::quotedColumn(name, sys));
        typeText = alterTypeText(a, s.column);
        // A NOT NULL number without data to copy back is added with its rule
        // and every row at 0 in one statement: no other session can write a
        // NULL between the ADD and a later SET NOT NULL, which would refuse
        // it, and the server fills the rows without an UPDATE of each.
        if (s.column.fieldType() == sql::FieldType::Numeric && !s.column.nullable && !recno && !s.backedUp) {
          appendWord(typeText, dialect.addedNotNullNumberRule());
          ruleInPlace = true;
        }
      } else {
        statement = "ALTER TABLE " + a.cQualifiedTableName + dialect.changeColumnClause(sql::quotedColumn(name, sys));
        const auto& c = s.column;
        const sql::FieldType type = c.fieldType();
        if (type == sql::FieldType::Character && !restates) {
          typeText = (c.length > 10 ? "VARCHAR (" : "CHAR (") + std::to_string(c.length) + ") ";
        } else if (type == sql::FieldType::Numeric && !restates && !upperTrimEq(name, a.cRecnoName)) {
          typeText = "NUMERIC (" + std::to_string(c.length) + "," + std::to_string(c.decimals) + ")";
          if (sql::fieldType(s.oldType) == sql::FieldType::Character)
            typeText += " using " + textAsNumber(sql::quotedColumn(name, sys), !c.nullable) + " ";
          second = "ALTER TABLE " + a.cQualifiedTableName + " ALTER " + sql::quotedColumn(name, sys) + " SET DEFAULT 0";
        } else if (type == sql::FieldType::Character || type == sql::FieldType::Memo ||
                   type == sql::FieldType::Numeric) {
          typeText = alterTypeText(a, c);
        }
        // A restated column (MySQL's) states its NOT NULL too, which the
        // column keeps; a new type in place (PostgreSQL's) leaves the rule.
        if (wasNotNull && !c.nullable && !recno && !typeText.empty()) {
          if (restates) appendWord(typeText, "NOT NULL");
          ruleInPlace = true;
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
      const std::string target = sql::quotedColumn(name, sys);
      std::string value = "BACKUP_";
      if (dialect.castsTextToNumber() && !direct && s.oldType != s.column.type)
        value =
            sql::fieldType(s.oldType) == sql::FieldType::Character && s.column.fieldType() == sql::FieldType::Numeric
                ? textAsNumber("BACKUP_::text", !s.column.nullable) + "::integer"
                : std::string("BACKUP_");
      a.oSql->Exec("UPDATE " + a.cQualifiedTableName + " SET " + target + " = " + value, lMsg);
      a.oSql->Commit();
      a.DropColumn(kBackup, lMsg);
    }
    if (changed && !s.column.nullable && !ruleInPlace) a.AddRuleNotNull(name);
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
  const platform::CallLevel callLevel("SR_WORKAREA:ALTERCOLUMNS");
  return alterRows(*this, aCreate, lDisplayErrorMessage, lBakcup, false, Value());
}

bool SR_WORKAREA::AlterColumnsDirect(const Value& aCreate, bool lDisplayErrorMessage, bool lBakcup,
                                     const Value& aRemove) {
  const platform::CallLevel callLevel("SR_WORKAREA:ALTERCOLUMNSDIRECT");
  return alterRows(*this, aCreate, lDisplayErrorMessage, lBakcup, true, aRemove);
}

// --- SR_CHANGESTRUCT ---

namespace {

using platform::Value;

Value fieldsAsRows(const sql::Fields& fields) {
  Value out = Value::array();
  for (const auto& f : fields) out.push(columnRow(f));
  return out;
}

struct Plan {
  Value inPlace = Value::array();
  Value recreate = Value::array();
  std::vector<std::string> drops;
};

}  // namespace

bool SR_CHANGESTRUCT(const std::string& fileName, const Value& structure) {
  const platform::CallLevel callLevel("SR_CHANGESTRUCT");
  if (platform::currentAreaNumber() <= 0 || !platform::currentArea())
    sql::SR_RUNTIMEERR("SQLAREA", "SR_ChengeStructure: Workarea not in use.");
  if (!structure.isArray() || structure.len() == 0 || !structure.at(1).isArray())
    sql::SR_RUNTIMEERR("SQLAREA", "SR_ChengeStructure: Invalid arguments [2].");
  platform::WorkArea* area = platform::currentArea();
  SR_WORKAREA* object = currentSqlArea();
  if (!object) sql::SR_RUNTIMEERR("SQLAREA", "SR_ChengeStructure: Not a SQLAREA workarea.");
  SR_WORKAREA& a = *object;
  const std::string wantedFile = platform::upper(platform::alltrim(fileName));
  if (!wantedFile.empty() && wantedFile != a.cOriginalFN)
    sql::SR_RUNTIMEERR("SQLAREA", "SR_ChengeStructure: Invalid arguments [1]: " + fileName);

  const std::string alias = area->alias();
  const int areaNumber = platform::currentAreaNumber();
  const std::string table = a.cFileName;
  const int order = a.aInfo.INFO_ORDER;
  const platform::RecordNo recno = platform::RecNo();
  if (order != 0) platform::OrdSetFocus(Value(0));

  changeStructLog(table,
                  {Value("Original Structure:"), Value("\r\n" + sql::SR_SHOWVECTOR(fieldsAsRows(a.shape.aFields())))});
  changeStructLog(table, {Value("New Structure:"), Value("\r\n" + sql::SR_SHOWVECTOR(structure))});

  const bool textAndNumber = a.dialect().convertsTextAndNumberColumns();
  const bool pg84 = textAndNumber && a.oSql->lPostgresql8 && !a.oSql->lPostgresql83;
  Plan plan;
  std::vector<std::string> wantedNames;
  for (std::size_t i = 1; i <= structure.len(); ++i) {
    Value& row = (*structure.asArray())[i - 1];
    if (!row.isArray() || row.len() < 4) continue;
    const std::string name = columnName(row.at(1).textOr(""));
    row.at(1) = Value(name);
    wantedNames.push_back(name);
    const std::string type = platform::upper(platform::alltrim(row.at(2).textOr("")));
    const sql::FieldType newType = sql::fieldType(type);
    const int length = static_cast<int>(row.at(3).numberOr(0));
    const int decimals = static_cast<int>(row.at(4).numberOr(0));
    const int at = a.shape.columnIndexOf(name);
    if (at < 0) {
      changeStructLog(table, {Value("Will add column:"), Value(name)});
      plan.recreate.push(row);
      continue;
    }
    const sql::ColumnDescription& old = a.shape.aFields()[static_cast<std::size_t>(at)];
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
    if (newType == sql::FieldType::Memo && old.fieldType() == sql::FieldType::Character) {
      changeStructLog(
          table, {Value("Will Change data type of field:"), nName, Value("from"), nOldType, Value("to"), nNewType});
      plan.recreate.push(row);
    } else if (newType == sql::FieldType::Character && old.fieldType() == sql::FieldType::Memo) {
      changeStructLog(table, {Value("Warning: Possible data loss changing data type:"), nName, Value("from"), nOldType,
                              Value("to"), nNewType});
      plan.recreate.push(row);
    } else if (textAndNumber &&
               ((newType == sql::FieldType::Character && old.fieldType() == sql::FieldType::Numeric) ||
                (newType == sql::FieldType::Numeric && old.fieldType() == sql::FieldType::Character))) {
      changeStructLog(table, {Value("Warning: Possible data loss changing field types:"), nName, Value("from"),
                              nOldType, Value("to"), nNewType});
      (pg84 ? plan.inPlace : plan.recreate).push(row);
    } else if (type != old.type) {
      changeStructLog(table, {Value("ERROR: Cannot convert data type of field:"), nName, Value(" from"), nOldType,
                              Value("to"), nNewType});
    } else if (sql::fieldTypeRow(newType).resizable) {
      const bool smaller = length < old.length;
      changeStructLog(table,
                      {Value(smaller ? "Warning: Possible data loss changing field size:" : "Will Change field size:"),
                       nName, Value("from"), Value(old.length), Value("to"), Value(length)});
      (smaller ? plan.recreate : plan.inPlace).push(row);
    } else {
      changeStructLog(table, {Value("Column cannot be changed:"), nName});
    }
  }
  for (const auto& f : a.shape.aFields()) {
    if (f.name == a.cRecnoName || f.name == a.cDeletedName) continue;
    if (std::find(wantedNames.begin(), wantedNames.end(), f.name) != wantedNames.end()) continue;
    changeStructLog(table, {Value("Will drop:"), Value(f.name)});
    plan.drops.push_back(f.name);
  }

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
  sql::SR_CLEANTABINFOCACHE();
  platform::dbSelectArea(areaNumber);
  platform::dbUseArea(false, "SQLAREA", table, alias, !platform::setting(platform::Set::Exclusive).logicalOr(false));
  if (order > 0 && platform::OrdCount() >= order) platform::OrdSetFocus(Value(order));
  platform::dbGoto(recno);
  return true;
}

}  // namespace vorel::sqlarea
