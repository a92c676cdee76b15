#pragma once
// The two families the layer makes columns for (field_types' columnType).
// MySQL and MariaDB make the same ones; every other system gets
// PostgreSQL's, as it always has. A connection's family is its dialect's
// answer (Dialect::family()).

namespace vorel::sql {

enum class ServerFamily { MariaDb, PostgreSql };

}  // namespace vorel::sql
