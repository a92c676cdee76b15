#include "app/catalogue/key_marking.hpp"

#include "platform/value/text.hpp"

namespace vorel::app {

using platform::Value;

Value ALTERAR_ESTRUTURA_PARA_CHAVE_UNICA(const Value& W_ESTRUTURA, const std::vector<std::string>& WARRAYCHAVEUNICA) {
  std::vector<std::string> key;
  for (const std::string& name : WARRAYCHAVEUNICA) key.push_back(platform::upper(name));
  Value marked = Value::array();
  for (std::size_t i = 1; i <= W_ESTRUTURA.len(); ++i) {
    const Value& row = W_ESTRUTURA.at(i);
    Value out = Value::array({row.at(1), row.at(2), row.at(3), row.at(4)});
    const std::string name = platform::upper(row.at(1).asText());
    // A whole-name match: with a prefix match a field C012 would take the
    // place of C012_FOR listed before it, and C034 would join a key that
    // lists only C034EFETIV.
    for (std::size_t p = 0; p < key.size(); ++p)
      if (!key[p].empty() && key[p] == name) {
        for (int n = 0; n < 5; ++n) out.push(Value());
        out.push(Value(static_cast<long long>(p + 1)));
        break;
      }
    marked.push(std::move(out));
  }
  return marked;
}

}  // namespace vorel::app
