#include "app/shell/connection_entries.hpp"

#include "app/erp/screen_helpers.hpp"
#include "app/shell/connection_text.hpp"
#include "platform/console/console.hpp"
#include "platform/memvar/memvar.hpp"
#include "source/sql/connection.hpp"
#include "source/sql/connection_types.hpp"
#include "source/sql/logs.hpp"
#include "source/sql/registry.hpp"
#include "source/sql/seconds_setting.hpp"

namespace vorel::app {

using platform::memvarGet;
using platform::memvarSet;
using platform::Value;

bool isPostgresType(const std::string& type) { return !type.empty() && type[0] == 'P'; }

bool isPostgresType(const Value& type) { return type.isText() && isPostgresType(type.asText()); }

int serverConnectionType(const Value& type) {
  return isPostgresType(type) ? sql::conntype::PostgreSql : sql::conntype::MySql;
}

namespace {

// A setting of the connection text that is no whole number of seconds
// (LOCKWAIT=abc) keeps its default: said in the log and on the status line
// before anything is asked of the server. The pause reads no key, so that
// an answer piped in for a later question is kept for it.
void nameRefusedSettings(const std::string& text) {
  for (const std::string& line : sql::refusedSecondsSettings(text)) {
    sql::SR_MSGLOGFILE({Value("Connection Warning: " + line)});
    G_MENS(line, true);
    platform::console::console().sleep(kSettingNoteSeconds);
  }
}

}  // namespace

int connectWithEntries(int nType, const std::string& host, const std::string& database, const std::string& user,
                       const std::string& password, std::string* failure) {
  std::string whyNot;
  if (const auto text = connectionText(host, database, user, password, &whyNot)) {
    nameRefusedSettings(*text);
    return sql::SR_ADDCONNECTION(nType, *text, failure);
  }
  sql::SR_MSGLOGFILE({Value("Connection Error: " + whyNot)});
  return -1;
}

bool connectWithEntryVariables() {
  std::string failure;
  const int connection = connectWithEntries(serverConnectionType(memvarGet("WBANCOD")), memvarGet("WARQUI").asText(),
                                            memvarGet("WBASED").asText(), memvarGet("WUSUAR").asText(),
                                            memvarGet("WSENHA").asText(), &failure);
  memvarSet("NCNN", Value(connection));
  if (connection < 0) {
    // A server that never answered is named as such: the log says no more.
    G_ERRO(failure.empty() ? std::string(" Erro de Conexao , olhe o sql1.log ") : "Erro de Conexao: " + failure);
    memvarSet("NCNN", Value(0));
    return false;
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
  return true;
}

}  // namespace vorel::app
