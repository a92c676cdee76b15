#pragma once
// The unique key's marks in a table structure: the table creation of the
// SQL work area makes every field whose row carries a key position NOT NULL
// and builds the primary key over them in that order.

#include <string>
#include <vector>

#include "platform/value/value.hpp"

namespace vorel::app {

// A new structure (the one given is left as it is): the row of a field that
// the key lists becomes {name, type, length, decimals, NIL x 5, position in
// the key} (10 elements); every other row {name, type, length, decimals}.
// Names are compared whole and ignoring case: C012 is not C012_FOR, and an
// empty key name matches nothing.
platform::Value ALTERAR_ESTRUTURA_PARA_CHAVE_UNICA(const platform::Value& W_ESTRUTURA,
                                                   const std::vector<std::string>& WARRAYCHAVEUNICA);

}  // namespace vorel::app
