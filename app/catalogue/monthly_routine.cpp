/*
 * Shows the planned steps of the monthly routine to the user, one G_ERRO message after another in
 * the order of the array, and carries out none of them: no table is opened, locked or packed here.
 */
#include "app/catalogue/daily_routines.hpp"
#include "app/erp/screen_helpers.hpp"

namespace vorel::app {

bool ROTINA_MENSAL_N_ABREAR() {
  // The steps the monthly routine is to take, shown until it takes them.
  static constexpr std::string_view kSteps[] = {
      "verificar se este mes j\xE1 foi rodado a rotina mensal",
      "Travar m001.dbf e deixar mensagem de rodando rotina mensal ou reindexando para os usuarios que acessarem o "
      "sistema",
      "Compactar arquivo - AE4 -> m674.dbf - usuarios dos itens selecionados ",
      "Compactar arquivo - AE5 -> m675.dbf - itens selecionados ",
      "Compactar arquivo - Q6  -> m536.dbf - Multi Vendas/Compras/... ",
      "Compactar arquivo - Q7  -> m537.dbf - Itens de Multi Vendas/Compras/... ",
      "Arquivo Rotinas Mensais Rodadas com o que foi efettuado "};
  for (std::string_view step : kSteps) G_ERRO(step);
  // The answer is true on every call and says only that the messages were shown.
  return true;
}

}  // namespace vorel::app
