#include "app/shell/unique_key_lookup.hpp"

#include "app/catalogue/abrir_arq.hpp"

namespace vorel::app {

platform::Value CHAVE_UNICA_BD_N_BD(std::string_view WARQUIVO, const platform::Value& ASTRUCT, platform::Value& WALIAS,
                                    platform::Value& WINDICE, platform::Value& W_CHAVE_PRIMARY,
                                    platform::Value& W_DESCR_ARQUIVO, platform::Value& W_ACHOU_ARQUIVO_DBF_VOREL) {
  platform::Value structure = ASTRUCT;
  ABRIR_ARQ(" ", WARQUIVO, structure, WALIAS, WINDICE, W_CHAVE_PRIMARY, W_DESCR_ARQUIVO, W_ACHOU_ARQUIVO_DBF_VOREL);
  return structure;
}

}  // namespace vorel::app
