/*
 * Helpers on column descriptions that keep no state: ASCII upper-casing in place, a check that
 * stops at unmapped server types, and the field-type-to-SQL-code mapping.
 */
#include "source/sql/column_description.hpp"

#include "platform/error/error.hpp"

namespace vorel::sql {

void upperAscii(std::string& s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

void requireKnownTypes(const ColumnDescriptions& columns, const std::string& source, const std::string& subsystem) {
  // Throws at the first unknown column, so later ones go unreported; an empty server type shows as
  // "?" in the message.
  for (const ColumnDescription& c : columns)
    if (!c.known())
      throw platform::Error(platform::gen::DataType, 0, subsystem,
                            "Server type " + (c.serverType.empty() ? std::string("?") : c.serverType) + " of column " +
                                c.name + " of " + source + " has no field type",
                            "IniFields");
}

int describedSqlType(FieldType type, int length) {
  switch (type) {
    case FieldType::Character:
      return sqltype::Char;
    case FieldType::Numeric:
      return sqltype::Numeric;
    case FieldType::Date:
      return sqltype::Date;
    case FieldType::Logical:
      return sqltype::Bit;
    case FieldType::Memo:
      return sqltype::Memo;
    case FieldType::Timestamp:
      // Only here does length matter: 4 gives Time, while 8 or any other length gives Timestamp.
      return length == 4 ? sqltype::Time : sqltype::Timestamp;
    default:
      return sqltype::Unknown;
  }
}

}  // namespace vorel::sql
