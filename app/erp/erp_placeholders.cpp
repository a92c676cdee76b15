/*
 * Builds and hands out the run's single table of ERP functions. Callers reach it through
 * erpFunctions(), which fills it on first use from defaultErpFunctions(). A default entry made by
 * placeholder() carries its own message to erpPlaceholder(), which shows it and then forces the
 * run-time's missing-variable error. Assigning to a slot through the returned reference replaces
 * that entry until resetErpFunctions() puts the defaults back.
 */
#include "app/erp/erp_placeholders.hpp"

#include "app/erp/screen_helpers.hpp"
#include "platform/error/error_handler.hpp"
#include "platform/memvar/memvar.hpp"

namespace vorel::app {

platform::Value erpPlaceholder(std::string_view message) {
  G_ERRO(message);
  // The ERP's own way of stopping here: a read of a variable nobody
  // declares, whose error the default handler shows. The handler's Retry
  // repeats the read, so it can only end in Quit.
  platform::retryLoop([] { platform::memvarSet("WA", platform::memvarGet("WIIIAB1934")); });
  // Reached only when the failing read above lets control return; the empty Value is what the ERP
  // caller then gets.
  return {};
}

namespace {

// The lambda copies the view, not the characters, so the message must outlive the table entry.
// String literals do.
ErpFunction placeholder(std::string_view message) {
  return [message](ErpArgs) { return erpPlaceholder(message); };
}

}  // namespace

ErpFunctions defaultErpFunctions() {
  ErpFunctions f;
  f.ATIVAR_SAIR_MODULO = placeholder("Nao Definido \"ATIVAR_SAIR_MODULO()\"");
  f.CRIA_TMP = placeholder("Nao Definido \"CRIA_TMP()\"");
  f.G_LENDO = placeholder("Nao Definido \"tG_LENDOG_FIM()\"");
  f.G_SAI = placeholder("Nao Definido \"G_SAI()\"");
  f.DESATIVAR_SAIR_MODULO = placeholder("Nao Definido \"DESATIVAR_SAIR_MODULO()\"");
  f.TELA_DIALOG_N_PADRAO = placeholder("Nao Definido \"TELA_DIALOG_N_PADRAO()\"");
  f.GRAVA_ERRO_N_BD = placeholder("Nao Definido \"grava_erro_n_bd()\"");
  f.G_FIM = placeholder("Nao Definido \"G_FIM()\"");
  f.G_CANCEL = placeholder("Nao Definido \"G_CANCEL()\"");
  f.G_PERMIS = placeholder("Nao Definido \"G_PERMIS()\"");
  f.INICIA_TELA = placeholder("Nao Definido \"INICIA_TELA()\"");
  f.LER_CAMPOS = placeholder("Nao Definido \"LER_CAMPOS()\"");
  f.G_APAGAR = placeholder("Nao Definido \"G_APAGAR()\"");
  f.G_EM_USO = placeholder("Nao Definido \"g_em_uso()\"");
  f.NV_GERA = placeholder("Nao Definido \"nv_gera()\"");
  f.G_HORA_CALC_TEMPO = placeholder("Nao Definido \"g_hora_calc_tempo()\"");
  f.G_UN_POS = placeholder("Nao Definido \"g_un_pos()\"");
  f.G_DESTRAVA = placeholder("Nao Definido \"g_destrava()\"");
  f.ABRE_ARQ_USUARIO_INICIO_N_FILES4 = placeholder("Nao Definido \"abre_arq_usuario_inicio_n_files4()\"");
  f.CONTEUDO_ARRAY = placeholder("Nao Definido \"CONTEUDO_ARRAY()\"");
  f.VDCM_CANCELAR = placeholder("Nao Definido \"vdcm_cancelar()\"");
  f.VISU_VD_CM = placeholder("Nao Definido \"visu_vd_cm()\"");
  f.VDCM_TOTAL_DOCUMENTO = placeholder("Nao Definido \"vdcm_total_documento()\"");
  f.VDCM_CHAVE = placeholder("Nao Definido \"vdcm_chave()\"");
  f.A1_CLOS_ = [](ErpArgs) { return platform::Value(); };
  return f;
}

ErpFunctions& erpFunctions() {
  // The one table of the run; installed entries replace placeholders.
  static ErpFunctions functions = defaultErpFunctions();
  return functions;
}

// Assigns into the same static object, so references already taken from erpFunctions() stay valid,
// while entries installed since the start are lost.
void resetErpFunctions() { erpFunctions() = defaultErpFunctions(); }

}  // namespace vorel::app
