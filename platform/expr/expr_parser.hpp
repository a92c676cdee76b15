#pragma once
// Internal to platform/expr: text to tree.

#include <string>
#include <string_view>
#include <vector>

#include "platform/expr/expr_node.hpp"

namespace vorel::platform::expr_detail {

// Raises the platform Error (gen::Syntax / gen::NoFunc, args {text, position}).
// names, when given, gets the names read in the current work area (see
// CompiledExpr::names).
NodePtr parseExpression(std::string_view text, std::vector<std::string>* names = nullptr);

}  // namespace vorel::platform::expr_detail
