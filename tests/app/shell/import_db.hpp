#pragma once
// The independent side of the import tests: import_db.py makes the source
// tables on a server ("setup") and reads the DBF and DBT files a run wrote
// back with dbfread, comparing them with the live rows ("compare"). It
// answers "ok" or what differs.

#include <string>

#include "tests/support/db_settings.hpp"
#include "tests/support/shell_command.hpp"

namespace vorel::test {

inline std::string importScript(const std::string& command, DbKind kind, const DbServer& server,
                                const std::string& rest = {}) {
  const std::string script = std::string(VOREL_SOURCE_DIR) + "/tests/app/shell/import_db.py";
  return output("/usr/bin/python3 " + script + " " + command + " " + (kind == DbKind::PostgreSQL ? "pg" : "my") + " " +
                server.host + " " + std::to_string(server.port) + " " + quoted(server.user) + " " +
                quoted(server.password) + " " + quoted(server.database) + (rest.empty() ? "" : " " + rest));
}

}  // namespace vorel::test
