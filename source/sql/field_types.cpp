// The table of DBF field types and the column each server makes of them.

#include "source/sql/field_types.hpp"

#include "source/sql/dialect.hpp"

namespace vorel::sql {

namespace {

std::string digits(int n) { return std::to_string(n); }

}  // namespace

std::string letterText(FieldType type) {
  return type == FieldType::Unknown ? std::string() : std::string(1, letterOf(type));
}

ServerFamily serverFamily(int systemId) { return dialectOf(systemId).family(); }

std::string columnType(FieldType type, ServerFamily family, int length, int decimals,
                       const ColumnTypeSettings& settings) {
  const bool maria = family == ServerFamily::MariaDb;
  switch (type) {
    case FieldType::Character: {
      // PostgreSQL keeps short texts fixed-width.
      const bool varchar = maria ? length > 255 : length >= settings.postgresVarcharFrom;
      return (varchar ? "VARCHAR (" : "CHAR (") + digits(length) + ")";
    }
    case FieldType::Numeric: {
      const std::string size = digits(length) + "," + digits(decimals);
      if (!maria) return "NUMERIC (" + size + ")";
      // A field of more digits than a double keeps exactly gets an exact
      // decimal column holding every digit of the field (all but the point).
      const int held = length - (decimals > 0 ? 1 : 0);
      if (held > kDoubleDigits) return "DECIMAL (" + digits(held) + "," + digits(decimals) + ")";
      return std::string(settings.mariaDbNumeric) + " (" + size + ")";
    }
    case FieldType::Date:
      return "DATE";
    case FieldType::Logical:
      return maria ? "TINYINT" : "BOOLEAN";
    case FieldType::Memo:
      return maria ? std::string(settings.mariaDbMemo) : length == 4 ? "XML" : "TEXT";
    case FieldType::Timestamp:
      if (length == 4) return maria ? "time" : "time  without time zone";
      return maria ? "DATETIME" : "timestamp  without time zone";
    default:
      return {};
  }
}

bool keepsNulByte(FieldType type, ServerFamily family) {
  return !(textField(type) && family == ServerFamily::PostgreSql);
}

}  // namespace vorel::sql
