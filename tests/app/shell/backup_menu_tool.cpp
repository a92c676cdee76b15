// The backup menu alone on the real terminal, over a screen of its own that
// must come back whole after a tool had the terminal.
//
//   backup_menu_tool TYPE HOST DATABASE USER
//
// The password is read from the environment variable VOREL_TOOL_PASSWORD so
// that it never stands on a command line.

#include <cstdlib>
#include <string>

#include "app/erp/screen_helpers.hpp"
#include "app/shell/backup_menu.hpp"
#include "platform/console/console.hpp"
#include "platform/dbf/dbfntx_driver.hpp"
#include "platform/memvar/memvar.hpp"
#include "platform/value/text.hpp"
#include "source/sqlarea/driver/sqlarea_driver.hpp"

int main(int argc, char** argv) {
  using namespace vorel;
  if (argc != 5) return 2;
  platform::registerDbfntxDriver();
  sqlarea::registerSqlAreaDriver();
  app::registerShellFunctions();
  app::setShellColours();
  const char* password = std::getenv("VOREL_TOOL_PASSWORD");
  platform::declarePublic("V_MYSQL_POSTRGRES") = platform::Value(std::string(argv[1]));
  platform::declarePublic("V_IP_LOCALHOST") = platform::Value(platform::padr(argv[2], 40));
  platform::declarePublic("V_DATABASE") = platform::Value(platform::padr(argv[3], 40));
  platform::declarePublic("V_USUARIO") = platform::Value(platform::padr(argv[4], 40));
  platform::declarePublic("V_SENHA") = platform::Value(platform::padr(password ? password : "", 40));
  auto& screen = platform::console::console();
  app::useColour("VCOR_PADRAO");
  screen.clearScreen();
  screen.frame(1, 1, 23, 78, true);
  screen.say(3, 11, "The screen under the backup menu");
  app::MENU_DE_BACKUP();
  screen.say(5, 11, "menu left");
  screen.inkey(0);
  platform::console::closeConsole();
  return 0;
}
