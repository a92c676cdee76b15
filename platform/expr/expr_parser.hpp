#pragma once
// Internal to platform/expr: text to tree.

#include <string_view>

#include "platform/expr/expr_node.hpp"

namespace vorel::platform::expr_detail {

// Raises the platform Error (gen::Syntax / gen::NoFunc, args {text, position}).
NodePtr parseExpression(std::string_view text);

}  // namespace vorel::platform::expr_detail
