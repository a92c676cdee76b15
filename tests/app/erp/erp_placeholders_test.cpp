/*
 * Checks that the ERP placeholders show their message, sound a tone and end the program with code
 * 1, and that real functions can be put in their place. A placeholder stops by reading a variable
 * that does not exist; the scripted presenter answers the error, and the exit hook turns the exit
 * into a ProgramExit exception that the tests catch. A1_CLOS_ is the exception: it returns quietly
 * and leaves the tables open.
 */
#include "app/erp/erp_placeholders.hpp"

#include <functional>
#include <vector>

#include "platform/dbf/dbfntx_driver.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/value/text.hpp"
#include "program_exit.hpp"
#include "screen_fixture.hpp"

using namespace vorel;
using namespace vorel::app;
using namespace vorel::app::testing;
using platform::ErrorChoice;

namespace {

// As a member of the derived fixture, exit is built after the console scope and destroyed before
// it. It also gives the test a scratch current folder, where error.log is written.
struct Placeholders : ScreenTest {
  ProgramExitScope exit;
};

struct Case {
  const char* name;
  std::function<void()> call;  // with arguments like the callers', all ignored
  // Compared whole, in the case the function itself uses: NV_GERA shows nv_gera().
  const char* message;
};

const Case kCases[] = {
    {"ATIVAR_SAIR_MODULO", [] { ATIVAR_SAIR_MODULO(); }, "Nao Definido \"ATIVAR_SAIR_MODULO()\""},
    {"CRIA_TMP", [] { CRIA_TMP(Value::array(), "TMP_ARQ_IND", Value(), Value::array()); },
     "Nao Definido \"CRIA_TMP()\""},
    {"G_LENDO", [] { G_LENDO("Lendo 1 de um total de 3"); }, "Nao Definido \"tG_LENDOG_FIM()\""},
    {"G_SAI", [] { G_SAI(); }, "Nao Definido \"G_SAI()\""},
    {"DESATIVAR_SAIR_MODULO", [] { DESATIVAR_SAIR_MODULO(Value(7)); }, "Nao Definido \"DESATIVAR_SAIR_MODULO()\""},
    {"TELA_DIALOG_N_PADRAO", [] { TELA_DIALOG_N_PADRAO("M52", 4, 0, 23, 79); },
     "Nao Definido \"TELA_DIALOG_N_PADRAO()\""},
    {"GRAVA_ERRO_N_BD", [] { GRAVA_ERRO_N_BD("erro.txt", "texto"); }, "Nao Definido \"grava_erro_n_bd()\""},
    {"G_FIM", [] { G_FIM(); }, "Nao Definido \"G_FIM()\""},
    {"G_CANCEL", [] { G_CANCEL(); }, "Nao Definido \"G_CANCEL()\""},
    {"G_PERMIS", [] { G_PERMIS(); }, "Nao Definido \"G_PERMIS()\""},
    {"INICIA_TELA", [] { INICIA_TELA(); }, "Nao Definido \"INICIA_TELA()\""},
    {"LER_CAMPOS", [] { LER_CAMPOS(); }, "Nao Definido \"LER_CAMPOS()\""},
    {"G_APAGAR", [] { G_APAGAR(); }, "Nao Definido \"G_APAGAR()\""},
    {"G_EM_USO", [] { G_EM_USO(); }, "Nao Definido \"g_em_uso()\""},
    {"NV_GERA", [] { NV_GERA("AH9", "001", "2024"); }, "Nao Definido \"nv_gera()\""},
    {"G_HORA_CALC_TEMPO", [] { G_HORA_CALC_TEMPO("M", "N", Value(), "10:00", Value(), "10:31"); },
     "Nao Definido \"g_hora_calc_tempo()\""},
    {"G_UN_POS", [] { G_UN_POS(); }, "Nao Definido \"g_un_pos()\""},
    {"G_DESTRAVA", [] { G_DESTRAVA(); }, "Nao Definido \"g_destrava()\""},
    {"ABRE_ARQ_USUARIO_INICIO_N_FILES4", [] { ABRE_ARQ_USUARIO_INICIO_N_FILES4(); },
     "Nao Definido \"abre_arq_usuario_inicio_n_files4()\""},
    {"CONTEUDO_ARRAY", [] { CONTEUDO_ARRAY(); }, "Nao Definido \"CONTEUDO_ARRAY()\""},
    {"VDCM_CANCELAR", [] { VDCM_CANCELAR("EV", "S", "S"); }, "Nao Definido \"vdcm_cancelar()\""},
    {"VISU_VD_CM", [] { VISU_VD_CM("EV", Value(), Value(), Value(), "S"); }, "Nao Definido \"visu_vd_cm()\""},
    {"VDCM_TOTAL_DOCUMENTO", [] { VDCM_TOTAL_DOCUMENTO("EV"); }, "Nao Definido \"vdcm_total_documento()\""},
    {"VDCM_CHAVE", [] { VDCM_CHAVE("EV"); }, "Nao Definido \"vdcm_chave()\""},
};

}  // namespace

TEST_F(Placeholders, EachShowsItsMessageThenQuitWritesErrorLogAndExitsWithOne) {
  // A new entry in kCases must change this count too.
  EXPECT_EQ(std::size(kCases), 24u);  // with A1_CLOS_, the 25 ERP functions
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    waits.clear();
    recordWaits();
    backend().tones.clear();
    // The cases share one fixture, so whatever the last one left is cleared first; an old
    // error.log would satisfy the check below. Removing a file that isn't there is no error, so
    // the first case passes here too.
    std::filesystem::remove("error.log");
    exit.choices.shown.clear();
    try {
      c.call();
      ADD_FAILURE() << "returned to its caller";
    } catch (const ProgramExit& x) {
      EXPECT_EQ(x.code, 1);
    }
    ASSERT_FALSE(waits.empty());
    EXPECT_EQ(platform::alltrim(waits.front().rowText(kStatusRow)), c.message);
    ASSERT_FALSE(backend().tones.empty());
    EXPECT_EQ(backend().tones.front().frequency, 900);
    // The script is empty, so the first error is answered with Quit and no second one follows.
    ASSERT_EQ(exit.choices.shown.size(), 1u);
    EXPECT_EQ(exit.choices.shown[0].genCode, platform::gen::NoVar);
    EXPECT_EQ(exit.choices.shown[0].operation, "WIIIAB1934");
    EXPECT_NE(exit.errorLog().find("Variable does not exist: WIIIAB1934"), std::string::npos) << exit.errorLog();
    EXPECT_EQ(platform::errorLevel(), 1);
  }
}

TEST_F(Placeholders, RetryReadsTheMissingVariableAgain) {
  // The script holds two answers. The third time the error is raised it has run out, and the
  // presenter falls back to Quit, which throws ProgramExit.
  exit.choices.script = {ErrorChoice::Retry, ErrorChoice::Retry};
  EXPECT_THROW(G_FIM(), ProgramExit);
  EXPECT_EQ(exit.choices.shown.size(), 3u);  // two retries, then Quit
  ASSERT_EQ(backend().tones.size(), 1u);     // the message came once
}

TEST_F(Placeholders, A1ClosLeavesEveryTableOpen) {
  platform::registerDbfntxDriver();
  for (const char* alias : {"US", "EV"}) {
    platform::dbCreate(std::string(alias) + ".dbf", Value::array({Value::array({"C001", "C", 3, 0})}));
    ASSERT_TRUE(platform::dbUseArea(true, "DBFNTX", std::string(alias) + ".dbf", alias));
  }
  A1_CLOS_();
  A1_CLOS_("US");
  A1_CLOS_("EV", true);
  EXPECT_NE(platform::Select("US"), 0);
  EXPECT_NE(platform::Select("EV"), 0);
  // EV was opened last, in a new area of its own, so it is still the current one: the calls moved
  // no selection either.
  EXPECT_EQ(platform::Alias(), "EV");
  EXPECT_TRUE(waits.empty() && backend().tones.empty());
  platform::dbCloseAll();
}

TEST_F(Placeholders, AnInstalledFunctionGetsTheCallersArgumentsAndTheScopePutsThePlaceholderBack) {
  recordWaits();
  {
    ErpFunctionsScope scope;
    std::vector<Value> seen;
    // The lambda holds seen by reference, so it may be called only inside this block, which is
    // also as long as scope keeps it installed.
    erpFunctions().NV_GERA = [&seen](ErpArgs args) {
      seen.assign(args.begin(), args.end());
      return Value(42);
    };
    erpFunctions().A1_CLOS_ = [&seen](ErpArgs args) {
      seen.assign(args.begin(), args.end());
      return Value();
    };
    EXPECT_EQ(NV_GERA("AH9", "001", 2024).asNumber(), 42);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].asText(), "AH9");
    EXPECT_EQ(seen[2].asNumber(), 2024);
    A1_CLOS_("EV", "EI");
    // assign replaces the three earlier arguments, so the size is 2 and not 5, with no nil added
    // for arguments left out.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].asText(), "EI");
  }
  // scope has ended, so the same call reaches the placeholder again. The installed functions
  // waited for no key, which makes its message the first wait recorded.
  EXPECT_THROW(NV_GERA("AH9", "001", 2024), ProgramExit);
  ASSERT_FALSE(waits.empty());
  EXPECT_EQ(platform::alltrim(waits.front().rowText(kStatusRow)), "Nao Definido \"nv_gera()\"");
}
