#pragma once
// The database systems (nSystemID) the layer has SQL texts for. Everything
// that chooses a text by system takes one of these as an argument.

namespace vorel::sql {

namespace sysid {
inline constexpr int Unknown = 0;
inline constexpr int Oracle = 1;
inline constexpr int MySql = 12;
inline constexpr int PostgreSql = 13;
inline constexpr int Firebird = 14;
inline constexpr int MariaDb = 19;
}  // namespace sysid

// MySQL and MariaDB share every SQL text.
inline bool isMySqlFamily(int systemId) { return systemId == sysid::MySql || systemId == sysid::MariaDb; }

}  // namespace vorel::sql
