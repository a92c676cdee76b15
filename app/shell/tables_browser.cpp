// Option C of the main menu: the tables of the active connection, with
// deletion of tables and indexes and a view of a table's data.

#include "app/erp/screen_helpers.hpp"
#include "app/shell/index_screen.hpp"
#include "app/shell/main_loop.hpp"
#include "app/shell/shell_services.hpp"
#include "platform/console/console.hpp"
#include "platform/memvar/memvar.hpp"
#include "platform/value/text.hpp"
#include "source/sql/answer_shape.hpp"

namespace vorel::app {

namespace con = platform::console;

namespace {

std::string itemText(const Value& list, int i) {
  if (i < 1 || static_cast<std::size_t>(i) > list.len()) return {};
  const Value& v = list.at(static_cast<std::size_t>(i));
  return v.isText() ? v.asText() : std::string();
}

void indexBrowser(const std::string& table) {
  indexListScreen(shellServices().listIndexes(table), kRegisteredIndexRow, [&table](int current, Value& rows) {
    if (current < 1 || static_cast<std::size_t>(current) > rows.len() || !G_CONF("Confirma a Exclusao dos Indices "))
      return;
    const Value& row = rows.at(static_cast<std::size_t>(current));
    const std::string name = sql::answer::cellText(row, 1);
    G_ERRO(shellServices().dropIndex(table, platform::alltrim(name)) ? "Excluiu os Indices" : "Nao Excluiu os Indices");
    rows = shellServices().listIndexes(table);
  });
}

}  // namespace

void connectedTablesBrowser() {
  con::Console& screen = con::console();
  con::SavedRect saved = screen.save();
  std::vector<std::string> names = shellServices().listTables();
  G_MENS("Espere, processando ...");

  platform::PrivateFrame frame;
  Value list = Value::array();
  for (const auto& n : names) list.push(Value(n));
  platform::declarePrivate("WARRAY", list);
  platform::declarePrivate("W_FI_", Value(1));

  int first = 1, current = 1;
  for (;;) {
    G_MOLDUR(4, 0, 23, 79, "                                Arquivo      ", "Arquivos da Conexao Ativa");
    screen.say(23, 25, "< Total de Arquivos " + countText(static_cast<long long>(names.size())) + " >");
    std::string k;
    {
      CenturyOff century;
      // The name is padded to 15 but never cut.
      k = G_DARRAY(4, 0, 23, 79, "EADTI",
                   "ESC-Sair  Estrutura  Dados_do_Arquivo  Apagar_arquivo  apagar_Todos  Indices",
                   "SPACE(32)+WARRAY[W_FI_]+SPACE(15-LEN(WARRAY[W_FI_]))+SPACE(36)", first, current, "I");
    }
    const std::string table = itemText(list, current);
    if (k == "27") break;
    if (k == "A") {
      if (G_CONF("Confirma a Exclusao da Tabela " + platform::alltrim(table))) {
        shellServices().dropTable(table);
        break;
      }
    } else if (k == "D") {
      shellServices().browseTable(table);
    } else if (k == "T") {
      if (G_CONF("Confirma a Exclusao de Todas as Tabelas ")) {
        for (const auto& n : names) {
          G_MENS("Apagando " + n);
          shellServices().dropTable(n);
        }
        break;
      }
    } else if (k == "I") {
      indexBrowser(table);
    }
  }
  screen.restore(saved);
}

}  // namespace vorel::app
