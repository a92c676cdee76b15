/*
 * Parses one statement in a local state and flattens its fragment only when the grammar accepts it
 * and no error was recorded.
 */
#include "source/sql/parser/sql_parse.hpp"

#include <memory>

#include "source/sql/parser/parse_state.hpp"

namespace vorel::sql {

platform::Value SR_SQLPARSE(const platform::Value& text, platform::Value* code, platform::Value* pos) {
  if (!text.isText()) return {};
  parser::ParseState ps(text.asText());
  if (parser::runGrammar(ps) == 0 && ps.errorCode == 0 && ps.result >= 0)
    return platform::Value(std::make_shared<platform::ArrayData>(ps.flatten()));
  // A failure without a recorded code still answers 1, never 0.
  if (code) *code = platform::Value(ps.errorCode != 0 ? ps.errorCode : 1);
  if (pos) *pos = platform::Value(static_cast<long long>(ps.errorPos));
  return platform::Value::array();
}

}  // namespace vorel::sql
