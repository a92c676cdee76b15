#pragma once
// The compiled tree of an expression. Internal to platform/expr.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/expr/field_resolver.hpp"
#include "platform/expr/function_registry.hpp"
#include "platform/memvar/memvar.hpp"
#include "platform/value/value.hpp"

namespace vorel::platform::expr_detail {

// The parameters of one running block; nested blocks keep their parent's
// alive, so a block made inside a block still sees the outer parameters.
struct Env : std::enable_shared_from_this<Env> {
  std::vector<Value> vars;
  std::shared_ptr<Env> parent;
};

class Node {
 public:
  explicit Node(int pos) : pos_(pos) {}
  virtual ~Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  virtual Value eval(Env* env) const = 0;
  virtual bool assignable() const { return false; }
  virtual void assign(Env* env, Value v) const;

  int pos() const { return pos_; }
  int height() const { return height_; }
  void setHeight(int h) { height_ = h; }

 private:
  int pos_;
  int height_ = 1;
};

using NodePtr = std::unique_ptr<Node>;

// Where a field name was last found: valid while the installed resolver
// (counted by installation, as a new one may reuse an old one's address), its
// generation and (for a name without alias) the current area are unchanged.
struct FieldCache {
  std::uint64_t installation = 0;
  std::uint64_t generation = 0;
  int keyArea = -1;  // current area the lookup was made in
  int area = 0;
  int pos = 0;
};

class Literal final : public Node {
 public:
  Literal(int pos, Value v) : Node(pos), v_(std::move(v)) {}
  Value eval(Env*) const override { return v_; }

 private:
  Value v_;
};

// A plain name: a field of the current area first, then a memvar.
class NameRef final : public Node {
 public:
  NameRef(int pos, std::string name) : Node(pos), name_(std::move(name)), sym_(memvarSymbol(name_)) {}
  Value eval(Env*) const override;
  bool assignable() const override { return true; }
  void assign(Env*, Value v) const override;

 private:
  std::string name_;
  MemvarSymbol sym_;
  mutable FieldCache cache_;
};

// M->name / MEMVAR->name.
class MemvarRef final : public Node {
 public:
  MemvarRef(int pos, std::string_view name) : Node(pos), sym_(memvarSymbol(name)) {}
  Value eval(Env*) const override;
  bool assignable() const override { return true; }
  void assign(Env*, Value v) const override;

 private:
  MemvarSymbol sym_;
};

// alias->field, or FIELD->field (empty alias: the current area).
class FieldRef final : public Node {
 public:
  FieldRef(int pos, std::string alias, std::string field)
      : Node(pos), alias_(std::move(alias)), field_(std::move(field)) {}
  Value eval(Env*) const override;
  bool assignable() const override { return true; }
  void assign(Env*, Value v) const override;

 private:
  // The resolver and the field's cached place; raises when there is none.
  FieldResolver& locate() const;
  std::string alias_;
  std::string field_;
  mutable FieldCache cache_;
};

// alias->(expr): the expression evaluated with the alias's area selected.
class AliasedExpr final : public Node {
 public:
  AliasedExpr(int pos, std::string alias, NodePtr e) : Node(pos), alias_(std::move(alias)), e_(std::move(e)) {}
  Value eval(Env* env) const override;

 private:
  std::string alias_;
  NodePtr e_;
};

// A parameter of an enclosing block: `up` blocks out, slot `index`.
class ParamRef final : public Node {
 public:
  ParamRef(int pos, int up, int index) : Node(pos), up_(up), index_(index) {}
  // Parameters are read-only: a block stored into a frame that it captures
  // would keep itself alive for ever.
  Value eval(Env* env) const override { return slot(env); }

 private:
  const Value& slot(Env* env) const;
  int up_;
  int index_;
};

class Call final : public Node {
 public:
  Call(int pos, const FunctionDef* def, std::vector<NodePtr> args) : Node(pos), def_(def), args_(std::move(args)) {}
  Value eval(Env* env) const override;

 private:
  const FunctionDef* def_;
  std::vector<NodePtr> args_;
};

class IfNode final : public Node {
 public:
  IfNode(int pos, NodePtr c, NodePtr a, NodePtr b) : Node(pos), c_(std::move(c)), a_(std::move(a)), b_(std::move(b)) {}
  Value eval(Env* env) const override;

 private:
  NodePtr c_, a_, b_;
};

enum class Op : std::uint8_t {
  Add,
  Sub,
  Mul,
  Div,
  Mod,
  Eq,
  ExactEq,
  Ne,
  Lt,
  Gt,
  Le,
  Ge,
  Contains,
  And,
  Or,
  Not,
  Neg,
  Plus,
};

class Unary final : public Node {
 public:
  Unary(int pos, Op op, NodePtr e) : Node(pos), op_(op), e_(std::move(e)) {}
  Value eval(Env* env) const override;

 private:
  Op op_;
  NodePtr e_;
};

// A run of operators of one precedence level, evaluated left to right
// without recursion (a + b - c + d ...). Text + text appends in place.
class Chain final : public Node {
 public:
  struct Step {
    Op op;
    int pos;
    NodePtr rhs;
  };
  Chain(int pos, NodePtr first) : Node(pos), first_(std::move(first)) {}
  void add(Op op, int pos, NodePtr rhs) { steps_.push_back(Step{op, pos, std::move(rhs)}); }
  bool single() const { return steps_.empty(); }
  NodePtr takeFirst() { return std::move(first_); }
  Value eval(Env* env) const override;
  const std::vector<Step>& steps() const { return steps_; }

 private:
  NodePtr first_;
  std::vector<Step> steps_;
};

class Compare final : public Node {
 public:
  Compare(int pos, Op op, NodePtr l, NodePtr r) : Node(pos), op_(op), l_(std::move(l)), r_(std::move(r)) {}
  Value eval(Env* env) const override;

 private:
  Op op_;
  NodePtr l_, r_;
};

// .AND. / .OR. runs, short-circuited.
class Logical final : public Node {
 public:
  Logical(int pos, Op op, std::vector<NodePtr> items) : Node(pos), op_(op), items_(std::move(items)) {}
  Value eval(Env* env) const override;

 private:
  Op op_;
  std::vector<NodePtr> items_;
};

class Subscript final : public Node {
 public:
  Subscript(int pos, NodePtr base, NodePtr index) : Node(pos), base_(std::move(base)), index_(std::move(index)) {}
  Value eval(Env* env) const override;
  bool assignable() const override { return true; }
  void assign(Env* env, Value v) const override;

 private:
  Value& element(Env* env, Value& holder) const;
  NodePtr base_;
  NodePtr index_;
};

class Assign final : public Node {
 public:
  Assign(int pos, NodePtr target, NodePtr value) : Node(pos), target_(std::move(target)), value_(std::move(value)) {}
  Value eval(Env* env) const override;

 private:
  NodePtr target_;
  NodePtr value_;
};

// (a, b, c) and block bodies: each evaluated, the last one's value kept.
class List final : public Node {
 public:
  List(int pos, std::vector<NodePtr> items) : Node(pos), items_(std::move(items)) {}
  Value eval(Env* env) const override;

 private:
  std::vector<NodePtr> items_;
};

class BlockLiteral final : public Node {
 public:
  BlockLiteral(int pos, int params, bool needsEnv, std::shared_ptr<const Node> body)
      : Node(pos), params_(params), needsEnv_(needsEnv), body_(std::move(body)) {}
  Value eval(Env* env) const override;

 private:
  int params_;
  bool needsEnv_;  // parameters or nested blocks: calls need their own Env
  std::shared_ptr<const Node> body_;
};

// Operators shared with the library.
Value arith(Op op, const Value& a, const Value& b, int pos);
Value negate(const Value& a, int pos);
bool compare(Op op, const Value& a, const Value& b, int pos);
[[noreturn]] void raiseOperandError(Op op, const Value& a);
// Raises gen::StrOverflow when a text result would exceed kMaxTextLength.
void checkTextLength(std::size_t size, const char* operation);

}  // namespace vorel::platform::expr_detail
