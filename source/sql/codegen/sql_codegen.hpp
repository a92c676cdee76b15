#pragma once
// SR_SQLCODEGEN: an opcode array of SR_SQLPARSE as the SQL text of one
// database system, with parameters and bind variables filled in, table names
// mapped through the table-info block, the fixed filters of an UPDATE's or
// DELETE's table added and outer joins written into the FROM part.

#include <cstddef>
#include <optional>
#include <string>

#include "platform/value/value.hpp"
#include "source/sql/codegen/codegen_error.hpp"

namespace vorel::sql {

// params: the values of "?" and "??" (parameter n is element n + 1; a block
// is evaluated); a missing one leaves "##PARAM_nnn_NOT_SUPPLIED##" in the
// text. Without a system, the active connection's. layout: line breaks and
// indentation. mapping: table names through the table-info block.
//
// An error (an outer join without alias-qualified columns, an OR with nothing
// on its left, a bind variable that does not evaluate...) is thrown as the
// error object when no handler is given; with one, the handler gets it and
// the text built so far is returned.
std::string SR_SQLCODEGEN(const platform::Value& code, const platform::Value& params = platform::Value::array(),
                          std::optional<int> systemId = std::nullopt, bool layout = true, bool mapping = true,
                          const CodegenErrorHandler& onError = {});

// One level from `position` (1-based; moved past what it read) up to its
// unmatched STOP_EXPR or the end of the array: the text of that level, its
// parenthesised parts included. `indent` is the indentation of its lines; it
// is the same again on return.
std::string SR_SQLCODEGEN2(const platform::Value& code, const platform::Value& params, int systemId, bool layout,
                           std::size_t& position, int& indent, bool mapping, const CodegenErrorHandler& onError = {});

}  // namespace vorel::sql
