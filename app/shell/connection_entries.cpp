#include "app/shell/connection_entries.hpp"

#include "app/erp/screen_helpers.hpp"
#include "app/shell/connection_text.hpp"
#include "platform/memvar/memvar.hpp"
#include "source/sql/connection.hpp"
#include "source/sql/logs.hpp"
#include "source/sql/registry.hpp"

namespace vorel::app {

using platform::memvarGet;
using platform::memvarSet;
using platform::Value;

bool isPostgresType(const std::string& type) { return !type.empty() && type[0] == 'P'; }

bool isPostgresType(const Value& type) { return type.isText() && isPostgresType(type.asText()); }

int connectWithEntries(int nType, const std::string& host, const std::string& database, const std::string& user,
                       const std::string& password) {
  std::string whyNot;
  if (const auto text = connectionText(host, database, user, password, &whyNot))
    return sql::SR_ADDCONNECTION(nType, *text);
  sql::SR_MSGLOGFILE({Value("Connection Error: " + whyNot)});
  return -1;
}

bool connectWithEntryVariables() {
  const int connection =
      connectWithEntries(isPostgresType(memvarGet("WBANCOD")) ? 4 : 3, memvarGet("WARQUI").asText(),
                         memvarGet("WBASED").asText(), memvarGet("WUSUAR").asText(), memvarGet("WSENHA").asText());
  memvarSet("NCNN", Value(connection));
  if (connection < 0) {
    G_ERRO(" Erro de Conexao , olhe o sql1.log ");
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
