#include "platform/error/error.hpp"
#include "platform/expr/expr.hpp"
#include "platform/expr/expr_node.hpp"
#include "platform/expr/expr_parser.hpp"

namespace vorel::platform {

CompiledExpr compileExpr(std::string_view text) {
  CompiledExpr c;
  c.root_ = expr_detail::parseExpression(text);
  c.text_ = std::make_shared<const std::string>(text);
  return c;
}

Value CompiledExpr::eval() const { return root_ ? root_->eval(nullptr) : Value(); }

Value CompiledExpr::evalIn(int area) const {
  AreaScope scope(area);
  return eval();
}

const std::string& CompiledExpr::text() const {
  static const std::string none;
  return text_ ? *text_ : none;
}

std::vector<std::string> CompiledExpr::names() const {
  // Few ask for them: the text, which compiled, is parsed again to collect
  // them rather than on every compile.
  std::vector<std::string> names;
  if (root_) expr_detail::parseExpression(*text_, &names);
  return names;
}

Value compileBlock(std::string_view text) {
  CompiledExpr c = compileExpr(text);
  // A block literal evaluates to the block itself; anything else is the body
  // of a block without parameters.
  if (dynamic_cast<const expr_detail::BlockLiteral*>(c.root_.get())) return c.eval();
  std::shared_ptr<const expr_detail::Node> root = c.root_;
  return Value::block([root](std::span<const Value>) { return root->eval(nullptr); });
}

Value evalBlockIn(const Value& block, int area, std::span<const Value> args) {
  AreaScope scope(area);
  return block.call(args);
}

Value blockInArea(Value block, int area) {
  if (!block.isBlock()) raiseArgError("blockInArea", "Argument error: not a block");
  return Value::block([block, area](std::span<const Value> args) { return evalBlockIn(block, area, args); });
}

}  // namespace vorel::platform
