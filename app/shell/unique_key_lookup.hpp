#pragma once
// CHAVE_UNICA_BD_N_BD: the catalogue lookup of a DBF file for the export
// run, giving back the file's alias, key order, key expression, description
// and whether the catalogue knows it, and the structure with the key's
// fields marked for the table creation.

#include <string_view>

#include "platform/value/value.hpp"

namespace vorel::app {

// WALIAS becomes "" first; WINDICE, W_CHAVE_PRIMARY and W_DESCR_ARQUIVO keep
// what the caller passed when the file has no entry. W_ACHOU_ARQUIVO_DBF_VOREL
// is "S" or "N". ASTRUCT itself is not changed.
platform::Value CHAVE_UNICA_BD_N_BD(std::string_view WARQUIVO, const platform::Value& ASTRUCT, platform::Value& WALIAS,
                                    platform::Value& WINDICE, platform::Value& W_CHAVE_PRIMARY,
                                    platform::Value& W_DESCR_ARQUIVO, platform::Value& W_ACHOU_ARQUIVO_DBF_VOREL);

}  // namespace vorel::app
