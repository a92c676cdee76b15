// UPLOAD: the start screen, the one operation of an unattended start, and
// the main menu with its import sub-menu.

#include "app/shell/main_loop.hpp"

#include "app/erp/screen_helpers.hpp"
#include "app/shell/connection_entries.hpp"
#include "app/shell/shell_services.hpp"
#include "platform/console/code_page.hpp"
#include "platform/console/console.hpp"
#include "platform/console/menu.hpp"
#include "platform/error/call_levels.hpp"
#include "platform/memvar/memvar.hpp"
#include "platform/settings/settings.hpp"
#include "platform/value/text.hpp"

namespace vorel::app {

namespace con = platform::console;
using platform::memvarGet;

namespace {

// The start screen's colour, kept as the text was always written: with its
// quote marks (the console reads past them).
constexpr std::string_view kStartColour = "\"W+/G+\"";

// Anything but the exact text "S" counts as off, values that are not text included.
bool flagSet(std::string_view name) {
  Value v = memvarGet(name);
  return v.isText() && v.asText() == "S";
}

void drawStartScreen() {
  con::Console& screen = con::console();
  screen.frame(1, 1, 23, 78, true);
  screen.say(3, 11, "Transferencia de Tabelas entre Arquivos DBF e Banco SQL");
  screen.say(4, 10, "MySql / MariaDB  -  PostgreSql  -  Tabelas do ERP Vorel");
  screen.say(5, 11, "Exportacao e Importacao de Arquivos de Dados");
  // This colour holds for rows 0 and 24 and their texts, until kStartColour is set again at the
  // end.
  screen.setColour("i");
  screen.clear(0, 0, 0, 79);
  screen.clear(24, 0, 24, 79);
  screen.say(24, 35, "ESC-Abandonar");
  screen.say(0, 12,
             "-=  SqlVorel 1." + memvarGet("V_VERSAO").asText() + " -  Gerenciamento de Banco de Dados =-" +
                 std::string(80, ' '));
  screen.setColour(kStartColour);
}

// Answers the position of the chosen entry. perform uses that number as its case, so the entries
// and the cases must keep the same order.
int mainMenu() {
  con::Console& screen = con::console();
  G_CAIXA(9, 21, 18, 61);
  screen.frame(11, 22, 11, 59, true);
  // setColour answers the colour it replaces, which is put back before the menu is drawn.
  std::string colour = screen.setColour("i");
  screen.say(10, 22, "      >>>   O P C O E S    <<<        ");
  screen.setColour(colour);
  const std::string arrow(1, '\x10');
  return con::menuTo({{12, 23, " A -> Comunicar com Banco de Dados   "},
                      {13, 23, " B -> Exportar Arquivos para o BD    "},
                      {14, 23, " C -> Arquivos da Conexao Ativa      "},
                      {15, 23, " D -> Importar Arquivo em DBF do BD " + arrow},
                      {16, 23, " E -> Arquivos em DBF para o ECF     "},
                      {17, 23, " F -> Menu de Backup de Databases   " + arrow}});
}

// Options 2 to 5 need an open connection and do nothing more when requireConnection refuses;
// connecting and the backup menu run without one. A number outside 1 to 6 does nothing.
void perform(int option) {
  ShellServices& s = shellServices();
  switch (option) {
    case 1:
      s.connectDialog();
      break;
    case 2:
      if (requireConnection()) s.exportRun(memvarGet("W_EXP_DBF"));
      break;
    case 3:
      if (requireConnection()) connectedTablesBrowser();
      break;
    case 4:
      if (requireConnection()) importMenu();
      break;
    case 5:
      if (requireConnection()) s.importRun(Value());
      break;
    case 6:
      s.backupMenu();
      break;
    default:
      break;
  }
}

}  // namespace

std::string connectionLine() {
  Value ncnn = memvarGet("NCNN");
  if (!ncnn.isNumber() || ncnn.asNumber() <= 0) return {};
  // The type variable may not exist yet, so it is looked for before it is read, and a blank takes
  // its place.
  Value type = platform::memvarFind("V_TIPO_BANCO_DADOS") ? memvarGet("V_TIPO_BANCO_DADOS") : Value(" ");
  const bool postgres = isPostgresType(type);
  return ">>> " + std::string(postgres ? "PostgreSql" : "MySql") + " = Conexao.: " + countText(ncnn) +
         " = Dados.: " + platform::alltrim(memvarGet("WBASED1").asText()) +
         " = Usuario.: " + platform::alltrim(memvarGet("WUSUAR1").asText()) + " <<<";
}

// Shows the error message itself, so a caller only has to skip its action on false.
bool requireConnection() {
  Value ncnn = memvarGet("NCNN");
  if (ncnn.isNumber() && ncnn.asNumber() > 0) return true;
  G_ERRO("Nao existe nenhuma conexao aberta");
  return false;
}

void importMenu() {
  con::Console& screen = con::console();
  G_CAIXA(12, 23, 15, 58);
  screen.setColour("i");
  int choice =
      con::menuTo({{13, 25, " A -> Importar Um Arquivo p/ DBF "}, {14, 25, " A -> Importar Todos para DBF    "}});
  // The empty value leaves the choice between the fixed list and one table to W_IMP_ECF, while "T"
  // asks for every table. With another choice, such as after Escape, nothing runs.
  if (choice == 1) shellServices().importRun(Value());
  if (choice == 2) shellServices().importRun(Value("T"));
}

void UPLOAD(const Value&, const Value&, const Value&) {
  const platform::CallLevel callLevel("UPLOAD");
  con::Console& screen = con::console();
  // With Deleted on, table reads pass over records marked as deleted, in everything started from
  // here.
  platform::setSetting(platform::Set::Deleted, Value(true));
  setShellColours();
  screen.setColour(kStartColour);
  platform::declarePublic("V_ENTER") = Value("\r\n");
  screen.clearScreen();
  screen.setPos(0, 0);

  // Read once for the whole run: an unattended export draws neither the start screen nor the
  // connection line.
  const bool exporting = flagSet("W_EXP_DBF");
  if (!exporting) drawStartScreen();
  platform::declarePublic("WSEQUE") = Value(0);

  for (;;) {
    setShellColours();
    useColour("VCOR_PADRAO");
    Value ncnn = memvarGet("NCNN");
    if (ncnn.isNumber() && ncnn.asNumber() > 0) {
      if (!exporting) {
        std::string line = connectionLine();
        // Centres the line around column 39: 60 characters start at column 9. A line of 80 or more
        // would start left of the screen, so the column is held at 0.
        screen.say(21, std::max(0, 39 - static_cast<int>(line.size() / 2)), line);
      }
    } else {
      screen.setColour(kStartColour);
      // Wipes the connection line of an earlier round once no connection is open.
      screen.clear(21, 5, 21, 75);
    }

    // Either flag picks the operation without showing the menu, and the export goes first when
    // both are set.
    int option;
    if (exporting)
      option = 2;
    else if (flagSet("W_IMP_ECF"))
      option = 5;
    else
      option = mainMenu();

    // The test comes before perform, so an Escape pressed inside an option does not end the loop:
    // the main menu takes a newer key before the next test.
    if (screen.lastKey() == con::key::Esc) break;
    perform(option);
    // An unattended start does its one operation and leaves; from the menu the loop goes round
    // again.
    if (flagSet("W_IMP_ECF") || exporting) break;
  }
  // Both ways out of the loop lead here, so Escape and an unattended run close things alike.
  shellServices().closeAll();
}

}  // namespace vorel::app
