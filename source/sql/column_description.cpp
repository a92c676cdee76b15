#include "source/sql/column_description.hpp"

#include "platform/error/error.hpp"

namespace vorel::sql {

void upperAscii(std::string& s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

void requireKnownTypes(const ColumnDescriptions& columns, const std::string& source, const std::string& subsystem) {
  for (const ColumnDescription& c : columns)
    if (!c.known())
      throw platform::Error(platform::gen::DataType, 0, subsystem,
                            "Server type " + (c.serverType.empty() ? std::string("?") : c.serverType) + " of column " +
                                c.name + " of " + source + " has no field type",
                            "IniFields");
}

}  // namespace vorel::sql
