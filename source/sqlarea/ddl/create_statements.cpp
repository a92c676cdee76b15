// Column definitions and the CREATE TABLE text of a new table.

#include "source/sqlarea/ddl/create_statements.hpp"

#include <cstdlib>

#include "source/sql/literals.hpp"
#include "source/sql/system_ids.hpp"
#include "source/sqlarea/core/module_settings.hpp"

namespace vorel::sqlarea {

namespace {

std::string digits(int n) { return std::to_string(n); }

// The significant digits every double holds exactly.
constexpr int kDoubleDigits = 15;

std::string characterDefinition(const NewColumn& c, bool mysql, const std::string& nn) {
  // PostgreSQL keeps short texts fixed-width; the setting is the first
  // length that is not (less one, as it has always been counted).
  const bool varchar = mysql ? c.length > 255 : c.length > minVarcharSize() - 1;
  std::string text = (varchar ? "VARCHAR (" : "CHAR (") + digits(c.length) + ") " + nn;
  if (!mysql && c.role == NewColumn::Role::Deleted) text += " default ' '";
  return text;
}

std::string numericDefinition(const NewColumn& c, bool mysql, const std::string& sequenceLiteral) {
  const std::string size = digits(c.length) + "," + digits(c.decimals);
  if (c.role == NewColumn::Role::Recno)
    return mysql ? "BIGINT (" + digits(c.length) + ") NOT NULL UNIQUE AUTO_INCREMENT "
                 : "NUMERIC (" + size + ") default (nextval(" + sequenceLiteral + ")) NOT NULL UNIQUE";
  const std::string nn = c.notNull ? " NOT NULL " : "";
  if (!mysql) return "NUMERIC (" + size + ")  default 0 " + nn;
  // A field of more digits than a double keeps exactly gets an exact
  // decimal column holding every digit of the field (all but the point).
  const int held = c.length - (c.decimals > 0 ? 1 : 0);
  if (held > kDoubleDigits) return "DECIMAL (" + digits(held) + "," + digits(c.decimals) + ") " + nn;
  return mysqlNumericDataType() + " (" + size + ") " + nn;
}

}  // namespace

bool nullableUnlessAsked(const std::string& type) { return type != "N"; }

std::string columnDefinition(const NewColumn& c, int systemId, const std::string& sequenceLiteral) {
  const bool mysql = sql::isMySqlFamily(systemId);
  if (c.type == "C") return characterDefinition(c, mysql, c.notNull ? " NOT NULL" : "");
  if (c.type == "N") return numericDefinition(c, mysql, sequenceLiteral);
  if (c.type == "D") return "DATE";
  if (c.type == "L") return mysql ? "TINYINT" : "BOOLEAN";
  if (c.type == "M") return mysql ? mysqlMemoDataType() : c.length == 4 ? "XML" : "TEXT";
  if (c.type == "T")
    return c.length == 4 ? (mysql ? "time " : "time  without time zone ")
                         : (mysql ? "DATETIME " : "timestamp  without time zone ");
  return {};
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
