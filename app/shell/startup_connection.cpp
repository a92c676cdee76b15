/*
 * Decides where the start-up connection gets its parameters, publishes them as shared variables
 * and then has the connection made from those. MAIN reaches it through the connectAtStart hook,
 * once installStartupConnection has set it. Failures do not stop the program: they set the error
 * level to 1 and control returns to MAIN, which goes on to the main loop.
 */
#include "app/shell/startup_connection.hpp"

#include "app/erp/screen_helpers.hpp"
#include "app/shell/connection_entries.hpp"
#include "app/shell/shell_services.hpp"
#include "app/shell/vorel_ini.hpp"
#include "platform/error/call_levels.hpp"
#include "platform/memvar/memvar.hpp"
#include "platform/os/file.hpp"
#include "platform/os/process.hpp"
#include "source/sql/logs.hpp"

namespace vorel::app {

using platform::memvarGet;
using platform::memvarSet;
using platform::Value;

namespace {

std::string textOf(const Value& v) { return v.isText() ? v.asText() : std::string(); }

}  // namespace

void CONECTAR_COM_VOREL_INI(const Value& expFlag, const Value& typeArg, const Value& hostArg, const Value& databaseArg,
                            const Value& userArg, const Value& passwordArg) {
  const platform::CallLevel callLevel("CONECTAR_COM_VOREL_INI");
  // Declared ahead of the early returns, so these names exist even when no connection is tried.
  for (const char* name : {"WBANCOD", "WARQUI", "WBASED", "WUSUAR", "WSENHA", "V_TIPO_BANCO_DADOS", "NCNN"})
    platform::declarePublic(name);
  const bool exportRun = expFlag.isText() && expFlag.asText() == "S";
  // Arguments are positional and the password comes last, so its presence means the others were
  // given too. `EXP t h d u` leaves it NIL, and the parameters come from vorel.ini instead.
  const bool fromArguments = exportRun && !typeArg.isNil() && !passwordArg.isNil();
  // With complete arguments the file is not looked at; Missing then causes no return below, since
  // that test excludes export runs.
  const IniFileState ini = fromArguments ? IniFileState::Missing : vorelIniState();
  if (!exportRun && ini == IniFileState::Missing) return;
  if (ini == IniFileState::Refused) {
    // Whatever stands there is no configuration the ERP wrote: no connection
    // is made from it, and the log says why.
    sql::SR_MSGLOGFILE({Value("Connection Error: vorel.ini is not a regular file of at most " +
                              std::to_string(kVorelIniMaxBytes) + " bytes")});
    G_ERRO(" Erro de Conexao , olhe o sql1.log ");
    memvarSet("NCNN", Value(0));
    platform::setErrorLevel(1);
    return;
  }

  std::string type, user, password, database, host;
  bool found = false;
  if (fromArguments) {
    type = textOf(typeArg);
    host = textOf(hostArg);
    database = textOf(databaseArg);
    user = textOf(userArg);
    password = textOf(passwordArg);
  } else {
    found = LER_ARQUIVO_INI(type, user, password, database, host);
  }
  // An export goes on to the connection attempt even when the file gave nothing; any other start
  // ends here.
  if (!exportRun && !found) {
    G_ERRO("Nao Achou o Arquivo vorel.ini");
    platform::setErrorLevel(1);
    return;
  }

  // connectWithEntryVariables takes no arguments, so these must be set before it is called.
  memvarSet("WBANCOD", Value(type));
  memvarSet("WARQUI", Value(host));
  memvarSet("WBASED", Value(database));
  memvarSet("WUSUAR", Value(user));
  memvarSet("WSENHA", Value(password));
  memvarSet("V_TIPO_BANCO_DADOS", Value(" "));

  // The run goes on and reports that no connection is open, but it moved
  // nothing: its exit code must not say it went through.
  if (!connectWithEntryVariables()) platform::setErrorLevel(1);
}

void CONECTAR_BANCO_DADOS_N_FILES4() {
  memvarSet("VLINUXBD", Value(false));
  const Value* linux = platform::memvarFind("VLINUX");
  // An undeclared or non-logical VLINUX counts as false and gives "001".
  memvarSet("V_SISTEMA", Value(linux && linux->isLogical() && linux->asLogical() ? "002" : "001"));
}

bool FAZER_CONECXAO_COM_O_BD(const Value&, const Value&, const Value&, const Value&, const Value&) { return false; }

void installStartupConnection() { shellServices().connectAtStart = &CONECTAR_COM_VOREL_INI; }

}  // namespace vorel::app
