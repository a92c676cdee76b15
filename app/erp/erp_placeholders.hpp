#pragma once
// Placeholders for the ERP functions that the shared modules call and that
// live in the ERP's other libraries, not in this program. Each reports that
// the function is not defined here and then reads a variable that does not
// exist, so that the default error handler ends the run (Quit writes
// error.log, exit code 1; Retry reads again). A1_CLOS_ alone does nothing:
// the table opening calls it for every table it would close in the ERP.
//
// They take any arguments and ignore them. In a normal run the handler
// never returns from the failing read; when an installed exit hook lets it
// return, the placeholder returns NIL.

#include <string_view>

#include "platform/value/value.hpp"

namespace vorel::app {

// What every placeholder but A1_CLOS_ does with its message.
platform::Value erpPlaceholder(std::string_view message);

template <typename... Ignored>
platform::Value ATIVAR_SAIR_MODULO(const Ignored&...) {
  return erpPlaceholder("Nao Definido \"ATIVAR_SAIR_MODULO()\"");
}
template <typename... Ignored>
platform::Value CRIA_TMP(const Ignored&...) {
  return erpPlaceholder("Nao Definido \"CRIA_TMP()\"");
}
template <typename... Ignored>
platform::Value G_LENDO(const Ignored&...) {
  return erpPlaceholder("Nao Definido \"tG_LENDOG_FIM()\"");
}
template <typename... Ignored>
platform::Value G_SAI(const Ignored&...) {
  return erpPlaceholder("Nao Definido \"G_SAI()\"");
}
template <typename... Ignored>
platform::Value DESATIVAR_SAIR_MODULO(const Ignored&...) {
  return erpPlaceholder("Nao Definido \"DESATIVAR_SAIR_MODULO()\"");
}
template <typename... Ignored>
platform::Value TELA_DIALOG_N_PADRAO(const Ignored&...) {
  return erpPlaceholder("Nao Definido \"TELA_DIALOG_N_PADRAO()\"");
}
template <typename... Ignored>
platform::Value GRAVA_ERRO_N_BD(const Ignored&...) {
  return erpPlaceholder("Nao Definido \"grava_erro_n_bd()\"");
}
template <typename... Ignored>
platform::Value G_FIM(const Ignored&...) {
  return erpPlaceholder("Nao Definido \"G_FIM()\"");
}
template <typename... Ignored>
platform::Value G_CANCEL(const Ignored&...) {
  return erpPlaceholder("Nao Definido \"G_CANCEL()\"");
}
template <typename... Ignored>
platform::Value G_PERMIS(const Ignored&...) {
  return erpPlaceholder("Nao Definido \"G_PERMIS()\"");
}
template <typename... Ignored>
platform::Value INICIA_TELA(const Ignored&...) {
  return erpPlaceholder("Nao Definido \"INICIA_TELA()\"");
}
template <typename... Ignored>
platform::Value LER_CAMPOS(const Ignored&...) {
  return erpPlaceholder("Nao Definido \"LER_CAMPOS()\"");
}
template <typename... Ignored>
platform::Value G_APAGAR(const Ignored&...) {
  return erpPlaceholder("Nao Definido \"G_APAGAR()\"");
}
template <typename... Ignored>
platform::Value G_EM_USO(const Ignored&...) {
  return erpPlaceholder("Nao Definido \"g_em_uso()\"");
}
template <typename... Ignored>
platform::Value NV_GERA(const Ignored&...) {
  return erpPlaceholder("Nao Definido \"nv_gera()\"");
}
template <typename... Ignored>
platform::Value G_HORA_CALC_TEMPO(const Ignored&...) {
  return erpPlaceholder("Nao Definido \"g_hora_calc_tempo()\"");
}
template <typename... Ignored>
platform::Value G_UN_POS(const Ignored&...) {
  return erpPlaceholder("Nao Definido \"g_un_pos()\"");
}
template <typename... Ignored>
platform::Value G_DESTRAVA(const Ignored&...) {
  return erpPlaceholder("Nao Definido \"g_destrava()\"");
}
template <typename... Ignored>
platform::Value ABRE_ARQ_USUARIO_INICIO_N_FILES4(const Ignored&...) {
  return erpPlaceholder("Nao Definido \"abre_arq_usuario_inicio_n_files4()\"");
}
template <typename... Ignored>
platform::Value CONTEUDO_ARRAY(const Ignored&...) {
  return erpPlaceholder("Nao Definido \"CONTEUDO_ARRAY()\"");
}
template <typename... Ignored>
platform::Value VDCM_CANCELAR(const Ignored&...) {
  return erpPlaceholder("Nao Definido \"vdcm_cancelar()\"");
}
template <typename... Ignored>
platform::Value VISU_VD_CM(const Ignored&...) {
  return erpPlaceholder("Nao Definido \"visu_vd_cm()\"");
}
template <typename... Ignored>
platform::Value VDCM_TOTAL_DOCUMENTO(const Ignored&...) {
  return erpPlaceholder("Nao Definido \"vdcm_total_documento()\"");
}
template <typename... Ignored>
platform::Value VDCM_CHAVE(const Ignored&...) {
  return erpPlaceholder("Nao Definido \"vdcm_chave()\"");
}

// Closes the tables of an alias in the ERP; here every table stays open.
template <typename... Ignored>
void A1_CLOS_(const Ignored&...) {}

}  // namespace vorel::app
