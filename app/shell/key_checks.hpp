#pragma once
// The small operations that the whole-database index checks call for each
// table: the index adjustment, the key-field test and the key-structure
// comparison.

#include <string>
#include <string_view>

#include "platform/value/value.hpp"

namespace vorel::app {

// The adjustment log of a table's indexes. This system adjusts nothing: the
// log is always "", so a table's row of the check gets an empty "ajustou".
std::string AJUSTAR_INDICES_DA_TABELA_BD(std::string_view file, std::string_view alias, std::string_view flag);

// True when the segment at `position` (from 1) of the key expression is the
// field. Segments end at "+"; double quotes are dropped and every other
// character, a blank too, is part of its segment; the segment and the field
// are compared in upper case, whole.
bool ACHOU_CAMPO_NA_CHAVE(std::string_view field, long long position, std::string_view key);

// Compares a table's key-marked structure (the catalogue lookup's rows of 4
// or 10 elements) with its current one, row by row, by the number of
// elements of each row; each difference shows "diferente" and makes the
// answer true. A row the current structure lacks counts as a difference.
// For a table whose name begins "M206" the current structure is first
// replaced by that of the DBF file m206 of the current folder, opened under
// the alias "ooooo" (left open). What a key check ought to compare is not
// settled: these are the steps the ERP's tool takes.
bool CONFERIR_E_ALTERAR_ESTRUTURA_PARA_CHAVE_UNICA(std::string_view table, const platform::Value& marked,
                                                   const platform::Value& keyFields, platform::Value current);

}  // namespace vorel::app
