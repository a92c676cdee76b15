/*
 * Stores named variables as symbols, each with a stack of private values and one optional public
 * value. A name becomes a numeric id once, and lookups by id take the innermost private before the
 * public. Each PrivateFrame raises the depth, notes the ids it declares and pops their bindings
 * when it ends. Frames must end in the reverse order of their creation, since depth is a plain
 * counter and the bindings are stacks.
 */
#include "platform/memvar/memvar.hpp"

#include <deque>
#include <unordered_map>

#include "platform/error/error.hpp"
#include "platform/value/text.hpp"

namespace vorel::platform {

namespace {

struct Binding {
  Value value;
  std::uint32_t depth;  // the frame that declared it
};

struct Symbol {
  std::string name;
  std::vector<Binding> privates;  // innermost last
  // Kept apart from pub because a public may itself hold an empty Value.
  bool hasPublic = false;
  Value pub;
};

struct MemvarTable {
  std::unordered_map<std::string, std::uint32_t> ids;
  std::deque<Symbol> symbols;  // symbol id - 1; a deque keeps references stable
  std::uint32_t depth = 0;     // depth of the innermost frame; 0 is the program level
  std::vector<PrivateFrame*> frames;
  std::vector<std::uint32_t> baseDeclared;
};

MemvarTable& table() {
  static MemvarTable t;
  return t;
}

Symbol* symbolOf(MemvarSymbol sym) {
  auto& t = table();
  // Ids start at 1, so a default MemvarSymbol with id 0 names nothing.
  if (sym.id == 0 || sym.id > t.symbols.size()) return nullptr;
  return &t.symbols[sym.id - 1];
}

// Looks up without adding, so asking whether a name exists does not grow the table.
MemvarSymbol findSymbol(std::string_view name) {
  auto& t = table();
  auto it = t.ids.find(upper(name));
  return it == t.ids.end() ? MemvarSymbol{} : MemvarSymbol{it->second};
}

// Declares a private of the frame at `depth`, recording it in `declared`.
Value& declareAt(std::uint32_t depth, std::vector<std::uint32_t>& declared, std::string_view name, Value init) {
  MemvarSymbol sym = memvarSymbol(name);
  Symbol& s = *symbolOf(sym);
  // A second declaration in the same frame overwrites the value and is not recorded again. With X
  // declared as 1 at depth 1 and as 2 at depth 2, the stack holds both; reads give 2 until the
  // inner frame ends, then 1.
  if (!s.privates.empty() && s.privates.back().depth == depth) {
    s.privates.back().value = std::move(init);
    return s.privates.back().value;
  }
  s.privates.push_back(Binding{std::move(init), depth});
  declared.push_back(sym.id);
  return s.privates.back().value;
}

Value& declareInnermost(std::string_view name, Value init) {
  auto& t = table();
  if (t.frames.empty()) return declareAt(0, t.baseDeclared, name, std::move(init));
  PrivateFrame* f = t.frames.back();
  return f->declare(name, std::move(init));
}

}  // namespace

MemvarSymbol memvarSymbol(std::string_view name) {
  auto& t = table();
  std::string key = upper(name);
  auto it = t.ids.find(key);
  if (it != t.ids.end()) return MemvarSymbol{it->second};
  t.symbols.push_back(Symbol{key, {}, false, {}});
  // The size after the push is the new id, which symbolOf() turns back into index id - 1.
  auto id = static_cast<std::uint32_t>(t.symbols.size());
  t.ids.emplace(std::move(key), id);
  return MemvarSymbol{id};
}

const std::string& memvarName(MemvarSymbol sym) {
  static const std::string none;
  Symbol* s = symbolOf(sym);
  return s ? s->name : none;
}

Value* memvarFind(MemvarSymbol sym) {
  Symbol* s = symbolOf(sym);
  if (!s) return nullptr;
  // The pointer leads into a vector, so it holds only until another private of this symbol is
  // declared or this binding is popped.
  if (!s->privates.empty()) return &s->privates.back().value;
  return s->hasPublic ? &s->pub : nullptr;
}

Value* memvarFind(std::string_view name) { return memvarFind(findSymbol(name)); }

bool memvarExists(std::string_view name) { return memvarFind(name) != nullptr; }

Error noVariableError(std::string_view name) {
  Error e(gen::NoVar, 1003, "BASE", "Variable does not exist", upper(name));
  e.canRetry = true;
  return e;
}

void raiseNoVariable(std::string_view name) { throw noVariableError(name); }

Value memvarGet(MemvarSymbol sym) {
  if (Value* v = memvarFind(sym)) return *v;
  raiseNoVariable(memvarName(sym));
}

// Adds the name if it is new, so that the error raised for a missing variable can take its text
// from the symbol.
Value memvarGet(std::string_view name) { return memvarGet(memvarSymbol(name)); }

void memvarSet(MemvarSymbol sym, Value v) {
  if (Value* cur = memvarFind(sym)) {
    *cur = std::move(v);
    return;
  }
  // Assigning to a name without a value creates a private of the innermost frame, which goes away
  // with that frame.
  declareInnermost(memvarName(sym), std::move(v));
}

void memvarSet(std::string_view name, Value v) { memvarSet(memvarSymbol(name), std::move(v)); }

Value& declarePublic(std::string_view name) {
  Symbol& s = *symbolOf(memvarSymbol(name));
  // Declaring a public again keeps its present value; only the first time does it start as false.
  // A private of the same name still hides it from memvarFind().
  if (!s.hasPublic) {
    s.hasPublic = true;
    s.pub = Value(false);
  }
  return s.pub;
}

Value& declarePrivate(std::string_view name, Value init) { return declareInnermost(name, std::move(init)); }

// The depth is raised first, so the outermost frame gets 1 and 0 stays free for the program level.
PrivateFrame::PrivateFrame() : depth_(++table().depth) { table().frames.push_back(this); }

PrivateFrame::~PrivateFrame() {
  auto& t = table();
  for (auto it = declared_.rbegin(); it != declared_.rend(); ++it) {
    Symbol* s = symbolOf(MemvarSymbol{*it});
    // resetMemvars() may have emptied the table under a live frame.
    if (s && !s->privates.empty() && s->privates.back().depth == depth_) s->privates.pop_back();
  }
  if (!t.frames.empty() && t.frames.back() == this) t.frames.pop_back();
  --t.depth;
}

Value& PrivateFrame::declare(std::string_view name, Value init) {
  auto& t = table();
  if (t.frames.empty() || t.frames.back() != this)
    throw Error(gen::Unsupported, 0, "BASE", "Private declared in a frame that is not the innermost",
                std::string(name));
  return declareAt(depth_, declared_, name, std::move(init));
}

// Symbols and ids survive, so a MemvarSymbol kept by a caller still works afterwards. Live frames
// and the depth are left alone too.
void resetMemvars() {
  auto& t = table();
  for (auto& s : t.symbols) {
    s.privates.clear();
    s.hasPublic = false;
    s.pub = Value();
  }
  t.baseDeclared.clear();
}

}  // namespace vorel::platform
