/*
 * Checks the indexes of the connected database's tables and keeps one result row per table in a
 * temporary table, which a dialog then shows. checkAllTables drives a run: it lists the tables,
 * has checkTable append a row for each one examined, filters the rows and opens the dialog. The
 * button actions start from the current row of that table, or change its filter, and share
 * W_FILTROU with the run. The dialog calls them by name as texts, so registerIndexTools has to run
 * before a button can work.
 */
#include "app/shell/index_tools.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/catalogue/abrir_arq.hpp"
#include "app/erp/erp_placeholders.hpp"
#include "app/erp/screen_helpers.hpp"
#include "app/shell/alias_select.hpp"
#include "app/shell/index_screen.hpp"
#include "app/shell/key_checks.hpp"
#include "platform/console/get.hpp"
#include "platform/expr/expr.hpp"
#include "platform/expr/function_registry.hpp"
#include "platform/memvar/memvar.hpp"
#include "platform/settings/settings.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/table/work_areas.hpp"
#include "platform/value/number_text.hpp"
#include "platform/value/text.hpp"
#include "source/sql/mgmt/catalogue_ops.hpp"
#include "source/sqlarea/driver/area_functions.hpp"

namespace vorel::app {

using platform::Value;

namespace {

constexpr std::string_view kResults = "tmp_arq_ind";
// The index name is padded and then cut to 12, so the key starts in the same column for short and
// long names. The rows shown with this format have two elements, {bag, key}.
constexpr const char* kCatalogueIndexRow = "\"  \"+left(warray[w_fi_,1]+space(12),12)+\" \"+warray[w_fi_,2]+\" \"";

Value fieldRow(const char* name, const char* type, int length) {
  return Value::array({Value(name), Value(type), Value(length), Value(0)});
}

// The result table's fields; the primary-key check adds its own column.
Value resultFields(bool primaryKeys) {
  Value fields = Value::array({fieldRow("arquivo", "C", 15), fieldRow("alias", "C", 3), fieldRow("ajustou", "C", 1)});
  if (primaryKeys) fields.push(fieldRow("primary", "C", 1));
  fields.push(fieldRow("descricao", "M", 10));
  return fields;
}

// Tables open shared unless the Exclusive setting is on; a setting without a logical value counts
// as off.
bool sharedByDefault() { return !platform::setting(platform::Set::Exclusive).logicalOr(false); }

// A row of a table the catalogue does not know has no alias: there is
// nothing of it open to close.
void closeAlias(std::string_view alias) {
  if (platform::alltrimView(alias).empty()) return;
  // An alias without a positive area number is passed over, so a caller need not know whether it
  // is still open.
  if (const int area = platform::areaOfAlias(alias); area > 0) platform::closeArea(area);
}

// A field of the current row of the result table, trimmed.
std::string resultField(std::string_view name) {
  // The field read works on the selected area, so the result table is selected first. It stays
  // selected afterwards, which callers must allow for.
  selectAlias(kResults);
  return platform::alltrim(platform::FieldGetByName(name).textOr(""));
}

void filterResults(const std::string& condition) {
  selectAlias(kResults);
  // The condition is given both as a compiled block and as its text. Setting a filter does not
  // move the record pointer, so dbGoTop is needed to leave a row the new filter hides.
  platform::dbSetFilter(platform::compileBlock(condition), condition);
  platform::dbGoTop();
}

// The catalogue's {bag, key} rows of an alias, from the catalogue's
// index-list mode, which opens nothing.
Value catalogueIndexes(const std::string& alias) {
  platform::PrivateFrame frame;
  platform::declarePrivate("W_ARRAY_COM_OS_INDICES", Value::array());
  // The destructor sets the mode back to "N" even when ABRIR_ARQ raises; otherwise later openings
  // would still run in list mode. It runs after the return value has been read and before the
  // private frame ends.
  struct ListMode {
    ListMode() { platform::memvarSet("V_RET_DADOS_INDICES_DA_TABELA", Value("S")); }
    ~ListMode() { platform::memvarSet("V_RET_DADOS_INDICES_DA_TABELA", Value("N")); }
  } mode;
  ABRIR_ARQ(alias, Value("N"), Value("S"));
  return platform::memvarGet("W_ARRAY_COM_OS_INDICES");
}

struct Lookup {
  Value structure, alias{""}, order{0}, key{""}, description{""}, found{""};
};

// The catalogue's facts of a table file; `structure` comes back key-marked.
Lookup lookUp(const std::string& file, Value structure) {
  Lookup l;
  l.structure = std::move(structure);
  // The alias is empty here, so the file name identifies the table. The facts come back through
  // the members passed as arguments.
  ABRIR_ARQ("", file, l.structure, l.alias, l.order, l.key, l.description, l.found);
  return l;
}

// One table of a check: its catalogue lookup, its log and, in the
// primary-key check, the key comparison, written as a row of the results.
void checkTable(const std::string& table, bool primaryKeys) {
  platform::dbUseArea(true, "SQLAREA", table, "tmp_aaa", sharedByDefault(), false);
  // The key check reads the structure twice: the lookup marks the first one, and the comparison
  // needs a second one that carries no marks.
  const Value structure = primaryKeys ? sqlarea::SR_DBSTRUCT() : platform::dbStruct();
  const Value current = primaryKeys ? sqlarea::SR_DBSTRUCT() : Value();
  // Cuts the four characters of the "_DBF" ending: M206_DBF gives M206, which is then looked up as
  // M206.dbf.
  const std::string base = platform::left(table, static_cast<long long>(table.size()) - 4);
  if (primaryKeys) G_ERRO(base);
  const Lookup found = lookUp(base + ".dbf", structure);
  const std::string alias = found.alias.textOr("");
  // The first character of the log is the row's flag. A table that does not exist gets a log
  // starting with a separate "N", so ajustou becomes "N" and descricao keeps the whole text, that
  // letter included.
  const std::string log = sql::SR_EXISTTABLE(Value(table)) ? AJUSTAR_INDICES_DA_TABELA_BD(table, alias, "N")
                                                           : "N" + std::string("Nao Achou a Tabela ") + table;
  // In the plain index check the && stops before the comparison, since current is then an empty
  // value.
  const bool keyDiffers =
      primaryKeys && CONFERIR_E_ALTERAR_ESTRUTURA_PARA_CHAVE_UNICA(table, found.structure, found.key, current);
  closeAlias("tmp_aaa");

  // The steps above open and close other areas, so the result table must be selected again before
  // the append and the field writes.
  selectAlias(kResults);
  platform::dbAppend();
  platform::FieldPutByName("arquivo", Value(base));
  platform::FieldPutByName("alias", Value(alias));
  platform::FieldPutByName("ajustou", Value(platform::left(log, 1)));
  if (primaryKeys) platform::FieldPutByName("primary", Value(keyDiffers ? "S" : "N"));
  platform::FieldPutByName("descricao", Value(log));
}

// The list dialog's arguments, in this order: module, title, top, left,
// bottom, right, work area, order, condition, header, row format, footer,
// bottom line, the column titles, then the buttons as rows {key, caption,
// action, picture, {hints}}. What the dialog makes of the titles, pictures
// and hints is the ERP's.
std::vector<Value> dialogArguments() {
  // The third element of each row is evaluated as a text, so it must match a name registered in
  // registerIndexTools; the two differ only in case.
  const Value buttons = Value::array({
      Value::array({"I", "&Indices_na_tabela", "indices_tabela_n_bd()", "EDIT",
                    Value::array({"Visualizar Cliente na Rota", "Visualizar Cliente na Rota", "Visualiza"})}),
      Value::array({"N", "indices_no_&Vorel", "indices_no_vorel_n_bd()", "BRWADD",
                    Value::array({"Incluir Cliente na Rota", "Incluir Cliente na Rota", "Incluir"})}),
      Value::array({"F", "&Filtrar", "indices_filtrar_n_bd()", "DBF",
                    Value::array({"Incluir Cliente na Rota", "Incluir Cliente na Rota", "Incluir"})}),
      Value::array({"R", "&Reindexar", "indices_para_filtrar_n_bd()", "DELETE",
                    Value::array({"Incluir Cliente na Rota", "Incluir Cliente na Rota", "Incluir"})}),
  });
  // The row format reads fields of tmp_arq_ind by name, and the bottom line reads wQtdeFO, which
  // checkAllTables fills before the dialog opens. Renaming either means changing these texts too.
  return {Value("M52"), Value("M52-Conferencia de Indices dos Arquivo do Sistema"), Value(4), Value(0), Value(23),
          Value(79), Value(std::string(kResults)), Value(1), Value("!eof()"),
          Value("    Arquivo           Alias         Ajustar ? "),
          Value("\"    \"+arquivo+\"      \"+alias+\"            \"+Ajustou+\"    \""),
          // The ERP's footer text is not known to this program.
          Value(""), Value("\"Documentos.: \"+alltrim(str(wQtdeFO,8))+\" <<<\""),
          Value::array({"Código", "Endereço do Cliente", "Bairro do Cliente", "Cidade do Cliente", "UF"}), buttons};
}

// Runs one whole check; the flag adds the key comparison, its column and a second filter
// condition. A refused question skips straight to reopening the user's tables, and the answer is
// false either way.
bool checkAllTables(bool primaryKeys) {
  platform::PrivateFrame frame;
  // Private variables can be reached by name from functions called further down, so the button
  // actions see these two while the dialog is up.
  platform::declarePrivate("W_FILTROU", Value("S"));
  platform::declarePrivate("WQTDEFO", Value(0));
  const char* question = primaryKeys ? "Confirma conferir Indices e Chave Primarias de todas as tabelas"
                                     : "Confirma conferir todos os Indices de todas as tabelas";
  if (G_CONF(question)) {
    const Value progress = ATIVAR_SAIR_MODULO();
    const std::vector<std::string> names = sql::SR_LISTTABLES();
    // This closes the user's own tables as well, which is why the function ends by reopening them.
    platform::dbCloseAll();
    // The one order created here, on arquivo, is the one that OrdSetFocus(1) selects after the
    // loop.
    CRIA_TMP(resultFields(primaryKeys), "TMP_ARQ_IND", Value(), Value::array({Value::array({"001", "arquivo"})}));
    // The total includes the tables skipped below, and those also show in the progress line before
    // they are passed over.
    const std::string total = countText(static_cast<long long>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string& name = names[i];
      G_LENDO("Lendo " + countText(static_cast<long long>(i + 1)) + " de um total de " + total + "  " + name);
      // Leaving early keeps the rows collected so far; the code after the loop shows them like a
      // full result.
      if (G_SAI().logicalOr(false)) break;
      // The SQL layer's own catalogue tables are no ERP tables.
      if (platform::upper(platform::left(name, 2)) == "SR") continue;
      checkTable(name, primaryKeys);
    }
    selectAlias(kResults);
    // LastRec counts all records whatever the filter, so the bottom line gives the number of
    // tables examined and not the number of rows shown.
    platform::memvarSet("WQTDEFO", Value(static_cast<long long>(platform::LastRec())));
    platform::OrdSetFocus(Value(1));
    platform::dbGoTop();
    DESATIVAR_SAIR_MODULO(progress);
    platform::console::clearGets();
    // The first view holds the rows to adjust, in step with W_FILTROU set to "S" below. In the key
    // check a row with ajustou "N" and primary "S" is shown too.
    filterResults(primaryKeys ? "ajustou=\"S\" .OR. primary=\"S\"" : "ajustou=\"S\"");
    platform::memvarSet("W_FILTROU", Value("S"));
    // ErpArgs is built from a pointer and a length, so the vector is held in a local that lives
    // through the dialog call.
    const std::vector<Value> arguments = dialogArguments();
    erpFunctions().TELA_DIALOG_N_PADRAO(ErpArgs(arguments.data(), arguments.size()));
    closeAlias(kResults);
  }
  ABRE_ARQ_USUARIO_INICIO_N_FILES4();
  return false;
}

// Leaves the rows untouched, so the same list comes up again after the message.
void notOffered(int, Value&) { G_ERRO("nao disponivel"); }

}  // namespace

bool CONFERIR_E_AJUSTAR_INDICES_N_BD() { return checkAllTables(false); }

bool AJUSTAR_INDICES_PRIMARY_KEY__N_BD() { return checkAllTables(true); }

void INDICES_TABELA_N_BD() {
  const std::string table = platform::lower(resultField("arquivo")) + "_dbf";
  Value rows = sql::SR_LISTINDEX(Value(table));
  // Only an array can be sorted; an answer of another kind goes to the list screen as it is.
  if (rows.isArray()) {
    std::vector<Value>& list = *rows.asArray();
    // By index name, then physical name: the tags of one bag share the name.
    std::sort(list.begin(), list.end(), [](const Value& a, const Value& b) {
      return std::pair(a.at(1).textOr(""), a.at(2).textOr("")) < std::pair(b.at(1).textOr(""), b.at(2).textOr(""));
    });
  }
  indexListScreen(rows, kRegisteredIndexRow, notOffered);
}

void INDICES_NO_VOREL_N_BD() {
  const std::string base = platform::lower(resultField("arquivo"));
  // The lookup takes the table's structure along with its file name, so the table is opened
  // briefly under an alias of its own and closed again first.
  platform::dbUseArea(true, "SQLAREA", base + "_dbf", "tmp_aaa5", sharedByDefault(), false);
  const Value structure = platform::dbStruct();
  closeAlias("tmp_aaa5");
  const Lookup found = lookUp(base + ".dbf", structure);
  indexListScreen(catalogueIndexes(found.alias.textOr("")), kCatalogueIndexRow, notOffered);
}

void INDICES_FILTRAR_N_BD() {
  // The flag names the view now shown, and each press turns it over: from "S" it becomes "N" and
  // the rows with "N" appear, and the next press goes back.
  const bool showingToAdjust = platform::memvarGet("W_FILTROU").textOr("") == "S";
  platform::memvarSet("W_FILTROU", Value(showingToAdjust ? "N" : "S"));
  filterResults(showingToAdjust ? "ajustou=\"N\"" : "ajustou=\"S\"");
}

// Rebuilds a table's indexes from the catalogue. The catalogue's keys and the registered names are
// both read before the first drop, because the later loops work from them. When the catalogue has
// no index for the alias, nothing is dropped or created.
void INDICES_PARA_FILTRAR_N_BD() {
  const std::string table = platform::lower(resultField("arquivo")) + "_dbf";
  const std::string alias = resultField("alias");
  // For the row M206 the table is m206_dbf and the bag M206_DBF_X.
  const std::string bag = platform::upper(table) + "_X";

  const Value indexes = catalogueIndexes(alias);
  ABRIR_ARQ(alias, Value("N"), Value("S"));
  if (indexes.len() > 0) {
    const Value registered = sql::SR_LISTINDEX(Value(table));
    // The alias has to be free before it is used again, and the opening below is exclusive (its
    // shared argument is false), so the earlier opening must go first.
    closeAlias(alias);
    platform::dbUseArea(true, platform::memvarGet("VSQLAREA_DBFCDX").textOr("SQLAREA"), table, alias, false, false);
    platform::OrdListAdd(bag);
    sql::SR_DROPINDEX(Value(bag));
    for (std::size_t i = 1; i <= registered.len(); ++i) {
      const std::string name = registered.at(i).at(1).textOr("");
      G_MENS("apagar indice " + name);
      sql::SR_DROPINDEX(Value(name));
    }
    closeAlias(alias);
    // Without registered indexes the opening makes the catalogue's own.
    ABRIR_ARQ(alias, Value("N"), Value("S"));
    for (std::size_t i = 1; i <= indexes.len(); ++i) {
      const std::string key = indexes.at(i).at(2).textOr("");
      // RecNo, OrdCondSet and OrdCreate act on the selected area, so the table is selected before
      // they are called.
      selectAlias(alias);
      platform::OrderCondition condition;
      condition.startRecord = platform::RecNo();
      platform::OrdCondSet(condition);
      platform::OrdCreate(bag, platform::strZero(static_cast<double>(i), 2), key, platform::compileBlock(key));
    }
  }
  // Reached with and without catalogue indexes, so the table opened above is closed in both cases.
  closeAlias(alias);
}

void registerIndexTools() {
  // Wraps a plain function in the form the library calls: the arguments are ignored and an empty
  // value is answered. The pointer is captured by copy, since the wrapper is used after this
  // function has returned.
  const auto action = [](void (*fn)()) {
    return [fn](std::span<const Value>) {
      fn();
      return Value();
    };
  };
  platform::registerFunction("INDICES_TABELA_N_BD", 0, 0, action(INDICES_TABELA_N_BD));
  platform::registerFunction("INDICES_NO_VOREL_N_BD", 0, 0, action(INDICES_NO_VOREL_N_BD));
  platform::registerFunction("INDICES_FILTRAR_N_BD", 0, 0, action(INDICES_FILTRAR_N_BD));
  platform::registerFunction("INDICES_PARA_FILTRAR_N_BD", 0, 0, action(INDICES_PARA_FILTRAR_N_BD));
}

}  // namespace vorel::app
