#include "app/shell/table_to_dbf.hpp"

#include "app/erp/screen_helpers.hpp"
#include "app/shell/alias_select.hpp"
#include "app/shell/dbf_copy.hpp"
#include "platform/console/console.hpp"
#include "platform/error/call_levels.hpp"
#include "platform/os/process.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/table/work_areas.hpp"
#include "platform/value/number_text.hpp"
#include "platform/value/text.hpp"
#include "source/sql/mgmt/catalogue_ops.hpp"

namespace vorel::app {

namespace con = platform::console;
using platform::Value;

void EXP_DO_BD_PARA_DBF(const std::string& file, const std::string& alias, const std::string& folder) {
  const platform::CallLevel callLevel("EXP_DO_BD_PARA_DBF");
  con::Console& screen = con::console();
  const std::string target = folder + "\\" + file;
  const std::string table = platform::left(file, static_cast<long long>(file.size()) - 4) + "_DBF";

  // The file is looked at only once the table is known: a name the database
  // lacks must not cost the user the file he has.
  if (!sql::SR_EXISTTABLE(Value(table))) {
    // The answer changes nothing: there is no table to copy either way.
    G_CONF("Confirma este Arquivo " + table);
    screen.say(16, 15, "Nao Achou o arquivo no banco de dados " + table);
    screen.tone(900, 10);
    screen.inkey(15);
    return;
  }

  selectAlias(alias);
  platform::WorkArea& from = platform::requireArea("EXP_DO_BD_PARA_DBF");
  screen.say(9, 10,
             "Total de Registros..: " + countText(static_cast<long long>(from.reccount())) + std::string(10, ' '));
  G_MENS("Espere, Copiando Tabela " + target + " para a pasta atual " + platform::currentDir());

  // The old file stays whole until the new copy holds every row.
  platform::dbf::TableReplacement replacement(target);
  const long long total = from.reccount();
  const std::string totalText = countText(total);
  CopyPosition at;
  RoundedValues rounded;
  try {
    copyRowsToDbf(
        from, from.structure(), replacement,
        [&](long long row) {
          G_MENS("Arquivo:" + file + "  " + " gravando " + platform::str(static_cast<double>(row), 7) +
                 " de um total " + totalText);
        },
        at, rounded);
  } catch (const platform::Error&) {
    // The new copy is dropped with the replacement; its area must not
    // outlive it.
    if (const int novo = platform::areaOfAlias("novo"); novo > 0) platform::closeArea(novo);
    throw;
  }
  replacement.commit();
  logRoundedValues("EXP_DO_BD_PARA_DBF", table, target, rounded);
  platform::dbSelectArea(from.areaNumber());
}

}  // namespace vorel::app
