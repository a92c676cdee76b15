#pragma once
// The numbered work areas: area 1 up to kMaxAreas, each empty or holding one
// open table under an alias; one of them is current. This table is the
// platform's single global of the engine: single-threaded by design.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/table/work_area.hpp"

namespace vorel::platform {

inline constexpr int kMaxAreas = 65534;

// The area currently selected (1 at start), and its work area (null when no
// table is open there).
int currentAreaNumber();
WorkArea* currentArea();
// The current work area, or the engine's "no table" error naming operation.
WorkArea& requireArea(const char* operation);
WorkArea* areaAt(int number);
// Area number of an alias (case-insensitive), 0 when not in use.
int areaOfAlias(std::string_view alias);
// Lowest area number without a table.
int nextFreeArea();

// Selects by number; 0 selects the next free area. Returns the previous
// current area number.
int selectArea(int number);
// Selects by alias; a number written as text ("3") selects that area.
// Returns false (and changes nothing) when the alias is not in use.
bool selectAlias(std::string_view alias);

// Puts an opened work area into an area (replacing nothing: the area must be
// free) and makes it current.
void installArea(int number, std::unique_ptr<WorkArea> area);
// Closes the table of one area / of every area.
void closeArea(int number);
void closeAllAreas();
// Program end: every area closes (writing what it holds), then every
// driver's exit runs.
void endTables();

// Tells compiled expressions that field positions they looked up may be
// stale (an area opened or closed, an alias or a structure changed).
void bumpAreaGeneration();

// Calls fn for every open area in area-number order.
void forEachArea(const std::function<void(WorkArea&)>& fn);

// Runs fn with the given area selected, restoring the selection after.
class AreaSelection {
 public:
  explicit AreaSelection(int number);
  ~AreaSelection();
  AreaSelection(const AreaSelection&) = delete;
  AreaSelection& operator=(const AreaSelection&) = delete;

 private:
  int previous_;
};

// Alias a file name gives when the open names none: the name part without
// folder and extension, upper case, at most 32 characters.
std::string aliasFromFileName(std::string_view fileName);

}  // namespace vorel::platform
