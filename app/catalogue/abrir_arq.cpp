/*
 * Turns a table's alias into a full open request, or a file name into what the catalogue holds
 * about it. The alias decides the mode whichever overload is called: the first hands a blank alias
 * to the lookup, and the lookup hands a non-blank one back. Both take their entry from the shared
 * catalogue, but only the open by alias goes on to ABRIR_FILE.
 */
#include "app/catalogue/abrir_arq.hpp"

#include "app/catalogue/erp_catalogue.hpp"
#include "app/catalogue/key_marking.hpp"
#include "app/catalogue/table_opening.hpp"
#include "app/erp/erp_placeholders.hpp"
#include "app/erp/screen_helpers.hpp"
#include "platform/error/error_handler.hpp"
#include "platform/memvar/memvar.hpp"
#include "platform/value/text.hpp"

namespace vorel::app {

using platform::Value;

namespace {

bool blank(std::string_view text) { return platform::alltrimView(text).empty(); }

void unknownAlias(const std::string& alias) {
  G_ERRO("Nao acho o alias em abrir_arq \"" + alias + "\" em abrir_arq");
  platform::handleError(platform::Error(platform::gen::NoAlias, 1002, "BASE", "Alias does not exist", alias));
  // Only an exit hook that lets the run go on brings us here.
  G_CANCEL();
}

}  // namespace

void ABRIR_ARQ(std::string_view WALIAS, const Value& WG_ABRE, const Value& WINDEXAR, const Value& W_SHOW_MENS,
               const Value& W_FECHAR_APOS_ABRIR) {
  if (blank(WALIAS)) {
    // A blank alias makes any call a lookup; this form has nothing to give
    // the results back to.
    Value structure = WINDEXAR, alias, order, key, description, found;
    ABRIR_ARQ(WALIAS, WG_ABRE.textOr(""), structure, alias, order, key, description, found);
    return;
  }
  const std::string wanted = platform::upper(WALIAS);
  const CatalogueEntry* entry = erpCatalogue().byAlias(wanted);
  if (!entry) {
    unknownAlias(wanted);
    return;
  }
  TableOpenRequest request;
  request.attachOnly = WG_ABRE;
  request.tableBase = entry->tableBase();
  request.alias = entry->alias;
  // The caller's flag counts only when the entry has callerClose and the flag is not NIL. With an
  // entry close of "S" and a caller's "N", the request carries "N" if callerClose is set and "S"
  // if it is not.
  request.close = entry->callerClose && !W_FECHAR_APOS_ABRIR.isNil() ? W_FECHAR_APOS_ABRIR : Value(entry->close);
  request.index = WINDEXAR;
  request.indexes = entry->indexesFor(platform::memvarGet("VLINUXBD").logicalOr(false));
  if (entry->forwardsMessages) request.showMessages = W_SHOW_MENS;
  if (entry->otherDatabase) request.otherDatabase = Value("S");
  ABRIR_FILE(std::move(request));
}

void ABRIR_ARQ(std::string_view WALIAS, std::string_view file, Value& structure, Value& alias, Value& keyOrder,
               Value& key, Value& description, Value& found) {
  // On this path `file` is taken as WG_ABRE, and `key`, `description` and `found` stay as the
  // caller passed them, so `found` says nothing about the open.
  if (!blank(WALIAS)) {
    // With an alias the positions mean what the open by alias gives them.
    ABRIR_ARQ(WALIAS, Value(file), structure, alias, keyOrder);
    return;
  }
  alias = Value("");
  const CatalogueEntry* entry = erpCatalogue().byFile(platform::upper(file));
  if (!entry) {
    found = Value("N");
    return;
  }
  description = Value(entry->description);
  alias = Value(entry->alias);
  keyOrder = Value(entry->keyOrder);
  key = Value(entry->key);
  if (!entry->key.empty()) structure = ALTERAR_ESTRUTURA_PARA_CHAVE_UNICA(structure, entry->keyFields);
  found = Value("S");
}

}  // namespace vorel::app
