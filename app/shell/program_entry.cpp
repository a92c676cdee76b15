// MAIN: the shared variables and settings of a run, the start-up connection
// and the hand-over to the main loop.

#include <cstring>

#include "app/shell/main_loop.hpp"
#include "app/shell/shell_services.hpp"
#include "platform/console/console.hpp"
#include "platform/error/call_levels.hpp"
#include "platform/memvar/memvar.hpp"
#include "platform/settings/settings.hpp"
#include "platform/value/text.hpp"

namespace vorel::app {

using platform::declarePrivate;
using platform::declarePublic;
using platform::Set;
using platform::setSetting;

std::vector<Value> programArguments(int argc, char** argv) {
  std::vector<Value> args;
  // Starts at 1 to pass over the program name.
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a.substr(0, 2) == "//") continue;
    // Positions count the kept arguments only. In `//x EXP t h d u p` the password is argv[7] but
    // the sixth entry of args, and that count is what the wipe below tests.
    args.emplace_back(std::string(a));
    // EXP's sixth argument is the database password: once copied it is wiped
    // from the argument memory, which the process list shows to everyone.
    if (args.size() == 6 && platform::upper(args[0].asText()) == "EXP") std::memset(argv[i], 0, a.size());
  }
  return args;
}

void MAIN(const std::vector<Value>& args) {
  const platform::CallLevel callLevel("MAIN");
  // Gives NIL past the end of args, so a start with fewer than six arguments needs no length
  // checks further down.
  auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : Value(); };
  const Value CDSN = arg(0);

  const std::string blanks40(40, ' ');
  declarePublic("V_VERSAO") = Value("9835");
  declarePublic("V_MYSQL_POSTRGRES") = Value(" ");
  declarePublic("V_IP_LOCALHOST") = Value(blanks40);
  declarePublic("V_DATABASE") = Value(blanks40);
  declarePublic("V_USUARIO") = Value(blanks40);
  declarePublic("V_SENHA") = Value(blanks40);
  declarePublic("VLINUX") = Value(false);
  declarePublic("V_USAR_ARQ_IMP_EXP_DE_OUTRA_DATABASE") = Value("N");

  // MAIN's privates are seen by everything it calls, for the whole run.
  platform::PrivateFrame frame;
  // Reads VLINUX, so it has to come after the public above; with the false set there the result is
  // the backslash.
  declarePrivate("VBARRALINUX", Value(platform::memvarGet("VLINUX").asLogical() ? "/" : "\\"));
  declarePrivate("W_IMP_ECF", Value("S"));
  declarePrivate("W_EXP_DBF", Value("N"));
  // Replaces the "N" just declared. The word matches in any case ("exp" too), and isText keeps a
  // start without arguments, where CDSN is NIL, out of the comparison.
  if (CDSN.isText() && platform::upper(CDSN.asText()) == "EXP") declarePrivate("W_EXP_DBF", Value("S"));
  declarePrivate("CDRIVER", Value("DBFNTX"));
  // These defaults are filled with blanks to 33 characters: "localhost" carries 24 trailing ones,
  // which a comparison has to allow for.
  declarePrivate("WARQUI1", Value(platform::padr("localhost", 33)));
  declarePrivate("WBASED1", Value(platform::padr("vorel", 33)));
  declarePrivate("WUSUAR1", Value(platform::padr("root", 33)));
  declarePrivate("V_RET_DADOS_INDICES_DA_TABELA", Value("N"));
  // Must start at 0, meaning not connected: when no connection is tried at start-up, the value
  // stays as it is here.
  declarePrivate("NCNN", Value(0));
  declarePrivate("WPAR_IMET", Value(1));
  declarePrivate("VLINUXBD", Value(true));
  declarePrivate("VSQLAREA_DBFCDX", Value("SQLAREA"));

  setSetting(Set::Console, Value(true));
  setSetting(Set::Deleted, Value(true));
  setSetting(Set::Wrap, Value(true));
  setSetting(Set::Intensity, Value(true));
  setSetting(Set::Escape, Value(true));
  setSetting(Set::Scoreboard, Value(false));
  setSetting(Set::Bell, Value(false));
  setSetting(Set::Exact, Value(false));
  setSetting(Set::Confirm, Value(false));
  setSetting(Set::Decimals, Value(5));
  setSetting(Set::DateFormat, Value("dd/mm/yy"));
  setSetting(Set::Century, Value(true));
  setSetting(Set::Delimiters, Value(false));
  setSetting(Set::SoftSeek, Value(false));
  setSetting(Set::Device, Value("SCREEN"));
  setSetting(Set::Printer, Value(false));
  // Two-digit years fall between 1930 and 2029: 30 is read as 1930 and 29 as 2029.
  setSetting(Set::Epoch, Value(1930));

  const Value expFlag = platform::memvarGet("W_EXP_DBF");
  // arg(0) is left out because it is the command word, already turned into the "S" or "N" of
  // expFlag.
  shellServices().connectAtStart(expFlag, arg(1), arg(2), arg(3), arg(4), arg(5));

  setSetting(Set::AutOpen, Value(false));

  UPLOAD(Value(""), Value(""), platform::memvarGet("CDRIVER"));

  // Reached only when UPLOAD returns normally; an exception leaving it skips this clearing.
  auto& screen = platform::console::console();
  screen.setColour("");
  screen.clearScreen();
  screen.setPos(0, 0);
}

}  // namespace vorel::app
