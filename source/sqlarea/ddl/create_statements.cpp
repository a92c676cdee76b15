// Column definitions and the CREATE TABLE text of a new table.

#include "source/sqlarea/ddl/create_statements.hpp"

#include <cstdlib>

#include "source/sql/field_types.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/system_ids.hpp"
#include "source/sqlarea/core/module_settings.hpp"

namespace vorel::sqlarea {

namespace {

using sql::FieldType;
using sql::ServerFamily;

std::string digits(int n) { return std::to_string(n); }

// The column type of a field as the module settings choose it.
std::string typeText(const NewColumn& c, FieldType type, ServerFamily family) {
  return sql::columnType(type, family, c.length, c.decimals,
                         {mysqlNumericDataType(), mysqlMemoDataType(), minVarcharSize()});
}

std::string characterDefinition(const NewColumn& c, ServerFamily family) {
  std::string text = typeText(c, FieldType::Character, family) + " " + (c.notNull ? " NOT NULL" : "");
  if (family == ServerFamily::PostgreSql && c.role == NewColumn::Role::Deleted) text += " default ' '";
  return text;
}

std::string numericDefinition(const NewColumn& c, ServerFamily family, const std::string& sequenceLiteral) {
  const bool mysql = family == ServerFamily::MariaDb;
  if (c.role == NewColumn::Role::Recno)
    return mysql ? "BIGINT (" + digits(c.length) + ") NOT NULL UNIQUE AUTO_INCREMENT "
                 : "NUMERIC (" + digits(c.length) + "," + digits(c.decimals) + ") default (nextval(" + sequenceLiteral +
                       ")) NOT NULL UNIQUE";
  const std::string nn = c.notNull ? " NOT NULL " : "";
  return typeText(c, FieldType::Numeric, family) + (mysql ? " " : "  default 0 ") + nn;
}

}  // namespace

bool nullableUnlessAsked(const std::string& type) { return sql::fieldType(type) != FieldType::Numeric; }

std::string columnDefinition(const NewColumn& c, int systemId, const std::string& sequenceLiteral) {
  const FieldType type = sql::fieldType(c.type);
  if (!sql::tableColumn(type)) return {};
  const ServerFamily family = sql::serverFamily(systemId);
  switch (type) {
    case FieldType::Character:
      return characterDefinition(c, family);
    case FieldType::Numeric:
      return numericDefinition(c, family, sequenceLiteral);
    case FieldType::Timestamp:
      return typeText(c, type, family) + " ";
    default:
      return typeText(c, type, family);
  }
}

std::string storageClause(int systemId, const std::string& serverVersion) {
  if (systemId == sql::sysid::MariaDb) return " Engine=InnoDb ";
  if (systemId != sql::sysid::MySql) return {};
  return std::strtol(serverVersion.c_str(), nullptr, 10) < 50500 ? " Type=InnoDb " : " Engine=InnoDb ";
}

std::string byteOrderCollation(int systemId) {
  return sql::isMySqlFamily(systemId) ? "DEFAULT CHARACTER SET latin1 COLLATE latin1_bin " : std::string();
}

std::string createTableText(const std::string& qualifiedTable, const std::vector<NewColumn>& columns, int systemId,
                            const std::string& serverVersion, const std::string& sequenceLiteral) {
  std::string text = "CREATE TABLE " + qualifiedTable + " ( ";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const NewColumn& c = columns[i];
    text += "   " + sql::quotedColumn(c.name, systemId) + " " + columnDefinition(c, systemId, sequenceLiteral);
    text += i + 1 < columns.size() ? ", \r\n" : "\r\n";
  }
  return text + " )" + storageClause(systemId, serverVersion) + byteOrderCollation(systemId);
}

}  // namespace vorel::sqlarea
