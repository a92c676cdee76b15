#pragma once
// ABRIR_ARQ, the catalogue's one routine, in its three modes:
//
// - open by alias: the entry's table is opened by the table opening with
//   its indexes (table_opening.hpp);
// - index-list mode: the same call while V_RET_DADOS_INDICES_DA_TABELA is
//   "S" opens nothing and leaves the entry's {bag, key} rows in the caller's
//   private W_ARRAY_COM_OS_INDICES (the list of the storage in use);
// - lookup by file: with a blank alias, the file's entry gives back its
//   alias, key order, key and description, and the structure comes back
//   with the key fields marked.

#include <string_view>

#include "platform/value/value.hpp"

namespace vorel::app {

// Open by alias (upper-cased, not trimmed). WG_ABRE "S" only attaches a
// prepared table; WINDEXAR "S" (re)creates the indexes; W_SHOW_MENS "N"
// (for the entries that forward it) suppresses the progress messages;
// W_FECHAR_APOS_ABRIR is the close flag of the entries that take the
// caller's (NIL: the entry's own). An alias no entry has is reported and
// handed to the default error handler.
void ABRIR_ARQ(std::string_view WALIAS, const platform::Value& WG_ABRE, const platform::Value& WINDEXAR,
               const platform::Value& W_SHOW_MENS = {}, const platform::Value& W_FECHAR_APOS_ABRIR = {});

// Lookup by file (WALIAS blank): the file name is upper-cased, not trimmed,
// and compared exactly; the first entry in catalogue order wins. `alias`
// becomes "" first; on no match `keyOrder`, `key` and `description` keep
// what the caller passed. `found` is "S" or "N". `structure` is replaced by
// its key-marked copy when the entry has a key.
void ABRIR_ARQ(std::string_view WALIAS, std::string_view file, platform::Value& structure, platform::Value& alias,
               platform::Value& keyOrder, platform::Value& key, platform::Value& description, platform::Value& found);

}  // namespace vorel::app
