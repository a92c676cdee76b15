/*
 * Tests one segment of a key expression against a field name, and compares two table structures by
 * the length of their rows. Results come back as plain answers; the comparison also reports on the
 * screen.
 */
#include "app/shell/key_checks.hpp"

#include "app/erp/screen_helpers.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/value/text.hpp"

namespace vorel::app {

std::string AJUSTAR_INDICES_DA_TABELA_BD(std::string_view, std::string_view, std::string_view) { return {}; }

bool ACHOU_CAMPO_NA_CHAVE(std::string_view field, long long position, std::string_view key) {
  const std::string wanted = platform::upper(field);
  long long segment = 1;
  std::string current;
  for (char c : key) {
    if (c == '+') {
      if (segment == position) return platform::upper(current) == wanted;
      ++segment;
      current.clear();
    } else if (c != '"') {
      current += c;
    }
  }
  // The last segment has no "+" after it, so it is tested here: for A+B and position 2 the loop
  // ends with B still in hand. A position past the end fails, and so does a blank last segment.
  return segment == position && !platform::alltrim(current).empty() && platform::upper(current) == wanted;
}

bool CONFERIR_E_ALTERAR_ESTRUTURA_PARA_CHAVE_UNICA(std::string_view table, const platform::Value& marked,
                                                   const platform::Value&, platform::Value current) {
  if (platform::upper(platform::left(table, 4)) == "M206") {
    G_ERRO("dados");
    G_ERRO("dados");
    platform::dbUseArea(true, "", "m206", "ooooo");
    current = platform::dbStruct();
  }
  bool differs = false;
  // A marked structure that is no array has no rows to compare, so the answer is false.
  const std::size_t rows = marked.isArray() ? marked.len() : 0;
  for (std::size_t i = 1; i <= rows; ++i) {
    const std::size_t have = current.isArray() && i <= current.len() ? current.at(i).len() : 0;
    if (marked.at(i).len() != have) {
      G_ERRO("diferente");
      differs = true;
    }
  }
  return differs;
}

}  // namespace vorel::app
