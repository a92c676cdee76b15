// Evaluation of the compiled tree.

#include "platform/expr/expr_node.hpp"

#include <array>

#include "platform/error/error.hpp"
#include "platform/table/table_error.hpp"
#include "platform/value/text.hpp"

namespace vorel::platform::expr_detail {

// Evaluation walks the tree recursively, passing down the frame of the running block (null outside
// one), while fields and memvars are reached through the installed resolver and the memvar store.
// This is the fallback for nodes that cannot be stored into. The parser asks assignable() before
// it builds an Assign, so a node class that returns true there must override this too.
void Node::assign(Env*, Value) const {
  throw Error(gen::Syntax, 0, "BASE", "Cannot assign to this expression", std::to_string(pos_));
}

namespace {

// Refreshes `cache` for `field` in the area that `alias` names (empty alias:
// the current area). Returns false when the name is no field there.
bool resolveField(FieldCache& cache, const FieldResolver* r, std::string_view alias, std::string_view field,
                  int current) {
  const std::uint64_t gen = r->generation();
  // A name with an alias does not depend on the current area, so its key is a constant 0 and
  // switching areas leaves the entry valid.
  const int key = alias.empty() ? current : 0;
  const std::uint64_t installation = fieldResolverInstallation();
  // A failed lookup is cached as well: pos 0 keeps answering "no field" until the resolver, its
  // generation or the key changes.
  if (cache.installation == installation && cache.generation == gen && cache.keyArea == key) return cache.pos != 0;
  cache.installation = installation;
  cache.generation = gen;
  cache.keyArea = key;
  cache.area = alias.empty() ? current : r->areaOfAlias(alias);
  cache.pos = cache.area ? r->fieldPosition(cache.area, field) : 0;
  return cache.pos != 0;
}

// There is no conversion to logical: numbers, texts and NIL raise an operand error that names the
// operator.
bool truth(Op op, const Value& v) {
  if (!v.isLogical()) raiseOperandError(op, v);
  return v.asLogical();
}

}  // namespace

Value NameRef::eval(Env*) const {
  if (const FieldResolver* r = fieldResolver()) {
    const int current = r->currentArea();
    // Fields win over memvars, and the check is repeated on each evaluation because the same tree
    // may run in different areas.
    if (resolveField(cache_, r, {}, name_, current)) return r->fieldGet(cache_.area, cache_.pos);
  }
  if (const Value* v = memvarFind(sym_)) return *v;
  raiseNoVariable(name_);
}

// Stores to the memvar even where the current area has a field of this name; reading the name
// there still gives the field.
void NameRef::assign(Env*, Value v) const { memvarSet(sym_, std::move(v)); }

Value MemvarRef::eval(Env*) const { return memvarGet(sym_); }

void MemvarRef::assign(Env*, Value v) const { memvarSet(sym_, std::move(v)); }

// On success cache_ holds the area and position, so callers must read them after this call. On
// failure an alias that leads to no area raises the alias error, and a missing field raises the
// variable error.
FieldResolver& FieldRef::locate() const {
  FieldResolver* r = fieldResolver();
  if (!r) {
    if (!alias_.empty()) raiseNoAlias(alias_);
    raiseNoVariable(field_);
  }
  if (resolveField(cache_, r, alias_, field_, r->currentArea())) return *r;
  // resolveField leaves area 0 in the cache when the alias is unknown, which tells that case apart
  // from a known area without the field.
  if (!alias_.empty() && cache_.area == 0) raiseNoAlias(alias_);
  raiseNoVariable(field_);
}

Value FieldRef::eval(Env*) const {
  const FieldResolver& r = locate();
  return r.fieldGet(cache_.area, cache_.pos);
}

void FieldRef::assign(Env*, Value v) const {
  FieldResolver& r = locate();
  r.fieldPut(cache_.area, cache_.pos, v);
}

Value AliasedExpr::eval(Env* env) const {
  FieldResolver* r = fieldResolver();
  int area = r ? r->areaOfAlias(alias_) : 0;
  if (area == 0) raiseNoAlias(alias_);
  // Must stay in scope until the inner expression has been evaluated, as its lifetime is what
  // keeps the area selected.
  AreaScope scope(area);
  return e_->eval(env);
}

// Walks out `up_` frames, then takes the slot. In {|a| {|b| a + b}} the inner block reads b as up
// 0, slot 0 and a as up 1, slot 0.
const Value& ParamRef::slot(Env* env) const {
  for (int i = 0; i < up_ && env; ++i) env = env->parent.get();
  // The parser only makes references that resolve, so a missing frame is a fault.
  if (!env || index_ >= static_cast<int>(env->vars.size()))
    throw Error(gen::NoVar, 0, "BASE", "Block parameter is not available", std::to_string(pos()));
  return env->vars[static_cast<std::size_t>(index_)];
}

Value Call::eval(Env* env) const {
  const std::size_t n = args_.size();
  // Up to four arguments are held in a local array, which avoids allocating a vector for the usual
  // short calls. The span covers just the n given, so the function can still tell how many were
  // passed.
  if (n <= 4) {
    std::array<Value, 4> a;
    for (std::size_t i = 0; i < n; ++i) a[i] = args_[i]->eval(env);
    return def_->fn(std::span<const Value>(a.data(), n));
  }
  std::vector<Value> a;
  a.reserve(n);
  for (const auto& arg : args_) a.push_back(arg->eval(env));
  return def_->fn(std::span<const Value>(a));
}

Value IfNode::eval(Env* env) const {
  Value c = c_->eval(env);
  if (!c.isLogical()) {
    Error e(gen::Arg, 1066, "BASE", "Argument error: conditional", "IIF");
    e.args = {c};
    throw e;
  }
  // Just the chosen branch is evaluated, so the other one may hold an expression that would raise
  // or assign.
  return c.asLogical() ? a_->eval(env) : b_->eval(env);
}

Value Unary::eval(Env* env) const {
  Value v = e_->eval(env);
  switch (op_) {
    case Op::Not:
      return Value(!truth(Op::Not, v));
    case Op::Neg:
      return negate(v, pos());
    default:
      // Unary plus returns its operand unchanged but still insists on a number.
      if (!v.isNumber()) raiseOperandError(Op::Plus, v);
      return v;
  }
}

Value Chain::eval(Env* env) const {
  Value acc = first_->eval(env);
  for (const Step& s : steps_) {
    Value r = s.rhs->eval(env);
    // arith would build a new string at each step and copy the growing prefix again; appending
    // avoids that for keys of many parts. The length check has to come first, as this path
    // bypasses the one in arith.
    if (s.op == Op::Add && acc.isText() && r.isText()) {
      checkTextLength(acc.len() + r.len(), "+");
      acc.textRef() += r.asText();  // key concatenation: append in place
    } else
      acc = arith(s.op, acc, r, s.pos);
  }
  return acc;
}

Value Compare::eval(Env* env) const {
  Value a = l_->eval(env);
  Value b = r_->eval(env);
  return Value(compare(op_, a, b, pos()));
}

Value Logical::eval(Env* env) const {
  // The value that settles the run: .OR. stops at the first true, .AND. at the first false. Later
  // operands are then neither evaluated nor type-checked, so .F. .AND. 5 gives .F. while .T. .AND.
  // 5 raises.
  const bool stopOn = op_ == Op::Or;
  for (const auto& item : items_)
    if (truth(op_, item->eval(env)) == stopOn) return Value(stopOn);
  return Value(!stopOn);
}

namespace {
std::size_t indexOf(const Value& idx) {
  if (!idx.isNumber()) raiseBoundError("array index");
  double d = idx.asNumber();
  // Indexes start at 1. The negated test also rejects NaN, the upper bound is 2^32 - 1, and a
  // fraction is dropped, so 2.9 means element 2.
  if (!(d >= 1) || d > 4294967295.0) raiseBoundError("array index");
  return static_cast<std::size_t>(d);
}
}  // namespace

Value Subscript::eval(Env* env) const {
  Value base = base_->eval(env);
  Value idx = index_->eval(env);
  if (!base.isArray()) raiseBoundError("array access");
  return base.at(indexOf(idx));
}

void Subscript::assign(Env* env, Value v) const {
  Value base = base_->eval(env);  // arrays are references: the element is shared
  Value idx = index_->eval(env);
  if (!base.isArray()) raiseBoundError("array assignment");
  base.at(indexOf(idx)) = std::move(v);
}

Value Assign::eval(Env* env) const {
  // The right side runs before the target's subscripts. With i at 1, a[i := i + 1] := i stores 1
  // into element 2.
  Value v = value_->eval(env);
  target_->assign(env, v);
  return v;
}

Value List::eval(Env* env) const {
  Value last;
  for (const auto& item : items_) last = item->eval(env);
  return last;
}

Value BlockLiteral::eval(Env* env) const {
  // The block may outlive the call that made it, so it takes shared ownership of the enclosing
  // frame. This requires frames to be owned by a shared_ptr, as the one made below is.
  std::shared_ptr<Env> parent = env ? env->shared_from_this() : nullptr;
  const int params = params_;
  std::shared_ptr<const Node> body = body_;
  // A body without parameters or nested blocks never looks at a frame, so it runs without one and
  // keeps no outer frame alive.
  if (!needsEnv_) return Value::block([body](std::span<const Value>) { return body->eval(nullptr); });
  return Value::block([body, params, parent](std::span<const Value> args) {
    // Each call gets a fresh frame, so recursive calls do not overwrite each other's parameters.
    // Surplus arguments are ignored: with two parameters and three arguments the third is dropped.
    auto frame = std::make_shared<Env>();
    frame->vars.resize(static_cast<std::size_t>(params));
    for (std::size_t i = 0; i < frame->vars.size() && i < args.size(); ++i) frame->vars[i] = args[i];
    frame->parent = parent;
    return body->eval(frame.get());
  });
}

}  // namespace vorel::platform::expr_detail
