// The index tools on both servers, with stand-ins for the ERP's functions:
// a real temporary DBF table for CRIA_TMP, a list dialog that records its
// arguments and presses buttons, and progress functions that record what
// they were told. The copied DBF files are read back with dbfread.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/catalogue/abrir_arq.hpp"
#include "app/erp/erp_functions.hpp"
#include "app/shell/index_tools.hpp"
#include "app/shell/table_to_dbf.hpp"
#include "platform/dbf/dbfntx_driver.hpp"
#include "platform/expr/expr.hpp"
#include "source/sql/mgmt/catalogue_ops.hpp"
#include "tests/app/catalogue/sql_catalogue_db_fixture.hpp"
#include "tests/support/shell_command.hpp"

namespace vorel::app::testing {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;
using sqlarea::dbtest::field;

// The stand-ins of the ERP functions that the checks call, and what they
// were given.
struct ErpFakes {
  // Filled by G_LENDO, one text a call, so its size also tells how many tables a check got through
  // before it stopped.
  Texts progress;   // G_LENDO
  int leaveAt = 0;  // G_SAI answers true at this call (0: never)
  int leaveCalls = 0;
  std::vector<Value> closedDialogs;  // DESATIVAR_SAIR_MODULO
  std::vector<Value> dialog;         // TELA_DIALOG_N_PADRAO's arguments
  std::function<void()> inDialog;    // what the user does in the list dialog
  int reopened = 0;                  // ABRE_ARQ_USUARIO_INICIO_N_FILES4
  std::vector<Value> tempTable;      // CRIA_TMP's arguments

  // Puts the recording lambdas into erpFunctions(). They capture this, so the object has to stay
  // where it is while they are installed; a test that assigns a fresh ErpFakes to the member keeps
  // that address.
  void install() {
    ErpFunctions& f = erpFunctions();
    // The 7 is a token: DESATIVAR_SAIR_MODULO records what it is given, and the index check's test
    // expects that same 7 back, which ties the closing call to the opening one.
    f.ATIVAR_SAIR_MODULO = [](ErpArgs) { return Value(7); };
    f.CRIA_TMP = [this](ErpArgs a) {
      tempTable.assign(a.begin(), a.end());
      // The table is made for real in the current directory from the caller's structure and stays
      // open and selected. Its file outlives the area, which is what lets results() open it again
      // after a check has closed its own.
      platform::dbCreate("tmp_arq_ind", a[0], "DBFNTX");
      platform::dbUseArea(true, "DBFNTX", "tmp_arq_ind", "tmp_arq_ind", false);
      // Each entry of the fourth argument is an order's name and its key, counted from 1: {"001",
      // "arquivo"} makes order 001 on arquivo in the bag tmp001.
      for (const Value& index : *a[3].asArray())
        platform::OrdCreate("tmp" + index.at(1).asText(), index.at(1).asText(), index.at(2).asText());
      return Value();
    };
    f.G_LENDO = [this](ErpArgs a) {
      progress.push_back(a[0].asText());
      return Value();
    };
    // The count goes up before the comparison, so the first call is 1 and leaveAt = 0 never
    // matches. Since the test is for equality, the answer is true for one call and false again
    // after it.
    f.G_SAI = [this](ErpArgs) { return Value(++leaveCalls == leaveAt); };
    f.DESATIVAR_SAIR_MODULO = [this](ErpArgs a) {
      closedDialogs.push_back(a[0]);
      return Value();
    };
    f.TELA_DIALOG_N_PADRAO = [this](ErpArgs a) {
      // The arguments are stored before inDialog runs, because the tests' callbacks read the
      // dialog's expressions and button actions from them.
      dialog.assign(a.begin(), a.end());
      if (inDialog) inDialog();
      return Value();
    };
    f.ABRE_ARQ_USUARIO_INICIO_N_FILES4 = [this](ErpArgs) {
      ++reopened;
      return Value();
    };
  }
};

// A row of tmp_arq_ind: arquivo, alias, ajustou, primary (or ""), descricao.
using ResultRow = Texts;

// Runs the index tools against a server's catalogue database with the fakes in place of the ERP.
// SetUp prepares the driver, the settings and the fakes; a test then queues keys on the console,
// calls a check or presses a button, and looks at the fakes, the status texts, the temporary DBF
// and the SR_ tables. Areas are shared state: several helpers select or leave selected the area
// the next call works on.
class IndexToolsDb : public SqlCatalogueDb {
 protected:
  void SetUp() override {
    SqlCatalogueDb::SetUp();
    // A skip or a fatal failure in the base SetUp returns from that function alone, so it is asked
    // for here before console_ and the driver are used.
    if (IsSkipped() || HasFatalFailure()) return;
    platform::registerDbfntxDriver();
    // With Deleted on, moving through a table passes over rows marked as deleted; the DBF copy
    // test counts on this for the record it deletes.
    platform::setSetting(platform::Set::Deleted, Value(true));
    registerIndexTools();
    // The scope has to exist before install() writes into the function table, and TearDown ends it
    // once the areas are closed.
    erp_.emplace();
    fakes.install();
    // Collects the status line at each presentation. Blank lines and a text equal to the last one
    // kept are dropped, so redraws add nothing, while a text that comes back after a different one
    // is recorded again.
    console_->backend().onPresent = [this](const con::Screen& s) {
      const std::string text = platform::alltrim(s.rowText(kStatusRow));
      if (!text.empty() && (status.empty() || status.back() != text)) status.push_back(text);
    };
  }
  void TearDown() override {
    // The work areas are closed first, while the base fixture they rest on is still up; its own
    // TearDown comes last.
    platform::dbCloseAll();
    erp_.reset();
    SqlCatalogueDb::TearDown();
  }

  // Goes through the SQLAREA driver, so the table is made on the server and not as a file, unlike
  // the DBFNTX result table.
  void makeTable(const std::string& file, const Value& structure) { platform::dbCreate(file, structure, "SQLAREA"); }
  // These columns are the ones the catalogue's three US keys are built from: C001, C002, and C004
  // with C002.
  void makeUsers() {
    makeTable("m001_dbf",
              Value::array({field("C001", "C", 3, 0), field("C002", "C", 20, 0), field("C004", "C", 2, 0)}));
  }
  // The three tables the checks find besides the SQL layer's: two of the
  // catalogue (US with a key, CG without) and one it does not know.
  void makeThreeTables() {
    makeUsers();
    makeTable("m226_dbf", Value::array({field("C524", "C", 1, 0)}));
    makeTable("x123_dbf", Value::array({field("C001", "C", 3, 0)}));
  }

  // The rows the check left in its temporary table, in arquivo order.
  static std::vector<ResultRow> results() {
    // Opens the DBF a second time under an alias of its own, so it works after the check has
    // closed tmp_arq_ind. Call it once the check is over; within the dialog visibleFiles() reads
    // the open area instead.
    std::vector<ResultRow> out;
    EXPECT_TRUE(platform::dbUseArea(true, "DBFNTX", "tmp_arq_ind", "results", false));
    // The index check's table has no primary column and the key check's has one. Without it the
    // row gets "" in that place, so both kinds of result compare as rows of five texts.
    const bool primary = platform::FieldPos("primary") > 0;
    for (platform::dbGoTop(); !platform::Eof(); platform::dbSkip()) {
      ResultRow r;
      for (const char* name : {"arquivo", "alias", "ajustou"})
        r.push_back(platform::alltrim(platform::FieldGetByName(name).asText()));
      r.push_back(primary ? platform::FieldGetByName("primary").asText() : "");
      r.push_back(platform::FieldGetByName("descricao").asText());
      out.push_back(r);
    }
    platform::dbCloseArea();
    // The rows are read in the order they were written, which follows the server's list of tables;
    // sorting makes the expected lists the same on both servers.
    std::sort(out.begin(), out.end());
    return out;
  }
  // The rows of tmp_arq_ind that its filter lets through.
  static Texts visibleFiles() {
    Texts out;
    // Selects the open area by its alias, so the filter set on it applies to the moves below. The
    // area stays selected and stands at its end afterwards.
    EXPECT_TRUE(platform::dbSelectArea("tmp_arq_ind"));
    for (platform::dbGoTop(); !platform::Eof(); platform::dbSkip())
      out.push_back(platform::alltrim(platform::FieldGetByName("arquivo").asText()));
    return out;
  }
  // A result table holding one row, as the dialog's buttons find it.
  void oneResultRow(const std::string& file, const std::string& alias) {
    // Calls the fake directly to get the same open table a check would have, without a primary
    // column. This also overwrites fakes.tempTable with these arguments.
    erpFunctions().CRIA_TMP(
        std::array<Value, 4>{Value::array({field("arquivo", "C", 15, 0), field("alias", "C", 3, 0),
                                           field("ajustou", "C", 1, 0), field("descricao", "M", 10, 0)}),
                             Value("TMP_ARQ_IND"), Value(), Value::array({Value::array({"001", "arquivo"})})});
    platform::dbAppend();
    platform::FieldPutByName("arquivo", Value(file));
    platform::FieldPutByName("alias", Value(alias));
    // Leaves the area selected and standing on the row, since the button functions are pressed
    // without arguments and find their table through it.
    platform::dbGoTop();
  }
  // Compiles and evaluates the action as the text it is in the dialog's button list, so a name or
  // a syntax the expression compiler does not take would show up here.
  static void press(const char* action) { platform::compileExpr(action).eval(); }

  // The table's name is compared as given, so callers pass it in the upper case the registry
  // holds, such as M001_DBF. Ordering by bag and tag number makes the result fit to compare whole.
  std::vector<Texts> registry(const std::string& table) {
    return rows(*conn_, "SELECT IDXNAME_, TAG_, IDXKEY_ FROM SR_MGMNTINDEXES WHERE TABLE_ = '" + table +
                            "' ORDER BY IDXNAME_, TAGNUM_");
  }
  std::string physicalName(const std::string& table, const std::string& bag) {
    auto r = rows(*conn_,
                  "SELECT PHIS_NAME_ FROM SR_MGMNTINDEXES WHERE TABLE_ = '" + table + "' AND IDXNAME_ = '" + bag + "'");
    // With several tags in the bag the first row returned is taken; an empty text means the bag is
    // not registered, which callers assert against before they use the name.
    return r.empty() ? "" : platform::alltrim(r[0][0]);
  }
  // Where the trace first drops the index of that physical name.
  static std::size_t dropAt(const std::string& sent, const std::string& physical) {
    // Looks at one DROP INDEX at a time and searches for the name up to the end of that line, so a
    // mention in another statement does not count. The physical name is put in upper case here,
    // and the caller must have done the same to the trace. On a last line without a newline the
    // length runs past the end and substr stops at the text's end.
    for (auto at = sent.find("DROP INDEX"); at != std::string::npos; at = sent.find("DROP INDEX", at + 1))
      if (sent.substr(at, sent.find('\n', at) - at).find(platform::upper(physical)) != std::string::npos) return at;
    return std::string::npos;
  }
  // Compares whole texts as trimmed by SetUp's hook: a message that is part of a longer line does
  // not match.
  bool shown(const std::string& text) const { return std::find(status.begin(), status.end(), text) != status.end(); }

  ErpFakes fakes;
  Texts status;  // the status line's texts, in order
  std::optional<ErpFunctionsScope> erp_;
};

TEST_P(IndexToolsDb, TheIndexCheckListsEveryErpTableOnceAndShowsTheListDialog) {
  makeThreeTables();
  const std::vector<std::string> names = sql::SR_LISTTABLES();
  // Makes sure the SQL layer's own SR_ tables are in the list; otherwise their absence from the
  // results below would prove nothing. They do count in the progress texts, whose total is the
  // size of the full list.
  ASSERT_TRUE(std::any_of(names.begin(), names.end(),
                          [](const std::string& n) { return platform::upper(n).rfind("SR_", 0) == 0; }));
  Texts expectedProgress;
  for (std::size_t i = 0; i < names.size(); ++i)
    expectedProgress.push_back("Lendo " + std::to_string(i + 1) + " de um total de " + std::to_string(names.size()) +
                               "  " + names[i]);

  Texts inDialog;
  fakes.inDialog = [&] {
    // While the dialog is up the list shows the rows to adjust; F shows the others.
    EXPECT_EQ(platform::memvarGet("W_FILTROU").asText(), "S");
    EXPECT_EQ(platform::dbFilter(), "ajustou=\"S\"");
    // The caption is an expression evaluated in the current area. It gives 3 although the filter
    // lets no row through, so it counts the table's rows and not the visible ones.
    EXPECT_EQ(platform::compileExpr(fakes.dialog[12].asText()).eval().asText(), "Documentos.: 3 <<<");
    inDialog = visibleFiles();
    // Value::at counts from 1 while the vector counts from 0: this is the third button's third
    // element, the action indices_filtrar_n_bd() under the letter F.
    press(fakes.dialog[14].at(3).at(3).asText().c_str());
    EXPECT_EQ(platform::memvarGet("W_FILTROU").asText(), "N");
    EXPECT_EQ(platform::dbFilter(), "ajustou=\"N\"");
  };
  // The answer to the confirmation has to be queued before the call, which reads it while it runs.
  console_->backend().keys.push_back('s');
  EXPECT_FALSE(CONFERIR_E_AJUSTAR_INDICES_N_BD());

  EXPECT_EQ(fakes.progress, expectedProgress);
  EXPECT_EQ(fakes.tempTable[1].asText(), "TMP_ARQ_IND");
  EXPECT_TRUE(fakes.tempTable[2].isNil());
  // No table has indexes to adjust: this system's adjustment logs nothing.
  EXPECT_TRUE(inDialog.empty());
  // M001 and M226 carry the aliases the catalogue gives them; X123 is listed too, with an empty
  // alias. An empty ajustou is why the dialog's first filter shows nothing.
  EXPECT_EQ(results(),
            (std::vector<ResultRow>{{"M001", "US", "", "", ""}, {"M226", "CG", "", "", ""}, {"X123", "", "", "", ""}}));

  ASSERT_EQ(fakes.dialog.size(), 15u);
  EXPECT_EQ(fakes.dialog[0].asText(), "M52");
  EXPECT_EQ(fakes.dialog[1].asText(), "M52-Conferencia de Indices dos Arquivo do Sistema");
  EXPECT_EQ(fakes.dialog[6].asText(), "tmp_arq_ind");
  EXPECT_EQ(fakes.dialog[9].asText(), "    Arquivo           Alias         Ajustar ? ");
  Texts actions;
  for (const Value& button : *fakes.dialog[14].asArray())
    actions.push_back(button.at(1).asText() + button.at(3).asText());
  // Each text is a button's letter joined to its action, so "I" and "indices_tabela_n_bd()" read
  // as "Iindices_tabela_n_bd()".
  EXPECT_EQ(actions, (Texts{"Iindices_tabela_n_bd()", "Nindices_no_vorel_n_bd()", "Findices_filtrar_n_bd()",
                            "Rindices_para_filtrar_n_bd()"}));
  EXPECT_EQ(fakes.closedDialogs, std::vector<Value>{Value(7)});
  EXPECT_EQ(fakes.reopened, 1);
  // Select gives 0 for an alias that is not in use, so these two lines check that the check closed
  // its temporary areas.
  EXPECT_EQ(platform::Select("tmp_arq_ind"), 0);
  EXPECT_EQ(platform::Select("tmp_aaa"), 0);
}

TEST_P(IndexToolsDb, LeavingStopsTheCheckAndARefusedOneOnlyReopensTheUsersTables) {
  makeThreeTables();
  // The first G_SAI answers true: one table has been announced by then and no row written, yet the
  // list dialog still opens, over an empty table.
  fakes.leaveAt = 1;
  console_->backend().keys.push_back('s');
  CONFERIR_E_AJUSTAR_INDICES_N_BD();
  EXPECT_EQ(fakes.progress.size(), 1u);
  EXPECT_TRUE(results().empty());
  EXPECT_EQ(fakes.dialog.size(), 15u);

  // Clears what the first run recorded, leaveAt included, so that the empty lists and the single
  // reopening below belong to the refused run.
  fakes = {};
  fakes.install();
  console_->backend().keys.push_back('n');
  AJUSTAR_INDICES_PRIMARY_KEY__N_BD();
  EXPECT_TRUE(fakes.progress.empty());
  EXPECT_TRUE(fakes.dialog.empty());
  EXPECT_EQ(fakes.reopened, 1);
}

TEST_P(IndexToolsDb, TheKeyCheckMarksTheTablesWhoseKeyStructureDiffers) {
  makeThreeTables();
  Texts inDialog;
  fakes.inDialog = [&] {
    // A row shows if either mark is S. With ajustou empty in all three rows, primary decides, and
    // M001 is the one left visible.
    EXPECT_EQ(platform::dbFilter(), "ajustou=\"S\" .OR. primary=\"S\"");
    inDialog = visibleFiles();
  };
  console_->backend().keys.push_back('s');
  EXPECT_FALSE(AJUSTAR_INDICES_PRIMARY_KEY__N_BD());
  EXPECT_TRUE(shown("Confirma conferir Indices e Chave Primarias de todas as tabelas ? (S/N)"));
  // Each table's name is shown before its lookup; US's key rows are marked,
  // so they no longer have the full column rows' length.
  for (const char* name : {"M001", "M226", "X123", "diferente"}) EXPECT_TRUE(shown(name)) << name;
  // A table without a key in the catalogue, M226, and one the catalogue does not know, X123, are
  // both marked N and not left empty.
  EXPECT_EQ(results(), (std::vector<ResultRow>{
                           {"M001", "US", "", "S", ""}, {"M226", "CG", "", "N", ""}, {"X123", "", "", "N", ""}}));
  EXPECT_EQ(inDialog, Texts{"M001"});
}

TEST_P(IndexToolsDb, RebuildingDropsTheBagAndTheRegisteredIndexesThenMakesTheCataloguesTags) {
  makeUsers();
  ASSERT_TRUE(platform::dbUseArea(true, "SQLAREA", "m001_dbf", "MAKE", false));
  // Two bags with a tag 01 each, and neither key is the C001 the catalogue has for that tag.
  // Finding C001 there afterwards shows that the tag was made anew, and the second bag has to be
  // gone.
  platform::OrdCreate("m001_dbf_x", "01", "C002");
  platform::OrdCreate("m001_dbf_y", "01", "C004");
  platform::dbCloseAll();
  // Read before the rebuild, which replaces the registry rows these names come from.
  const std::string bagIndex = physicalName("M001_DBF", "M001_DBF_X");
  const std::string otherIndex = physicalName("M001_DBF", "M001_DBF_Y");
  ASSERT_FALSE(bagIndex.empty());
  ASSERT_FALSE(otherIndex.empty());

  oneResultRow("m001", "US");
  // Marks where the trace stands, so that the statements that set up the two bags are left out of
  // the search for the drops.
  const std::size_t traced = trace().size();
  press("indices_para_filtrar_n_bd()");

  // The bag goes first, then each registered index by name.
  const std::string sent = platform::upper(trace().substr(traced));
  const auto bagDrop = dropAt(sent, bagIndex);
  const auto otherDrop = dropAt(sent, otherIndex);
  ASSERT_NE(bagDrop, std::string::npos) << sent;
  ASSERT_NE(otherDrop, std::string::npos) << sent;
  EXPECT_LT(bagDrop, otherDrop);
  EXPECT_TRUE(shown("apagar indice M001_DBF_X"));
  EXPECT_TRUE(shown("apagar indice M001_DBF_Y"));

  // Three tags in the one bag, numbered in the catalogue's order, each key ending in SR_RECNO
  // after its own columns. No row of M001_DBF_Y is left.
  EXPECT_EQ(registry("M001_DBF"), (std::vector<Texts>{{"M001_DBF_X", "01", "\"C001\",\"SR_RECNO\""},
                                                      {"M001_DBF_X", "02", "\"C002\",\"SR_RECNO\""},
                                                      {"M001_DBF_X", "03", "\"C004\",\"C002\",\"SR_RECNO\""}}));
  Texts tags;
  const Value listed = sql::SR_LISTINDEX(Value("m001_dbf"));
  for (const Value& r : *listed.asArray()) tags.push_back(platform::alltrim(r.at(6).asText()));
  std::sort(tags.begin(), tags.end());
  EXPECT_EQ(tags, (Texts{"01", "02", "03"}));
  EXPECT_EQ(platform::Select("US"), 0);

  // A table the catalogue does not know has nothing to rebuild.
  ASSERT_TRUE(platform::dbSelectArea("tmp_arq_ind"));
  // The row still names m001; with its alias emptied the same button must leave the three tags as
  // they are and the result table open.
  platform::FieldPutByName("alias", Value(""));
  platform::dbCommit();
  press("indices_para_filtrar_n_bd()");
  EXPECT_EQ(registry("M001_DBF").size(), 3u);
  EXPECT_GT(platform::Select("tmp_arq_ind"), 0);
}

TEST_P(IndexToolsDb, TheTwoIndexScreensListTheTablesAndTheCataloguesIndexes) {
  makeUsers();
  // makeUsers creates no index. Opening US through the catalogue is what makes the three that the
  // first screen lists, and the areas are closed again before the result table is made.
  ABRIR_ARQ("US", Value("N"), Value("S"));
  platform::dbCloseAll();
  oneResultRow("m001", "US");
  std::vector<con::Screen> waits;
  // Keeps a copy of the screen at each wait for a key, so the list can be checked as it stood
  // before the first key was taken and not as the function left it.
  console_->backend().onWait = [&](const con::Screen& s) { waits.push_back(s); };

  // The first key is answered with "nao disponivel" and must leave the registry's three rows
  // alone, the time-out is a wait that ends without a key, and Esc leaves the screen.
  console_->backend().keys = {'a', con::MemoryBackend::kTimeOut, con::key::Esc};
  press("indices_tabela_n_bd()");
  ASSERT_GE(waits.size(), 2u);
  const con::Screen& registered = waits.front();
  // The column bounds are inclusive: 25 to 46 are the 22 characters of the text.
  EXPECT_EQ(registered.rowText(23, 25, 46), "< Total de Indices 3 >");
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(registered.rowText(13 + i, 2, 29), "  M001_DBF_X   M001_DBF_X_0" + std::to_string(i + 1)) << i;
  EXPECT_TRUE(shown("nao disponivel"));
  EXPECT_EQ(registry("M001_DBF").size(), 3u);

  // Emptied so that front() is the second screen's, and the count of one wait covers that screen
  // alone.
  waits.clear();
  console_->backend().keys = {con::key::Esc};
  press("indices_no_vorel_n_bd()");
  ASSERT_EQ(waits.size(), 1u);
  const con::Screen& catalogue = waits.front();
  EXPECT_EQ(catalogue.rowText(23, 25, 46), "< Total de Indices 3 >");
  EXPECT_EQ(platform::trim(catalogue.rowText(13, 2, 78)), "  m001a        C001");
  // This screen shows the key as the catalogue writes it, C004+C002, where the registry holds a
  // list of quoted columns with SR_RECNO at its end.
  EXPECT_EQ(platform::trim(catalogue.rowText(15, 2, 78)), "  m001c        C004+C002");
  EXPECT_EQ(platform::memvarGet("V_RET_DADOS_INDICES_DA_TABELA").asText(), "N");
  EXPECT_EQ(platform::Select("tmp_aaa5"), 0);
}

TEST_P(IndexToolsDb, TheCopyIntoADbfWritesTheLiveRowsAndStopsAtTheTablesEnd) {
  makeUsers();
  ASSERT_TRUE(platform::dbUseArea(true, "SQLAREA", "m001_dbf", "US", true));
  const Texts names{"Ana", "Bia", "Caio", "Duda", "Edu"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    platform::dbAppend();
    platform::FieldPutByName("C001", Value("A0" + std::to_string(i + 1)));
    platform::FieldPutByName("C002", Value(names[i]));
    platform::FieldPutByName("C004", Value("0" + std::to_string(i + 1)));
  }
  platform::dbCommit();
  // Rows were appended to a fresh table, so record 2 is A02. It is marked as deleted through the
  // driver, whereas A04 is removed from the server behind its back: two different ways for a row
  // to be missing from the copy.
  platform::dbGoto(2);
  platform::dbDelete();
  platform::dbCloseAll();
  // A record number that is no more: a gap before the last row.
  exec("DELETE FROM m001_dbf WHERE C001 = 'A04'");
  // Opened again after the DELETE and left selected, since the copy takes its rows from the alias
  // US and the checks after it read RecCount from this area.
  ASSERT_TRUE(platform::dbUseArea(true, "SQLAREA", "m001_dbf", "US", true));

  fs::create_directory("out");
  // Not a DBF at all, so the reader below would fail if the copy had not replaced it.
  vorel::test::writeBytes("out/M001.DBF", "an older file");
  EXP_DO_BD_PARA_DBF("M001.DBF", "US", "out");

  const std::string read = vorel::test::output(
      "/usr/bin/python3 -c \"import dbfread; "
      "print([(r['C001'], r['C002'], r['C004']) for r in dbfread.DBF('out/M001.DBF', encoding='latin-1')])\"");
  EXPECT_EQ(read, "[('A01', 'Ana', '01'), ('A03', 'Caio', '03'), ('A05', 'Edu', '05')]");
  Texts progress;
  for (const std::string& s : status)
    if (s.rfind("Arquivo:", 0) == 0) progress.push_back(s);
  ASSERT_EQ(progress.size(), 3u);
  // Taken from the source area instead of written as a number: the messages give the table's
  // record count as their total, while k counts the rows written, 1 to 3.
  const std::string total = std::to_string(platform::RecCount());
  for (int k = 1; k <= 3; ++k)
    EXPECT_EQ(progress[k - 1], "Arquivo:M001.DBF   gravando       " + std::to_string(k) + " de um total " + total);
  EXPECT_TRUE(shown("Espere, Copiando Tabela out\\M001.DBF para a pasta atual " + platform::currentDir()));
  EXPECT_EQ(platform::trim(console_->screen().rowText(9, 10, 79)), "Total de Registros..: " + total);
  // The target's area is closed and the source is the current one again, as the caller had it.
  EXPECT_EQ(platform::Select("novo"), 0);
  EXPECT_EQ(platform::Alias(), "US");
}

TEST_P(IndexToolsDb, ACopyOfATableTheDatabaseLacksLeavesTheFileAsItWas) {
  fs::create_directory("out");
  // The length is 1 + 9 + 1 = 11 bytes, the two control bytes included; the comparison at the end
  // is byte for byte.
  const std::string old = std::string("\x03old bytes\x1A", 11);
  vorel::test::writeBytes("out/M002.DBF", old);
  std::vector<con::Screen> waits;
  console_->backend().onWait = [&](const con::Screen& s) { waits.push_back(s); };
  // Answers the question with no; the second wait then shows that the missing table is reported
  // even so.
  console_->backend().keys.push_back('n');
  EXP_DO_BD_PARA_DBF("M002.DBF", "US", "out");
  ASSERT_EQ(waits.size(), 2u);  // the question, then the wait for a key
  EXPECT_NE(waits[0].rowText(kStatusRow).find("Confirma este Arquivo M002_DBF ? (S/N)"), std::string::npos);
  const std::string message = "Nao Achou o arquivo no banco de dados M002_DBF";
  // The last column is inclusive too, hence the - 1 after adding the message's length to the first
  // column, 15.
  EXPECT_EQ(waits[1].rowText(16, 15, 15 + static_cast<int>(message.size()) - 1), message);
  const auto& tones = console_->backend().tones;
  ASSERT_FALSE(tones.empty());
  EXPECT_EQ(tones.back().frequency, 900);
  EXPECT_EQ(vorel::test::readBytes("out/M002.DBF"), old);
  EXPECT_EQ(fs::directory_iterator("out")->path().filename(), "M002.DBF");

  // A table that is there, under an alias that is not: the engine's error,
  // and no file is made.
  makeUsers();
  // makeUsers leaves no area open, so US is not an alias in use. Returning without an exception
  // counts as a failure, and the error's code is checked so that another error does not pass for
  // this one.
  try {
    EXP_DO_BD_PARA_DBF("M001.DBF", "US", "out");
    ADD_FAILURE() << "copied from an alias not in use";
  } catch (const platform::Error& e) {
    EXPECT_EQ(e.genCode, platform::gen::NoAlias);
  }
  EXPECT_FALSE(fs::exists("out/M001.DBF"));
}

// Each test above runs once for each server, with paramName giving the suffix that tells the two
// runs apart.
INSTANTIATE_TEST_SUITE_P(Servers, IndexToolsDb, ::testing::Values(test::DbKind::PostgreSQL, test::DbKind::MariaDB),
                         sql::testing::paramName);

}  // namespace
}  // namespace vorel::app::testing
