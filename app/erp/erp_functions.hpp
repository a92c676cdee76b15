#pragma once
// The one table through which the shared modules reach the ERP's other
// libraries. Every entry starts as this program's placeholder (see
// erp_placeholders.hpp); a caller that has the real function, or a test
// that needs a stand-in (a temporary table, a dialog that records its
// arguments, a record-in-use check), installs it here, and every call site
// then reaches it without knowing.
//
//   ErpFunctionsScope scope;                  // restores the table at exit
//   erpFunctions().G_EM_USO = [](ErpArgs) { return Value(false); };

#include <functional>
#include <span>

#include "platform/value/value.hpp"

namespace vorel::app {

using ErpArgs = std::span<const platform::Value>;
using ErpFunction = std::function<platform::Value(ErpArgs args)>;

struct ErpFunctions {
  ErpFunction ATIVAR_SAIR_MODULO;
  ErpFunction CRIA_TMP;
  ErpFunction G_LENDO;
  ErpFunction G_SAI;
  ErpFunction DESATIVAR_SAIR_MODULO;
  ErpFunction TELA_DIALOG_N_PADRAO;
  ErpFunction GRAVA_ERRO_N_BD;
  ErpFunction G_FIM;
  ErpFunction A1_CLOS_;
  ErpFunction G_CANCEL;
  ErpFunction G_PERMIS;
  ErpFunction INICIA_TELA;
  ErpFunction LER_CAMPOS;
  ErpFunction G_APAGAR;
  ErpFunction G_EM_USO;
  ErpFunction NV_GERA;
  ErpFunction G_HORA_CALC_TEMPO;
  ErpFunction G_UN_POS;
  ErpFunction G_DESTRAVA;
  ErpFunction ABRE_ARQ_USUARIO_INICIO_N_FILES4;
  ErpFunction CONTEUDO_ARRAY;
  ErpFunction VDCM_CANCELAR;
  ErpFunction VISU_VD_CM;
  ErpFunction VDCM_TOTAL_DOCUMENTO;
  ErpFunction VDCM_CHAVE;
};

// The placeholders: what a run of this program has.
ErpFunctions defaultErpFunctions();
// The table of this run.
ErpFunctions& erpFunctions();
// Puts every entry back to its placeholder.
void resetErpFunctions();

// Keeps the table as it was at construction and puts it back at
// destruction, so a test's stand-ins never leak into the next test.
class ErpFunctionsScope {
 public:
  ErpFunctionsScope() : saved_(erpFunctions()) {}
  ~ErpFunctionsScope() { erpFunctions() = saved_; }
  ErpFunctionsScope(const ErpFunctionsScope&) = delete;
  ErpFunctionsScope& operator=(const ErpFunctionsScope&) = delete;

 private:
  ErpFunctions saved_;
};

}  // namespace vorel::app
