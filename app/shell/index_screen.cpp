/*
 * Draws a framed list over the saved screen and loops on the picker until Escape, handing the
 * current position to a callback on "A". The rows live in a private variable that the row format
 * names, so the picker and the callback work on the same list.
 */
#include "app/shell/index_screen.hpp"

#include "app/erp/screen_helpers.hpp"
#include "platform/console/console.hpp"
#include "platform/memvar/memvar.hpp"
#include "platform/settings/settings.hpp"

namespace vorel::app {

namespace con = platform::console;

// setSetting answers the value it replaces; keeping that one lets the destructor restore whatever
// was in force.
CenturyOff::CenturyOff() : before_(platform::setSetting(platform::Set::Century, Value(false))) {}
CenturyOff::~CenturyOff() { platform::setSetting(platform::Set::Century, before_); }

const char* const kRegisteredIndexRow =
    "\"  \"+LEFT(WARRAY[W_FI_,1]+SPACE(12),12)+\" \"+LEFT(WARRAY[W_FI_,2]+SPACE(15),15)+\" \"+"
    "LEFT(WARRAY[W_FI_,3],44)+\" \"";

void indexListScreen(Value rows, const std::string& rowFormat,
                     const std::function<void(int current, Value& rows)>& onDelete) {
  con::Console& screen = con::console();
  con::SavedRect saved = screen.save();
  platform::PrivateFrame frame;
  Value& list = platform::declarePrivate("WARRAY", std::move(rows));
  platform::declarePrivate("W_FI_", Value(1));
  G_MENS("Espere, processando ...");
  int first = 1, current = 1;
  for (;;) {
    G_MOLDUR(8, 0, 23, 79, "  Arquivo      Indice          Chave    ", "Indices da Conexao Ativa");
    screen.say(23, 25, "< Total de Indices " + countText(static_cast<long long>(list.len())) + " >");
    std::string k;
    {
      // The block ends before onDelete runs, so the callback works under the caller's century
      // setting.
      CenturyOff century;
      k = G_DARRAY(8, 0, 23, 79, "AT", "ESC-Sair       Apagar_Indices", rowFormat, first, current);
    }
    if (k == "27") break;
    if (k == "A") onDelete(current, list);
  }
  screen.restore(saved);
}

}  // namespace vorel::app
