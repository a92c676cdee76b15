/*
 * Keeps the one table of hooks through which the shell calls the connection, the transfer runs and
 * the table engine. Start-up code overwrites entries in the table that shellServices() returns by
 * reference. Every entry has a callable default, so callers need no test for an empty function.
 */
#include "app/shell/shell_services.hpp"

#include "platform/console/browse.hpp"
#include "platform/table/db_functions.hpp"

namespace vorel::app {
namespace {

ShellServices defaults() {
  ShellServices s;
  s.connectAtStart = [](const Value&, const Value&, const Value&, const Value&, const Value&, const Value&) {};
  s.exportRun = [](const Value&) {};
  s.importRun = [](const Value&) {};
  s.connectDialog = [] {};
  s.backupMenu = [] {};
  s.listTables = [] { return std::vector<std::string>{}; };
  s.listIndexes = [](const std::string&) { return Value::array(); };
  s.dropTable = [](const std::string&) {};
  s.dropIndex = [](const std::string&, const std::string&) { return false; };
  s.browseTable = [](const std::string& table) {
    // When the open fails nothing is browsed or closed, so dbCloseArea runs only after a
    // successful open.
    if (!platform::dbUseArea(true, "SQLAREA", table, "AA")) return;
    platform::dbGoTop();
    platform::console::browse(7, 0, 23, 79);
    platform::dbCloseArea();
  };
  s.closeAll = [] { platform::dbCloseAll(); };
  return s;
}

}  // namespace

ShellServices& shellServices() {
  // The one table of hooks of the run, filled once at start-up.
  static ShellServices services = defaults();
  return services;
}

void resetShellServices() { shellServices() = defaults(); }

}  // namespace vorel::app
