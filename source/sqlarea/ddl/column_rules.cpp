// NOT NULL rules of a column and the primary and foreign keys of a table,
// with the constraints' rows in the driver's catalogue tables. Every name
// reaches the SQL quoted and every catalogue value as a literal: the names
// come from DBF headers and callers, and may be reserved words.

#include "source/sqlarea/ddl/column_rules.hpp"

#include <cstdio>

#include "platform/compiler/false_positives.hpp"
#include "platform/error/call_levels.hpp"
#include "platform/table/work_areas.hpp"
#include "platform/value/date.hpp"
#include "platform/value/text.hpp"
#include "source/sql/answer_shape.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/messages.hpp"
#include "source/sql/mgmt/catalogue_probe.hpp"
#include "source/sql/registry.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sqlarea/core/area_support.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"
#include "source/sqlarea/ddl/create_statements.hpp"
#include "source/sqlarea/ddl/structure_changes.hpp"

namespace vorel::sqlarea {

namespace {

std::string upperTrim(const std::string& s) { return platform::upper(platform::alltrim(s)); }

// A column's type as table creation writes it, without its NOT NULL.
std::string createdType(const sql::ColumnDescription& col, int sys) {
  NewColumn c{col.name, col.type, col.length, col.decimals, false, NewColumn::Role::Plain};
  // Trimmed because a nullable character definition ends in a blank.
  return platform::trim(columnDefinition(c, sys));
}

std::string lit(const std::string& text, int sys) { return sql::SR_SUBQUOTED("C", platform::Value(text), sys); }

// Anything but an array gives an empty list, and an element without text becomes an empty name, so
// positions are kept.
std::vector<std::string> names(const platform::Value& list) {
  std::vector<std::string> out;
  if (list.isArray())
    for (const platform::Value& v : *list.asArray()) out.push_back(v.textOr(""));
  return out;
}

// Joins with a bare comma and no blank. CreateConstraint uses the result both in its statement and
// to compare two column lists, so equal lists must give equal text.
std::string quotedList(const std::vector<std::string>& columns, int sys) {
  std::string out;
  VOREL_GCC12_STRING_COPY_RESTRICT_OFF
  for (const std::string& c : columns) out += (out.empty() ? "" : ",") + sql::quotedColumn(c, sys);
  VOREL_GCC12_WARNING_ON
  return out;
}

// 1 gives "01", 12 gives "12" and 100 gives "100". The padding makes the text sort like the number
// up to 99.
std::string twoDigits(std::size_t n) {
  char text[24];  // room for any size_t: a cut number would name another column
  std::snprintf(text, sizeof text, "%02zu", n);
  return text;
}

}  // namespace

// Fills the column's NULLs, has the server set the rule, then records it in the area's shape. An
// unknown column answers true with nothing done; a type without a filler below answers false and
// stays nullable.
bool SR_WORKAREA::AddRuleNotNull(const std::string& cColumn) {
  const int at = shape.columnIndexOf(cColumn);
  if (at < 0) return true;
  const sql::ColumnDescription& col = shape.aFields()[static_cast<std::size_t>(at)];
  const int sys = systemId();
  // The value written over existing NULLs, since the server refuses NOT NULL while a row still
  // holds one. It stays blank for types other than character, date and numeric.
  std::string blank;
  if (col.fieldType() == sql::FieldType::Character)
    blank = "' '";
  else if (col.fieldType() == sql::FieldType::Date)
    blank = sql::SR_CDBVALUE(Value(platform::makeDate(1755, 1, 1)), sys);
  else if (col.fieldType() == sql::FieldType::Numeric)
    blank = "0";
  oSql->Commit();
  if (blank.empty()) return false;
  const std::string name = sql::quotedColumn(cColumn, sys);
  // A column without NULLs updates no rows, which counts as success here.
  if (!sql::succeededOrNoRows(oSql->Exec(
          "UPDATE " + cQualifiedTableName + " SET " + name + " = " + blank + " WHERE " + name + " IS NULL", false)))
    return false;
  oSql->Commit();
  const std::string alter =
      "ALTER TABLE " + cQualifiedTableName + dialect().nullabilityClause(name, createdType(col, sys), true);
  // Committed at once: on PostgreSQL the open ALTER would hold the table
  // locked against the describe of the next open.
  const int code = oSql->Exec(alter, false);
  oSql->Commit();
  if (!sql::succeededOrNoRows(code)) return false;
  // Reached after the server has accepted the rule, so the shape does not claim a rule the table
  // lacks.
  shape.setNullable(static_cast<std::size_t>(at), false);
  return true;
}

// The counterpart of AddRuleNotNull. It needs no UPDATE first, since rows that met the stricter
// rule also meet the looser one.
bool SR_WORKAREA::DropRuleNotNull(const std::string& cColumn) {
  const int at = shape.columnIndexOf(cColumn);
  if (at < 0) return true;
  const sql::ColumnDescription& col = shape.aFields()[static_cast<std::size_t>(at)];
  const int sys = systemId();
  const std::string name = sql::quotedColumn(cColumn, sys);
  oSql->Commit();
  const std::string alter =
      "ALTER TABLE " + cQualifiedTableName + dialect().nullabilityClause(name, createdType(col, sys), false);
  const int code = oSql->Exec(alter, false);
  // Committed before the result is looked at, so a refused ALTER does not leave a transaction open
  // either.
  oSql->Commit();
  if (!sql::succeededOrNoRows(code)) return false;
  shape.setNullable(static_cast<std::size_t>(at), true);
  return true;
}

// Adds a primary or foreign key on the server and then registers it in three catalogue tables: one
// row for the constraint and one per column on the source and on the target side. Whether it is a
// primary key is worked out from the arguments, not passed in. DropConstraint depends on these
// rows to find the constraint and its type.
void SR_WORKAREA::CreateConstraint(const std::string& cSourceTable, const Value& aSourceColumns,
                                   const std::string& cTargetTable, const Value& aTargetColumns,
                                   const std::string& cConstraintName) {
  const platform::CallLevel callLevel("SR_WORKAREA:CREATECONSTRAINT");
  const std::string source = upperTrim(cSourceTable);
  const std::string target = upperTrim(cTargetTable);
  const std::string name = upperTrim(cConstraintName);
  const std::vector<std::string> sourceColumns = names(aSourceColumns);
  // The target columns may come as a plain list or wrapped in another array: {"A","B"} and
  // {{"A","B"}} both give A and B.
  const std::vector<std::string> targetColumns =
      aTargetColumns.isArray() && aTargetColumns.len() > 0 && aTargetColumns.at(1).isArray()
          ? names(aTargetColumns.at(1))
          : names(aTargetColumns);
  // One catalogue row pairs a source with a target column: lists that do not
  // pair up have no meaning, and nothing may be half registered.
  if (sourceColumns.size() != targetColumns.size()) RuntimeErr("29", sql::SR_MSG(29) + " : " + name, 0, 99, 29);

  const int sys = systemId();
  const std::string tools = sql::SR_GETTOOLSOWNER().textOr("");
  Value found = Value::array();
  // The registry is asked, not the server. A constraint already registered under this source table
  // and name ends the call quietly, even if its columns or target differ.
  oSql->Exec("SELECT A.CONSTRNAME_ FROM " + tools + "SR_MGMNTCONSTRAINTS A WHERE A.SOURCETABLE_ = " + lit(source, sys) +
                 " AND A.CONSTRNAME_ = " + lit(name, sys),
             false, true, &found);
  if (sql::answer::rowCount(found) > 0) return;

  const std::string sourceList = quotedList(sourceColumns, sys);
  const std::string targetList = quotedList(targetColumns, sys);
  // Table names are compared as the catalogue keeps them, in upper case.
  const bool primary = upperTrim(cFileName) == target && platform::upper(sourceList) == platform::upper(targetList);
  // A key that points at the area's own table with the same columns on both sides is its primary
  // key: ID to ID there gives PRIMARY KEY (ID), while CUST to ID of another table gives a FOREIGN
  // KEY with REFERENCES. A primary key admits no NULL, so its nullable columns get their NOT NULL
  // rule first.
  if (primary) {
    for (const std::string& column : targetColumns) {
      const int at = shape.columnIndexOf(column);
      // Columns that already have the rule are passed over, which spares them an UPDATE and an
      // ALTER; so are names the area does not know.
      if (at < 0 || !shape.aFields()[static_cast<std::size_t>(at)].nullable) continue;
      if (!AddRuleNotNull(column))
        RuntimeErr("30", sql::SR_MSG(30) + " Table: " + cFileName + " Column: " + column, 0, 99, 30);
    }
  }
  std::string statement = "ALTER TABLE " + cOwner + sql::SR_DBQUALIFY(source, sys) + " ADD CONSTRAINT " +
                          sql::SR_DBQUALIFY(name, sys) +
                          (primary ? " PRIMARY KEY (" + targetList + ")"
                                   : " FOREIGN KEY (" + sourceList + ") REFERENCES " + cOwner +
                                         sql::SR_DBQUALIFY(target, sys) + " (" + targetList + ")") +
                          comment(" /* Create constraint */");
  oSql->Commit();
  const int code = oSql->Exec(statement, true);
  // Without the constraint on the server nothing is registered, so a later call with the same name
  // can try again.
  if (!sql::succeeded(code)) return;
  oSql->Commit();
  // PK or FK is stored because DropConstraint reads the type back to choose its clause and to
  // decide on the cascade.
  oSql->Exec("INSERT INTO " + tools + "SR_MGMNTCONSTRAINTS " +
                 "   (SOURCETABLE_ , TARGETTABLE_, CONSTRNAME_, CONSTRTYPE_) " + "VALUES " + "   (" + lit(source, sys) +
                 "," + lit(target, sys) + ", " + lit(name, sys) + "," + lit(primary ? "PK" : "FK", sys) + ")",
             true);
  // Source and target rows are paired by their ORDER_ text. For A,B to X,Y the rows are "01" A
  // with "01" X and "02" B with "02" Y. Indexing both lists with one counter relies on the size
  // check above.
  for (std::size_t i = 0; i < sourceColumns.size(); ++i) {
    const std::string head = " (" + lit(source, sys) + "," + lit(name, sys) + "," + lit(twoDigits(i + 1), sys) + ",";
    oSql->Exec("INSERT INTO " + tools + "SR_MGMNTCONSTRSRCCOLS " +
                   "   (SOURCETABLE_, CONSTRNAME_, ORDER_, SOURCECOLUMN_) " + "VALUES " + head +
                   lit(sourceColumns[i], sys) + ")",
               true);
    oSql->Exec("INSERT INTO " + tools + "SR_MGMNTCONSTRTGTCOLS " +
                   "   (SOURCETABLE_, CONSTRNAME_, ORDER_, TARGETCOLUMN_) " + "VALUES " + head +
                   lit(targetColumns[i], sys) + ")",
               true);
  }
  // One commit after the last insert, so the constraint's row and its column rows are committed
  // together.
  oSql->Commit();
}

// Drops a registered constraint from the server and then its catalogue rows. With lFKs a primary
// key first takes along the foreign keys that refer to the table. The type argument is unnamed
// because it is not used.
bool SR_WORKAREA::DropConstraint(const std::string& cTable, const std::string& cConstraintName, bool lFKs,
                                 const std::string&) {
  const platform::CallLevel callLevel("SR_WORKAREA:DROPCONSTRAINT");
  const std::string source = upperTrim(cTable);
  const std::string name = upperTrim(cConstraintName);
  const int sys = systemId();
  const std::string tools = sql::SR_GETTOOLSOWNER().textOr("");
  Value rows = Value::array();
  oSql->Exec("SELECT SOURCETABLE_, TARGETTABLE_, CONSTRNAME_, CONSTRTYPE_ FROM " + tools +
                 "SR_MGMNTCONSTRAINTS WHERE SOURCETABLE_ = " + lit(source, sys) +
                 " AND CONSTRNAME_ = " + lit(name, sys),
             true, true, &rows);
  // A constraint that is not registered counts as already gone, so the answer is true and nothing
  // is sent.
  if (sql::answer::rowCount(rows) != 1) return true;
  // The registered type decides: a caller that passes none would otherwise
  // send a primary key to MySQL as a foreign key, which it refuses.
  const std::string type =
      upperTrim(sql::answer::onlyRow(rows, 4).orRefuse("SR_WORKAREA:DROPCONSTRAINT").at(4).textOr(""));

  // Servers refuse to drop a primary key that foreign keys still refer to, so those go first and
  // the key itself last. The inner calls pass false for lFKs, which keeps them out of this branch
  // and ends the recursion.
  if (lFKs && type == "PK") {
    Value refs = Value::array();
    // The list is read in full before the first drop, because the inner calls delete rows from
    // this same table.
    oSql->Exec("SELECT SOURCETABLE_, CONSTRNAME_, CONSTRTYPE_ FROM " + tools +
                   "SR_MGMNTCONSTRAINTS WHERE TARGETTABLE_ = " + lit(source, sys) +
                   " AND CONSTRTYPE_ = 'FK' ORDER BY SOURCETABLE_, CONSTRNAME_",
               true, true, &refs);
    for (const Value& r : *refs.asArray())
      DropConstraint(platform::alltrim(r.at(1).textOr("")), platform::alltrim(r.at(2).textOr("")), false,
                     platform::alltrim(r.at(3).textOr("")));
    DropConstraint(source, name, false, "PK");
    return true;
  }

  const std::string table = "ALTER TABLE " + cOwner + sql::SR_DBQUALIFY(source, sys);
  const std::string statement = table +
                                dialect().catalogueConstraintDropClause(sql::SR_DBQUALIFY(name, sys), type == "PK") +
                                comment(" /* Create Constraint */");
  // A constraint the server no longer has is not dropped, only forgotten: a
  // refused DROP is replayed as an error on every other node of a cluster.
  bool done = true;
  // A probe that gives no answer counts as "exists", so the DROP is tried and the server decides.
  if (sql::constraintExists(*oSql, cOwner + sql::SR_DBQUALIFY(source, sys), sql::SR_DBQUALIFY(name, sys), type == "PK")
          .value_or(true)) {
    const int code = oSql->Exec(statement, true);
    done = sql::succeeded(code);
    oSql->Commit();
  }
  // After a refused DROP the registration stays, so the constraint can still be found and dropped
  // by a later call.
  if (done) {
    // One condition serves the three tables, as each carries SOURCETABLE_ and CONSTRNAME_.
    const std::string where = "WHERE SOURCETABLE_ = " + lit(source, sys) + " AND CONSTRNAME_ = " + lit(name, sys) +
                              comment(" /* Wipe constraint info 01 */");
    oSql->Exec("DELETE FROM " + tools + "SR_MGMNTCONSTRAINTS   " + where, true);
    oSql->Commit();
    oSql->Exec("DELETE FROM " + tools + "SR_MGMNTCONSTRSRCCOLS " + where, true);
    oSql->Commit();
    oSql->Exec("DELETE FROM " + tools + "SR_MGMNTCONSTRTGTCOLS " + where, true);
    oSql->Commit();
  }
  return done;
}

bool SR_ADDRULENOTNULL(const std::string& column) {
  SR_WORKAREA* a = currentSqlArea();
  if (!a) return false;
  const bool result = a->AddRuleNotNull(column);
  // Cleared whatever the result, since a cached column list could still carry the old nullability
  // at the next open.
  sql::SR_CLEANTABINFOCACHE();
  return result;
}

bool SR_DROPRULENOTNULL(const std::string& column) {
  SR_WORKAREA* a = currentSqlArea();
  if (!a) return false;
  const bool result = a->DropRuleNotNull(column);
  sql::SR_CLEANTABINFOCACHE();
  return result;
}

// The current table is the source. Naming it as the target too, with the same columns, asks for
// its primary key.
void SR_CREATECONSTRAINT(const Value& sourceColumns, const std::string& targetTable, const Value& targetColumns,
                         const std::string& constraintName) {
  if (SR_WORKAREA* a = currentSqlArea())
    a->CreateConstraint(a->cFileName, sourceColumns, targetTable, targetColumns, constraintName);
}

// NIL means there was no SQL area to act on; true also covers a constraint that was not
// registered.
Value SR_DROPCONSTRAINT(const std::string& constraintName, bool cascade) {
  SR_WORKAREA* a = currentSqlArea();
  if (!a) return Value();
  return Value(a->DropConstraint(a->cFileName, constraintName, cascade));
}

}  // namespace vorel::sqlarea
