/*
 * Compares the fields that a table's catalogue keys need with the fields of a DBF structure and
 * returns a Portuguese message for the first mismatch, or an empty string. keyFieldFault checks
 * the primary key by its listed names, then passes each index that has a key to indexFault, which
 * takes the names from the compiled expression. Nothing is kept between calls.
 */
#include "app/shell/export_key_fields.hpp"

#include <optional>
#include <vector>

#include "app/catalogue/erp_catalogue.hpp"
#include "app/shell/error_text.hpp"
#include "platform/error/error.hpp"
#include "platform/expr/expr.hpp"
#include "platform/memvar/memvar.hpp"
#include "platform/value/text.hpp"

namespace vorel::app {

namespace {

// Rows and their columns count from 1, and column 1 holds the name; a name that is not text is
// compared as empty.
bool hasField(const platform::Value& structure, std::string_view name) {
  for (std::size_t f = 1; f <= structure.len(); ++f)
    if (platform::sameFieldName(structure.at(f).at(1).textOr(""), name)) return true;
  return false;
}

bool asciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string fieldList(const std::vector<std::string>& fields) {
  std::string out;
  for (const std::string& f : fields)
    if (!f.empty()) out += (out.empty() ? "" : ", ") + platform::upper(f);
  return out;
}

std::string lacks(const std::string& key, std::string_view field) {
  return key + " usa o campo " + platform::upper(field) + ", que o arquivo nao tem";
}

// The first name the index key reads that the file has no field of.
std::optional<std::string> indexFault(const CatalogueIndex& index, const platform::Value& structure) {
  // Dereferences the optional key, so the caller must have tested it first.
  const std::string what = "o indice " + index.bag + " (" + *index.key + ")";
  platform::CompiledExpr compiled;
  try {
    compiled = platform::compileExpr(*index.key);
  } catch (const platform::Error& e) {
    // Its creation would fail the same way, after the old table was dropped.
    return what + " nao e uma expressao valida: " + readableError(e.description);
  }
  for (const std::string& name : compiled.names())
    if (!hasField(structure, name)) return lacks(what, name);
  return std::nullopt;
}

}  // namespace

std::string keyFieldFault(std::string_view file, const platform::Value& structure, bool indexes) {
  const CatalogueEntry* entry = erpCatalogue().byFile(platform::upper(platform::alltrim(file)));
  if (!entry) return {};
  // An entry with an empty key skips this check even if it lists fields. The emptiness test must
  // precede front(), which is undefined on an empty string.
  if (!entry->key.empty())
    for (const std::string& field : entry->keyFields)
      if (!field.empty() && asciiLetter(field.front()) && !hasField(structure, field))
        return lacks("a chave primaria (" + fieldList(entry->keyFields) + ")", field);
  if (!indexes) return {};
  for (const CatalogueIndex& index : entry->indexesFor(platform::memvarGet("VLINUXBD").logicalOr(false)))
    if (index.key)
      if (std::optional<std::string> fault = indexFault(index, structure)) return *fault;
  return {};
}

}  // namespace vorel::app
