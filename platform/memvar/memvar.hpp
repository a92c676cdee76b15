#pragma once
// Memory variables: publics and privates with dynamic scope.
//
// Every name is interned once into a MemvarSymbol (upper-cased: names ignore
// letter case). A symbol keeps a stack of private bindings over an optional
// public one, so the visible value of a name is the top of its own stack and
// a lookup by symbol costs an index, not a string search. Compiled
// expressions intern their names at compile time and keep the symbol.
//
// A PrivateFrame is the RAII scope of one routine: privates declared while it
// is the innermost frame are seen by every routine it calls (they declare no
// frame of their own or declare theirs inside it) and are released when the
// frame is destroyed, uncovering whatever binding the name had before. There
// is always a base frame for the program level, so a private declared outside
// any routine lives until resetMemvars().

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error/error.hpp"
#include "platform/value/value.hpp"

namespace vorel::platform {

// Interned memvar name; 0 is "no symbol".
struct MemvarSymbol {
  std::uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(MemvarSymbol, MemvarSymbol) = default;
};

// Interns a name (any letter case). Names are never forgotten: the table only
// grows with the distinct names the program and its expressions use.
MemvarSymbol memvarSymbol(std::string_view name);
// The upper-case name of a symbol.
const std::string& memvarName(MemvarSymbol sym);

// The visible binding of a name (innermost private, else the public), or
// nullptr when the name is not a memvar. The pointer is valid until the next
// declaration or release of the same name.
Value* memvarFind(MemvarSymbol sym);
Value* memvarFind(std::string_view name);
bool memvarExists(std::string_view name);

// Reads a visible memvar; a name that is no memvar raises the platform's
// "variable does not exist" error (gen::NoVar, retry allowed: a caller that
// offers the error to the default handler repeats the read on Retry).
Value memvarGet(std::string_view name);
Value memvarGet(MemvarSymbol sym);

// Assigns a visible memvar; a name that is no memvar becomes a private of the
// innermost frame, as an assignment to an undeclared variable does in a routine.
void memvarSet(MemvarSymbol sym, Value v);
void memvarSet(std::string_view name, Value v);

// PUBLIC: a new public holds .F.; declaring an existing public again keeps it
// and its value. A public of a name that a private currently hides is created
// (or kept) underneath: the private stays visible until it is released.
Value& declarePublic(std::string_view name);

// PRIVATE in the innermost frame, initialised to `init`. Declaring the same
// name again in the same frame resets the existing binding instead of stacking.
Value& declarePrivate(std::string_view name, Value init = {});

// The error a read of an unknown variable raises: gen::NoVar, retry allowed.
Error noVariableError(std::string_view name);
[[noreturn]] void raiseNoVariable(std::string_view name);

class PrivateFrame {
 public:
  PrivateFrame();
  ~PrivateFrame();
  PrivateFrame(const PrivateFrame&) = delete;
  PrivateFrame& operator=(const PrivateFrame&) = delete;

  // Declares a private of this frame; the frame must be the innermost one.
  Value& declare(std::string_view name, Value init = {});

 private:
  std::uint32_t depth_;
  std::vector<std::uint32_t> declared_;  // symbols whose top binding is ours
};

// Drops every public and private (frames still alive keep working on an
// empty table). For tests and for the program's end.
void resetMemvars();

}  // namespace vorel::platform
