#include "app/catalogue/table_opening.hpp"

#include "app/erp/erp_placeholders.hpp"
#include "app/erp/screen_helpers.hpp"
#include "platform/console/console.hpp"
#include "platform/error/call_levels.hpp"
#include "platform/error/error.hpp"
#include "platform/expr/expr.hpp"
#include "platform/memvar/memvar.hpp"
#include "platform/os/file.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/value/text.hpp"
#include "source/sql/mgmt/catalogue_ops.hpp"
#include "source/sql/mgmt/naming_blocks.hpp"

namespace vorel::app {

using platform::memvarGet;
using platform::Value;

namespace {

namespace con = platform::console;

// The last position whose file the NTX storage keeps for the order list.
constexpr std::size_t kMaxOrderFiles = 15;

bool isS(const Value& v) { return v.isText() && v.asText() == "S"; }
bool isN(const Value& v) { return v.isText() && v.asText() == "N"; }

[[noreturn]] void unsupported(const std::string& what) {
  throw platform::Error(platform::gen::Unsupported, 0, "CATALOGUE", "Not available yet: " + what, "ABRIR_FILE");
}

// Group switches and the aliases each lets come from the other database.
constexpr std::pair<std::string_view, std::string_view> kOtherDatabaseGroups[] = {
    {"V_CLIENTE_IMP_EXP_DE_OUTRA_DATABASE", "CL-CS-RL-RN-ET-RV-CC-CE-RC-R8"},
    {"V_FORNECEDOR_IMP_EXP_DE_OUTRA_DATABASE", "FO-FC-R8-ET"},
    {"V_ITEM_IMP_EXP_DE_OUTRA_DATABASE", "IT-GU-GI-UD-FB-ST-DV-SG-A2"},
    {"V_PESSOA_IMP_EXP_DE_OUTRA_DATABASE", "VE-ET-PS-DO-VS-R8"},
};

// The tag of the index at a position of the list (from 1): "01" ... "10".
std::string positionTag(std::size_t position) {
  return std::string(1, static_cast<char>('0' + position / 10)) + static_cast<char>('0' + position % 10);
}

// Whether the table's registry rows hold the bag's indexes (IDXNAME_ is
// the bag's name as the naming blocks map it).
bool bagRegistered(const Value& rows, const std::string& bag) {
  const std::string name = sql::mappedBagName(bag);
  for (const Value& row : *rows.asArray())
    if (row.isArray() && row.len() >= 1 && platform::equalsNoCase(platform::alltrim(row.at(1).textOr("")), name))
      return true;
  return false;
}

// The SQL storage: the table in the next free area through the SQL
// work-area driver, then its orders. The bag counts as there when its
// indexes are registered: a bag has no table of its own on the server, so
// probing for one would never find it and a table whose indexes were made
// would open without orders. Indexes registered under other bags are left
// alone: nothing is made over them and nothing attached.
void openInBag(const TableOpenRequest& request, const std::string& table, bool otherDatabase) {
  const std::string driver = memvarGet("VSQLAREA_DBFCDX").textOr("SQLAREA");
  const int connection = otherDatabase ? static_cast<int>(memvarGet("NCNN_OUTRA_DATABASE").numberOr(0)) : 0;
  platform::dbSelectArea(0);
  platform::dbUseArea(false, driver, table, request.alias, !isS(request.exclusive), false, {}, connection);
  if (request.indexes.empty()) return;

  const std::string bag = table + "_x";
  const Value registered = otherDatabase ? Value::array() : sql::SR_LISTINDEX(Value(table));
  if (otherDatabase || bagRegistered(registered, bag)) {
    platform::OrdListAdd(bag);
    return;
  }
  if (registered.len() > 0) return;
  for (std::size_t i = 0; i < request.indexes.size(); ++i) {
    const CatalogueIndex& ix = request.indexes[i];
    // A position whose key the catalogue lacks cannot be made; the ones
    // after it keep their position's tag, as the ERP's own bags have them.
    if (!ix.key) continue;
    if (!isN(request.showMessages)) M_ABREAR(2);
    platform::OrderCondition condition;
    condition.startRecord = platform::RecNo();
    platform::OrdCondSet(condition);
    platform::OrdCreate(bag, positionTag(i + 1), *ix.key, platform::compileBlock(*ix.key));
  }
}

}  // namespace

bool readsOtherDatabase(std::string_view alias, const Value& flag) {
  if (!isS(memvarGet("V_USAR_ARQ_IMP_EXP_DE_OUTRA_DATABASE")) || !isS(flag)) return false;
  for (auto [groupSwitch, aliases] : kOtherDatabaseGroups)
    if (isS(memvarGet(groupSwitch)) && aliases.find(alias) != std::string_view::npos) return true;
  return false;
}

Value indexRows(const std::vector<CatalogueIndex>& indexes) {
  Value rows = Value::array();
  for (const CatalogueIndex& ix : indexes)
    if (ix.key) rows.push(Value::array({Value(ix.bag), Value(*ix.key)}));
  return rows;
}

void M_ABREAR(int kind) {
  const Value seq(static_cast<long long>(memvarGet("WSEQUE").numberOr(0)) + 1);
  platform::memvarSet("WSEQUE", seq);
  const std::string text =
      std::string("Espere, ") + (kind == 1 ? "abrindo o arquivo" : "criando o indice") + " " + countText(seq);
  const double imet = memvarGet("WPAR_IMET").numberOr(0);
  if (imet == 1 || imet == 50)
    G_MENS(text);
  else
    con::console().say(13, 39 - static_cast<int>(text.size() / 2), text);
}

void FIM(std::string_view table) {
  G_MENS("Nao encontrou o arquivo " + std::string(table));
  con::console().tone(900, 15);
  con::console().inkey(0);
  G_FIM();
}

void CRIAR_INDICES_NTX(const TableOpenRequest& request, std::string_view W_OUTRO_DIRETORIO) {
  const platform::CallLevel callLevel("CRIAR_INDICES_NTX");
  const Value close = isS(request.attachOnly) ? Value("N") : request.close;
  platform::dbUseArea(true, {}, request.tableBase, request.alias, !isS(request.exclusive));

  std::vector<std::string> files;
  for (std::size_t i = 0; i < request.indexes.size(); ++i) {
    const CatalogueIndex& ix = request.indexes[i];
    const std::string file = std::string(W_OUTRO_DIRETORIO) + ix.bag;
    const bool present = platform::fileExists(file + ".ntx");
    if (!ix.key) {
      // A position whose key the catalogue lacks cannot be made: the file
      // the ERP left is attached as it is, and without one the position is
      // skipped (the orders after it move up; their files keep their names).
      if (!present) continue;
    } else if (isN(request.attachOnly) && (isS(request.index) || !present)) {
      if (!isN(request.showMessages)) M_ABREAR(2);
      platform::OrdCreate(file, {}, *ix.key, platform::compileBlock(*ix.key));
    }
    if (i < kMaxOrderFiles) files.push_back(file);
  }

  if (!isS(close) && !request.indexes.empty() && request.indexes.size() <= kMaxOrderFiles) {
    platform::OrdListClear();
    for (const std::string& file : files) platform::OrdListAdd(file);
  }
  if (!request.indexes.empty()) {
    platform::dbSelectArea(request.alias);
    platform::OrdSetFocus(Value(1));
  }
}

void ABRIR_FILE(TableOpenRequest request) {
  const platform::CallLevel callLevel("ABRIR_FILE");
  const bool otherDatabase = readsOtherDatabase(request.alias, request.otherDatabase);
  if (isS(memvarGet("V_RET_DADOS_INDICES_DA_TABELA"))) {
    platform::memvarSet("W_ARRAY_COM_OS_INDICES", indexRows(request.indexes));
    return;
  }
  const bool sqlStorage = memvarGet("VLINUXBD").logicalOr(false);

  if (!isS(request.index)) request.index = Value("N");
  if (isS(request.attachOnly))
    request.close = Value("N");
  else if (!isN(request.showMessages))
    M_ABREAR(1);

  const std::string table = sqlStorage ? request.tableBase + "_dbf" : request.tableBase;
  if (!otherDatabase && !(sqlStorage ? sql::SR_EXISTTABLE(Value(table)) : platform::fileExists(table + ".dbf"))) {
    FIM(table);
    return;  // only when an installed exit hook lets the run go on
  }

  if (sqlStorage) {
    openInBag(request, table, otherDatabase);
  } else if (memvarGet("VRDDCDX").logicalOr(false)) {
    unsupported("DBF storage with one compound index bag per table (no such driver)");
  } else {
    platform::dbSelectArea(0);
    if (!request.indexes.empty()) {
      TableOpenRequest ntx = request;
      if (isS(request.attachOnly)) {
        ntx.close = Value("N");
        ntx.index = Value("N");
      }
      CRIAR_INDICES_NTX(ntx, "");
    } else {
      platform::dbUseArea(false, {}, table, request.alias, true);
    }
  }

  if (isS(request.close)) A1_CLOS_(request.alias);
}

}  // namespace vorel::app
