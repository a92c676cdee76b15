#pragma once
// The ERP functions that the shared modules call and that live in the ERP's
// other libraries, not in this program. Each call goes through the
// replaceable table of erp_functions.hpp, whose entries start as the
// placeholders below: each reports that the function is not defined here and
// then reads a variable that does not exist, so that the default error
// handler ends the run (Quit writes error.log, exit code 1; Retry reads
// again). A1_CLOS_ alone does nothing: the table opening calls it for every
// table it would close in the ERP.
//
// The placeholders take any arguments and ignore them. In a normal run the
// handler never returns from the failing read; when an installed exit hook
// lets it return, the placeholder returns NIL.

#include <array>
#include <string_view>

#include "app/erp/erp_functions.hpp"
#include "platform/value/value.hpp"

namespace vorel::app {

// What every placeholder but A1_CLOS_ does with its message.
platform::Value erpPlaceholder(std::string_view message);

namespace detail {
template <typename... Args>
platform::Value callErp(const ErpFunction& fn, const Args&... args) {
  const std::array<platform::Value, sizeof...(Args)> values{platform::Value(args)...};
  return fn(ErpArgs(values.data(), values.size()));
}
}  // namespace detail

template <typename... Args>
platform::Value ATIVAR_SAIR_MODULO(const Args&... args) {
  return detail::callErp(erpFunctions().ATIVAR_SAIR_MODULO, args...);
}
template <typename... Args>
platform::Value CRIA_TMP(const Args&... args) {
  return detail::callErp(erpFunctions().CRIA_TMP, args...);
}
template <typename... Args>
platform::Value G_LENDO(const Args&... args) {
  return detail::callErp(erpFunctions().G_LENDO, args...);
}
template <typename... Args>
platform::Value G_SAI(const Args&... args) {
  return detail::callErp(erpFunctions().G_SAI, args...);
}
template <typename... Args>
platform::Value DESATIVAR_SAIR_MODULO(const Args&... args) {
  return detail::callErp(erpFunctions().DESATIVAR_SAIR_MODULO, args...);
}
template <typename... Args>
platform::Value TELA_DIALOG_N_PADRAO(const Args&... args) {
  return detail::callErp(erpFunctions().TELA_DIALOG_N_PADRAO, args...);
}
template <typename... Args>
platform::Value GRAVA_ERRO_N_BD(const Args&... args) {
  return detail::callErp(erpFunctions().GRAVA_ERRO_N_BD, args...);
}
template <typename... Args>
platform::Value G_FIM(const Args&... args) {
  return detail::callErp(erpFunctions().G_FIM, args...);
}
template <typename... Args>
platform::Value G_CANCEL(const Args&... args) {
  return detail::callErp(erpFunctions().G_CANCEL, args...);
}
template <typename... Args>
platform::Value G_PERMIS(const Args&... args) {
  return detail::callErp(erpFunctions().G_PERMIS, args...);
}
template <typename... Args>
platform::Value INICIA_TELA(const Args&... args) {
  return detail::callErp(erpFunctions().INICIA_TELA, args...);
}
template <typename... Args>
platform::Value LER_CAMPOS(const Args&... args) {
  return detail::callErp(erpFunctions().LER_CAMPOS, args...);
}
template <typename... Args>
platform::Value G_APAGAR(const Args&... args) {
  return detail::callErp(erpFunctions().G_APAGAR, args...);
}
template <typename... Args>
platform::Value G_EM_USO(const Args&... args) {
  return detail::callErp(erpFunctions().G_EM_USO, args...);
}
template <typename... Args>
platform::Value NV_GERA(const Args&... args) {
  return detail::callErp(erpFunctions().NV_GERA, args...);
}
template <typename... Args>
platform::Value G_HORA_CALC_TEMPO(const Args&... args) {
  return detail::callErp(erpFunctions().G_HORA_CALC_TEMPO, args...);
}
template <typename... Args>
platform::Value G_UN_POS(const Args&... args) {
  return detail::callErp(erpFunctions().G_UN_POS, args...);
}
template <typename... Args>
platform::Value G_DESTRAVA(const Args&... args) {
  return detail::callErp(erpFunctions().G_DESTRAVA, args...);
}
template <typename... Args>
platform::Value ABRE_ARQ_USUARIO_INICIO_N_FILES4(const Args&... args) {
  return detail::callErp(erpFunctions().ABRE_ARQ_USUARIO_INICIO_N_FILES4, args...);
}
template <typename... Args>
platform::Value CONTEUDO_ARRAY(const Args&... args) {
  return detail::callErp(erpFunctions().CONTEUDO_ARRAY, args...);
}
template <typename... Args>
platform::Value VDCM_CANCELAR(const Args&... args) {
  return detail::callErp(erpFunctions().VDCM_CANCELAR, args...);
}
template <typename... Args>
platform::Value VISU_VD_CM(const Args&... args) {
  return detail::callErp(erpFunctions().VISU_VD_CM, args...);
}
template <typename... Args>
platform::Value VDCM_TOTAL_DOCUMENTO(const Args&... args) {
  return detail::callErp(erpFunctions().VDCM_TOTAL_DOCUMENTO, args...);
}
template <typename... Args>
platform::Value VDCM_CHAVE(const Args&... args) {
  return detail::callErp(erpFunctions().VDCM_CHAVE, args...);
}
template <typename... Args>
void A1_CLOS_(const Args&... args) {
  detail::callErp(erpFunctions().A1_CLOS_, args...);
}

}  // namespace vorel::app
