#include "app/shell/diagnostics.hpp"

#include <array>
#include <string_view>
#include <vector>

#include "app/erp/erp_placeholders.hpp"
#include "app/erp/screen_helpers.hpp"
#include "platform/console/message_box.hpp"
#include "platform/error/call_levels.hpp"
#include "platform/error/error_handler.hpp"
#include "platform/memvar/memvar.hpp"
#include "platform/os/file.hpp"
#include "platform/settings/settings.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/value/number_text.hpp"
#include "platform/value/text.hpp"
#include "source/sql/codegen/sql_codegen.hpp"
#include "source/sql/logs.hpp"
#include "source/sql/messages.hpp"
#include "source/sql/parser/sql_parse.hpp"
#include "source/sql/registry.hpp"
#include "source/sql/statement_kind.hpp"

namespace vorel::app {

using platform::Value;

namespace {

// The fields of m261 that the rewrite test gives their own values, in the
// order it writes them.
constexpr std::array<const char*, 73> kRewrittenFields{
    "C012",       "C033",      "C001",      "C262",      "C263",      "C034",      "C035",     "C458",      "C037",
    "C163",       "C495",      "C610",      "C108",      "C802",      "C487",      "C488",     "C489",      "C031",
    "C137",       "C341",      "C665",      "C669",      "C681",      "C490",      "C491",     "C427",      "C492",
    "C493",       "C288",      "C497",      "C212",      "C213",      "C214",      "C215",     "C216",      "C260",
    "C261",       "C291",      "C292",      "C293",      "C294",      "C295",      "C296",     "C494",      "C297",
    "C456",       "C699",      "C304",      "C305",      "C306",      "C307",      "C308",     "C309",      "C310",
    "C311",       "C312",      "C313",      "C314",      "C315",      "C499G",     "C014",     "C316",      "C317",
    "DESCOITEM",  "FRETEITEM", "ENFINITEM", "OUDESITEM", "OUTROITEM", "SEGURITEM", "BASE_IPI", "ALIQU_IPI", "ALIQU_ST",
    "C034EFETIV",
};

constexpr const char* kTraceLog = "trace.log";

// Closes the area the rewrite test opened, also when a field read or write
// failed: a second try would otherwise find the alias still in use.
class OpenedArea {
 public:
  explicit OpenedArea(int area) : area_(area) {}
  ~OpenedArea() { close(); }
  OpenedArea(const OpenedArea&) = delete;
  OpenedArea& operator=(const OpenedArea&) = delete;
  void close() {
    if (area_ == 0) return;
    const int was = platform::dbSelectArea(area_);
    platform::dbCloseArea();
    if (was != area_) platform::dbSelectArea(was);
    area_ = 0;
  }

 private:
  int area_;
};

// The platform's message box over a text whose lines end in CR LF, each line
// cut as the box cuts its message.
void showText(std::string_view text, const std::vector<std::string>& options) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find("\r\n");
    for (auto& l : platform::console::messageLines(text.substr(0, end))) lines.push_back(std::move(l));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 2);
  }
  platform::console::messageBox(lines, options, platform::console::Colour{15, 4}, platform::console::Colour{15, 1});
}

// "platform/memvar/memvar.cpp" -> "memvar.cpp".
std::string moduleName(std::string_view file) {
  const std::size_t slash = file.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? file : file.substr(slash + 1));
}

// "vorel::platform::Error vorel::sql::codegenError(const Value&, ...)" ->
// "codegenError"; a lambda's site names the routine that holds it.
std::string routineName(std::string_view signature) {
  std::string_view name = signature.substr(0, signature.find('('));
  const std::size_t blank = name.find_last_of(' ');
  if (blank != std::string_view::npos) name.remove_prefix(blank + 1);
  const std::size_t scope = name.rfind("::");
  if (scope != std::string_view::npos) name.remove_prefix(scope + 2);
  return std::string(name);
}

// The report, its lines ended by V_ENTER.
std::string errorReportText(const platform::Error& error) {
  const std::string end = platform::memvarGet("V_ENTER").textOr("");
  std::string r = "ATENCAO NAO GRAVOU OS DADOS" + end;
  r += "---------------------------" + end;
  r += "Aconteceu o Erro Abaixo, e nada foi Gravado" + end + end;
  r += "Descricao.: " + error.description + " - " + error.operation + end;
  r += "Arquivo.: " + moduleName(error.raisedAt.file_name());
  r += " Funcao.: " + routineName(error.raisedAt.function_name());
  r += "  Linha.: " + platform::alltrim(platform::str(error.raisedAt.line_number(), 6)) + end;
  return r;
}

}  // namespace

void TESTE_BD_SQL() {
  G_ERRO("waaa := waas9877");
  platform::retryLoop([] { platform::memvarSet("WAAA", platform::memvarGet("WAAS9877")); });
}

void TESTE_REPLACE() {
  if (!G_CONF("Confirma")) return;
  const bool shared = !platform::setting(platform::Set::Exclusive).logicalOr(false);
  platform::dbUseArea(true, "", "m261", "EC", shared);
  OpenedArea area(platform::Select());
  std::vector<Value> values;
  values.reserve(kRewrittenFields.size());
  for (const char* name : kRewrittenFields) values.push_back(platform::FieldGetByName(name));
  for (std::size_t i = 0; i < kRewrittenFields.size(); ++i) platform::FieldPutByName(kRewrittenFields[i], values[i]);
  area.close();
}

bool EXEC_COMANDO_SQL(const Value& statement, const Value& params, sql::SR_CONNECTION*& connection) {
  const platform::CallLevel callLevel("EXEC_COMANDO_SQL");
  connection = sql::SR_GETCONNECTION();
  // The active slot of an ended connection holds no object: there is nothing
  // to send the statement to.
  if (!connection) sql::SR_RUNTIMEERR("SR_CheckConnection()", sql::SR_MSG(sql::msg::NotConnected));
  Value code, position;
  const Value opcodes = sql::SR_SQLPARSE(statement, &code, &position);
  if (!opcodes.isArray() || opcodes.len() == 0)
    sql::SR_SQLPARSEERROR(code, position, std::nullopt, 0, "EXEC_COMANDO_SQL", {});
  const std::string text = sql::SR_SQLCODEGEN(opcodes, params, connection->nSystemID);
  if (!platform::memvarExists("W_VETOR_RETORNO")) platform::raiseNoVariable("W_VETOR_RETORNO");

  if (sql::isChangeStatement(text)) {
    connection->Exec(text);
    platform::memvarSet("W_VETOR_RETORNO", Value::array());
    return true;
  }
  Value rows = Value::array();
  connection->Exec(text, true, true, &rows);
  platform::memvarSet("W_VETOR_RETORNO", rows);
  connection->Execute(text);
  return true;
}

void FINAL_GRAVACAO_N_BD(bool saved) {
  if (!saved) showText("A T E N C A O, Ocorreu um erro e as Informacoes nao foram Gravadas !!!", {"OK"});
}

void MOSTRA_E_GRAVA_ERRO(const platform::Error& error) {
  const std::string report = errorReportText(error);
  if (platform::fileExists(kTraceLog)) GRAVA_ERRO_N_BD(kTraceLog, platform::tryReadFile(kTraceLog).value_or(""));
  const std::string earlier = platform::tryReadFile(kTraceLog).value_or("");
  GRAVA_ERRO_N_BD(kTraceLog, report + platform::memvarGet("V_ENTER").textOr("") + earlier);
  showText(report, {});
}

void FINAL_GRAVACAO_DADOS(bool /*saved*/) {
  // The SQL layers write their own failures into "sqlerror.log": after a
  // save there is nothing left for this routine to report.
}

}  // namespace vorel::app
