#pragma once
// Run-time expressions: text compiled once into a tree, evaluated many times.
//
//   CompiledExpr key = compileExpr("c801+C014+DESCEND(DTOS(C112))+C113");
//   Value k = key.eval();             // in the current work area
//   Value k2 = key.evalIn(area);      // with `area` selected meanwhile
//   Value b = compileBlock("{|x| x + 1}");   b(41) == 42
//   Value f = compileBlock("C012 > 100");    a block without parameters
//
// The grammar is the xBase expression language that index keys, FOR
// conditions, filters and screen row formats are written in: numeric, text
// ('...' or "..."), logical (.T. .F. .Y. .N.) and NIL literals; + - * / %
// with xBase typing; = == != <> # < > <= >= $; .AND. .OR. .NOT. !; (lists);
// function calls; alias->field, alias->(expr), FIELD->name, M->name;
// subscripts a[i, j] / a[i][j]; := to a variable, an element or an aliased
// field (a plain name always assigns a memvar); blocks
// {|params| list}. Names ignore letter case. A plain name is a field of the
// current work area first, then a memvar (see field_resolver.hpp).
//
// Texts may come from the database, so compiling is safe with any input:
// length and nesting are bounded, only registered functions can be called
// (see function_registry.hpp), and a text that does not compile raises the
// platform Error gen::Syntax (or gen::NoFunc for an unknown function) whose
// args are {text, 1-based position}.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.hpp"

namespace vorel::platform {

inline constexpr std::size_t kMaxExprLength = 65536;  // bytes of expression text
inline constexpr int kMaxExprDepth = 128;             // nesting of the tree
// Longest text an expression may build (gen::StrOverflow beyond): keeps a
// hostile text such as "(a := a + a, a := a + a, ...)" from exhausting memory.
inline constexpr std::size_t kMaxTextLength = 16u << 20;

namespace expr_detail {
class Node;
}

class CompiledExpr {
 public:
  CompiledExpr() = default;  // empty: eval() gives NIL

  Value eval() const;
  // Evaluates with `area` selected, restoring the current area afterwards
  // (also on error). Area 0 evaluates in the current area.
  Value evalIn(int area) const;

  const std::string& text() const;
  bool empty() const { return !root_; }
  // The names it reads in the current work area, plain ones and FIELD->name
  // (not those of alias->field or alias->(...), nor block parameters): each
  // once, as first written, in the order they appear. A plain name is a
  // field where the area has one, else a memvar; which one only the area
  // can tell.
  std::vector<std::string> names() const;

 private:
  friend CompiledExpr compileExpr(std::string_view text);
  friend Value compileBlock(std::string_view text);
  std::shared_ptr<const expr_detail::Node> root_;
  std::shared_ptr<const std::string> text_;
};

CompiledExpr compileExpr(std::string_view text);

// A block from text: a block literal "{|a, b| e1, e2}" (its value is the last
// expression's) or a plain expression, which becomes a block without
// parameters. Calling it with fewer arguments leaves the rest NIL.
Value compileBlock(std::string_view text);

// A block that evaluates `block` with `area` selected meanwhile.
Value blockInArea(Value block, int area);

// Evaluates a block with `area` selected meanwhile.
Value evalBlockIn(const Value& block, int area, std::span<const Value> args = {});

}  // namespace vorel::platform
