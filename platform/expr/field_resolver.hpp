#pragma once
// How expressions reach the fields of the work areas without this module
// knowing the table engine.
//
// The table engine implements FieldResolver and installs one instance at
// start-up (installFieldResolver); that pointer is the platform's work-area
// state as far as expressions are concerned. Without one, no name is a field
// and RECNO()/EOF()... answer as an empty area does.
//
// Hot path: a compiled expression looks a field name up once and keeps the
// answer (area number + 1-based field position) together with the resolver's
// generation() and, for a name without alias, the current area it was looked
// up in. On each evaluation it compares those two integers and calls
// fieldGet(area, pos); only when they differ does it ask fieldPosition()
// again. So the engine must bump generation() whenever an answer it gave
// could change: an area opened or closed, an alias set, a structure changed.
// It need not bump it when records move or the current area changes.
//
// Plugging in:
//   class EngineFields final : public FieldResolver { ... };  // in platform/table
//   static EngineFields fields;
//   installFieldResolver(&fields);   // once, before any expression runs
//
// Area numbers are the engine's (1-based); 0 means "none".

#include <cstdint>
#include <string_view>

#include "platform/value/value.hpp"

namespace vorel::platform {

class FieldResolver {
 public:
  virtual ~FieldResolver() = default;

  // Changes whenever an area number, an alias or a field position that was
  // handed out may have become stale.
  virtual std::uint64_t generation() const = 0;

  // The current (selected) area; 0 when none is selected.
  virtual int currentArea() const = 0;
  // The area open under an alias (any letter case); 0 when none.
  virtual int areaOfAlias(std::string_view alias) const = 0;
  // The 1-based position of a field (any letter case) in an area; 0 when the
  // area is not in use or has no such field.
  virtual int fieldPosition(int area, std::string_view name) const = 0;

  // The value of field `pos` of the area's current record (blank at the
  // phantom record). Only called with positions fieldPosition() returned
  // under the current generation().
  virtual Value fieldGet(int area, int pos) const = 0;
  // Assigns field `pos` of the area's current record: "alias->field := value"
  // and "FIELD->name := value". An engine without writable fields keeps the
  // default, which raises.
  virtual void fieldPut(int area, int pos, const Value& value);

  virtual double recNo(int area) const = 0;
  virtual bool deleted(int area) const = 0;
  virtual bool eof(int area) const = 0;
  virtual bool bof(int area) const = 0;

  // Makes `area` the current one and returns the previous current area.
  virtual int selectArea(int area) = 0;
};

// Installs the resolver (nullptr removes it) and returns the previous one.
FieldResolver* installFieldResolver(FieldResolver* resolver);
FieldResolver* fieldResolver();
// Counts installations (from 1), so that cached lookups notice a new resolver.
std::uint64_t fieldResolverInstallation();

// Selects an area for a scope and restores the previous one on exit, also
// when an error leaves the scope. Area 0 (or no resolver) changes nothing.
class AreaScope {
 public:
  explicit AreaScope(int area);
  ~AreaScope();
  AreaScope(const AreaScope&) = delete;
  AreaScope& operator=(const AreaScope&) = delete;

 private:
  int previous_ = 0;
  bool active_ = false;
};

}  // namespace vorel::platform
