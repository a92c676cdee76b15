// The program entry: registers the table drivers, then hands the command
// line to the application shell. The exit code is the error level that the
// run leaves.

#include "app/erp/screen_helpers.hpp"
#include "app/shell/backup_menu.hpp"
#include "app/shell/call_stack_source.hpp"
#include "app/shell/connection_dialog.hpp"
#include "app/shell/export_run.hpp"
#include "app/shell/import_run.hpp"
#include "app/shell/index_tools.hpp"
#include "app/shell/main_loop.hpp"
#include "app/shell/startup_connection.hpp"
#include "platform/console/console.hpp"
#include "platform/console/error_presenter.hpp"
#include "platform/dbf/dbfntx_driver.hpp"
#include "platform/error/error_handler.hpp"
#include "platform/os/process.hpp"
#include "platform/table/work_areas.hpp"
#include "source/sqlarea/driver/sqlarea_driver.hpp"

int main(int argc, char** argv) {
  using namespace vorel;
  // Before anything opens a file or a socket: a standard stream the program
  // was started without must not be the number the next open gets.
  if (!platform::openClosedStandardStreams()) return 1;
  // The platform's "//" switches are read before anything can ask for them;
  // the call stack of the logs is there before the first statement.
  platform::recordStartSwitches(argc, argv);
  app::installCallStackSource();
  // The drivers come first: "DBFNTX" is the default, "SQLAREA" starts the SQL
  // layer; everything after may open tables by either name.
  platform::registerDbfntxDriver();
  sqlarea::registerSqlAreaDriver();
  platform::console::presentErrorsOnConsole();
  app::registerShellFunctions();
  app::registerIndexTools();
  app::installStartupConnection();
  app::installImportRun();
  app::installExportRun();
  app::installConnectionDialog();
  app::installBackupMenu();
  try {
    app::MAIN(app::programArguments(argc, argv));
    // A shared area that appended and never unlocked leaves its rows to the
    // connection's end, which commits them.
    platform::endTables();
  } catch (const platform::Error& e) {
    platform::handleFatalError(e);
  }
  platform::console::closeConsole();
  return platform::errorLevel();
}
