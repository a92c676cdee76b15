#pragma once
// What the shell asks of the layers below it and of the runs: the start-up
// connection, the two transfer runs, the connection dialog, the backup menu,
// the table and index catalogue of the connection, and the table engine's
// data view. The program fills these at start-up with the routines that
// exist; until a routine exists its entry keeps the default below, which
// behaves as an installation without a database connection does.

#include <functional>
#include <string>
#include <vector>

#include "platform/value/value.hpp"

namespace vorel::app {

using platform::Value;

struct ShellServices {
  // CONECTAR_COM_VOREL_INI(W_EXP_DBF, WTIPO_BD, W_HOST, W_DATABASE, W_USUARIO,
  // W_SENHA): absent arguments are NIL. Leaves NCNN above 0 when connected.
  // Default: no connection is made.
  std::function<void(const Value& expFlag, const Value& type, const Value& host, const Value& database,
                     const Value& user, const Value& password)>
      connectAtStart;
  // EXPORTAR(W_EXP_DBF) and IMPORTAR(argument: NIL or "T").
  std::function<void(const Value& expFlag)> exportRun;
  std::function<void(const Value& argument)> importRun;
  // COMUNICAR() and MENU_DE_BACKUP().
  std::function<void()> connectDialog;
  std::function<void()> backupMenu;
  // SR_LISTTABLES(), SR_LISTINDEX(table) (rows: index name, physical name,
  // key, ...), SR_DROPTABLE(table), SR_DROPINDEX(table, index name).
  std::function<std::vector<std::string>()> listTables;
  std::function<Value(const std::string& table)> listIndexes;
  std::function<void(const std::string& table)> dropTable;
  std::function<bool(const std::string& table, const std::string& index)> dropIndex;
  // Opens the table with the driver "SQLAREA" under the alias "AA", goes to
  // its first row, browses it from row 7, column 0 to row 23, column 79, and
  // closes it.
  std::function<void(const std::string& table)> browseTable;
  // Closes every work area (the end of the main loop).
  std::function<void()> closeAll;
};

// The services of this run; every entry starts at its default.
ShellServices& shellServices();
// Puts every entry back to its default (tests).
void resetShellServices();

}  // namespace vorel::app
