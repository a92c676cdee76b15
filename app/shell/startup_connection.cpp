#include "app/shell/startup_connection.hpp"

#include "app/erp/screen_helpers.hpp"
#include "app/shell/connection_text.hpp"
#include "app/shell/shell_services.hpp"
#include "app/shell/vorel_ini.hpp"
#include "platform/memvar/memvar.hpp"
#include "platform/os/file.hpp"
#include "source/sql/connection.hpp"
#include "source/sql/logs.hpp"
#include "source/sql/registry.hpp"

namespace vorel::app {

using platform::memvarGet;
using platform::memvarSet;
using platform::Value;

namespace {

std::string textOf(const Value& v) { return v.isText() ? v.asText() : std::string(); }

}  // namespace

void CONECTAR_COM_VOREL_INI(const Value& expFlag, const Value& typeArg, const Value& hostArg, const Value& databaseArg,
                            const Value& userArg, const Value& passwordArg) {
  for (const char* name : {"WBANCOD", "WARQUI", "WBASED", "WUSUAR", "WSENHA", "V_TIPO_BANCO_DADOS", "NCNN"})
    platform::declarePublic(name);
  const bool exportRun = expFlag.isText() && expFlag.asText() == "S";
  const bool fromArguments = exportRun && !typeArg.isNil() && !passwordArg.isNil();
  const IniFileState ini = fromArguments ? IniFileState::Missing : vorelIniState();
  if (!exportRun && ini == IniFileState::Missing) return;
  if (ini == IniFileState::Refused) {
    // Whatever stands there is no configuration the ERP wrote: no connection
    // is made from it, and the log says why.
    sql::SR_MSGLOGFILE({Value("Connection Error: vorel.ini is not a regular file of at most " +
                              std::to_string(kVorelIniMaxBytes) + " bytes")});
    G_ERRO(" Erro de Conexao , olhe o sql1.log ");
    memvarSet("NCNN", Value(0));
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
  if (!exportRun && !found) {
    G_ERRO("Nao Achou o Arquivo vorel.ini");
    return;
  }

  memvarSet("WBANCOD", Value(type));
  memvarSet("WARQUI", Value(host));
  memvarSet("WBASED", Value(database));
  memvarSet("WUSUAR", Value(user));
  memvarSet("WSENHA", Value(password));
  memvarSet("V_TIPO_BANCO_DADOS", Value(" "));

  std::string whyNot;
  int connection = -1;
  if (const auto text = connectionText(host, database, user, password, &whyNot)) {
    connection = sql::SR_ADDCONNECTION(!type.empty() && type[0] == 'P' ? 4 : 3, *text);
  } else {
    sql::SR_MSGLOGFILE({Value("Connection Error: " + whyNot)});
  }
  memvarSet("NCNN", Value(connection));
  if (connection < 0) {
    G_ERRO(" Erro de Conexao , olhe o sql1.log ");
    memvarSet("NCNN", Value(0));
    return;
  }

  // A row lock that cannot be had at once fails instead of waiting.
  sql::SR_GETCONNECTION()->cLockWait = " NOWAIT ";

  memvarSet("V_TIPO_BANCO_DADOS", memvarGet("WBANCOD"));
  memvarSet("V_MYSQL_POSTRGRES", memvarGet("WBANCOD"));
  memvarSet("WARQUI1", memvarGet("WARQUI"));
  memvarSet("V_IP_LOCALHOST", memvarGet("WARQUI"));
  memvarSet("WBASED1", memvarGet("WBASED"));
  memvarSet("V_DATABASE", memvarGet("WBASED"));
  memvarSet("WUSUAR1", memvarGet("WUSUAR"));
  memvarSet("V_USUARIO", memvarGet("WUSUAR"));
  memvarSet("V_SENHA", memvarGet("WSENHA"));
}

void CONECTAR_BANCO_DADOS_N_FILES4() {
  memvarSet("VLINUXBD", Value(false));
  const Value* linux = platform::memvarFind("VLINUX");
  memvarSet("V_SISTEMA", Value(linux && linux->isLogical() && linux->asLogical() ? "002" : "001"));
}

bool FAZER_CONECXAO_COM_O_BD(const Value&, const Value&, const Value&, const Value&, const Value&) { return false; }

void installStartupConnection() { shellServices().connectAtStart = &CONECTAR_COM_VOREL_INI; }

}  // namespace vorel::app
