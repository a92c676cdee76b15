#pragma once
// The workers of the backup menu: a backup of a database into a file, the
// restore of such a file into a database, and the creation of a database,
// each through the database system's own command-line tool.

#include <optional>
#include <string>

#include "platform/value/value.hpp"

namespace vorel::app {

// What the forms hand to a worker.
struct BackupJob {
  std::string origin;    // always "M"; not used
  std::string database;  // trimmed
  std::string user;      // trimmed
  std::string password;  // as typed; the tools get it trimmed
  std::string host;      // trimmed; may carry ";PRT=<port>" as at start-up
  std::string file;      // the backup file's full path
  std::string type;      // "M" MySQL, anything else PostgreSQL
  std::string folder;    // the PostgreSQL program folder, trimmed
};

// false when the PostgreSQL program folder cannot be entered (its message
// is then left up); otherwise NIL.
platform::Value IMP_DATABASE_BD(const BackupJob& job);
platform::Value VOLTA_DATABASE_BD(const BackupJob& job);
platform::Value CRIA__DATABASE_BD(const BackupJob& job);

// The folder of the installed PostgreSQL client programs, ending in "/":
// the newest version's folder of the packaged clients, else the folder of a
// pg_dump found along PATH, else "/usr/bin/".
std::string postgresProgramFolder();

// A host entry: the host itself and the port of a ";PRT=<port>" key.
struct HostEntry {
  std::string host;
  std::optional<std::string> port;
};
HostEntry splitHostEntry(const std::string& entry);

// The program file a MySQL tool is run from: the one in the current folder,
// else the first along PATH; nothing when neither exists.
std::optional<std::string> mysqlToolPath(const std::string& tool);

}  // namespace vorel::app
