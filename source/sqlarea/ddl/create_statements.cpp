// Column definitions and the CREATE TABLE text of a new table.

#include "source/sqlarea/ddl/create_statements.hpp"

#include "source/sql/dialect.hpp"
#include "source/sql/field_types.hpp"
#include "source/sql/literals.hpp"
#include "source/sqlarea/core/module_settings.hpp"

namespace vorel::sqlarea {

namespace {

using sql::FieldType;

// The column type of a field as the module settings choose it.
std::string typeText(const NewColumn& c, FieldType type, const sql::Dialect& dialect) {
  // Two of the settings concern MySQL types, yet they are passed for every system; columnType gets
  // the dialect's family along with them.
  return sql::columnType(type, dialect.family(), c.length, c.decimals,
                         {mysqlNumericDataType(), mysqlMemoDataType(), minVarcharSize()});
}

std::string characterDefinition(const NewColumn& c, const sql::Dialect& dialect) {
  // A nullable column's text ends in a blank here, and createdType in the NOT NULL rules trims it
  // off. The deleted flag's default is appended after the NOT NULL.
  std::string text = typeText(c, FieldType::Character, dialect) + " " + (c.notNull ? " NOT NULL" : "");
  if (c.role == NewColumn::Role::Deleted) text += dialect.deletedFlagDefault();
  return text;
}

std::string numericDefinition(const NewColumn& c, const sql::Dialect& dialect, const std::string& sequenceLiteral) {
  // The record-number column is defined wholly by the dialect: notNull is not looked at, and this
  // is the one place where sequenceLiteral is used.
  if (c.role == NewColumn::Role::Recno) return dialect.recnoColumnDefinition(c.length, c.decimals, sequenceLiteral);
  const std::string nn = c.notNull ? " NOT NULL " : "";
  // For numbers the default comes before NOT NULL, the reverse of the deleted flag above.
  return typeText(c, FieldType::Numeric, dialect) + std::string(dialect.numberColumnDefault()) + nn;
}

}  // namespace

bool nullableUnlessAsked(const std::string& type) { return sql::fieldType(type) != FieldType::Numeric; }

// Chooses the definition by field type. notNull has an effect for character and plain numeric
// columns; the remaining types return their bare type text whatever it says.
std::string columnDefinition(const NewColumn& c, int systemId, const std::string& sequenceLiteral) {
  const FieldType type = sql::fieldType(c.type);
  if (!sql::tableColumn(type)) return {};
  const sql::Dialect& dialect = sql::dialectOf(systemId);
  switch (type) {
    case FieldType::Character:
      return characterDefinition(c, dialect);
    case FieldType::Numeric:
      return numericDefinition(c, dialect, sequenceLiteral);
    case FieldType::Timestamp:
      return typeText(c, type, dialect) + " ";
    default:
      return typeText(c, type, dialect);
  }
}

std::string storageClause(int systemId, const std::string& serverVersion) {
  return sql::dialectOf(systemId).tableStorageClause(serverVersion);
}

std::string byteOrderCollation(int systemId) { return std::string(sql::dialectOf(systemId).tableCollationClause()); }

std::string createTableText(const std::string& qualifiedTable, const std::vector<NewColumn>& columns, int systemId,
                            const std::string& serverVersion, const std::string& sequenceLiteral) {
  std::string text = "CREATE TABLE " + qualifiedTable + " ( ";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const NewColumn& c = columns[i];
    text += "   " + sql::quotedColumn(c.name, systemId) + " " + columnDefinition(c, systemId, sequenceLiteral);
    // The comma follows every column but the last: with two columns, i = 0 gives 1 < 2 and a
    // comma, i = 1 gives 2 < 2 and just the line end.
    text += i + 1 < columns.size() ? ", \r\n" : "\r\n";
  }
  // The storage clause and the collation are table options, so they stand after the closing
  // bracket, in this order. Either may be empty, depending on the system.
  return text + " )" + storageClause(systemId, serverVersion) + byteOrderCollation(systemId);
}

}  // namespace vorel::sqlarea
