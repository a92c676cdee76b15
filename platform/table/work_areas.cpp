#include "platform/table/work_areas.hpp"

#include <cctype>
#include <map>
#include <vector>

#include "platform/expr/field_resolver.hpp"
#include "platform/table/driver.hpp"
#include "platform/table/table_error.hpp"

namespace vorel::platform {

namespace {

struct Areas {
  std::map<int, std::unique_ptr<WorkArea>> open;  // area number -> table
  int current = 1;
  // The current area's table, or null; kept in step by select, install and
  // close because FieldGet and the like ask for it on every call.
  WorkArea* currentPtr = nullptr;
  int currentPtrArea = 0;
};

Areas& areas() {
  static Areas a;
  return a;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

std::uint64_t gGeneration = 1;

// What expressions see of the work areas: field lookups by name, field
// values of the current record, and the area state functions.
class EngineFields final : public FieldResolver {
 public:
  std::uint64_t generation() const override { return gGeneration; }
  int currentArea() const override { return areas().current; }
  int areaOfAlias(std::string_view alias) const override { return vorel::platform::areaOfAlias(alias); }
  int fieldPosition(int area, std::string_view name) const override {
    WorkArea* wa = areaAt(area);
    return wa ? static_cast<int>(wa->fieldPos(name)) : 0;
  }
  Value fieldGet(int area, int pos) const override {
    WorkArea* wa = areaAt(area);
    return wa ? wa->getValue(static_cast<std::size_t>(pos)) : Value();
  }
  double recNo(int area) const override {
    WorkArea* wa = areaAt(area);
    return wa ? static_cast<double>(wa->recno()) : 0;
  }
  bool deleted(int area) const override {
    WorkArea* wa = areaAt(area);
    return wa && wa->deleted();
  }
  bool eof(int area) const override {
    WorkArea* wa = areaAt(area);
    return !wa || wa->eof();
  }
  bool bof(int area) const override {
    WorkArea* wa = areaAt(area);
    return !wa || wa->bof();
  }
  int selectArea(int area) override {
    int previous = areas().current;
    if (area >= 1 && area <= kMaxAreas) areas().current = area;
    return previous;
  }
};

EngineFields gFields;
[[maybe_unused]] const bool gFieldsInstalled = (installFieldResolver(&gFields), true);

}  // namespace

void bumpAreaGeneration() {
  ++gGeneration;
  areas().currentPtrArea = 0;  // area numbers start at 1: forces a new lookup
}

int currentAreaNumber() { return areas().current; }

WorkArea* currentArea() {
  Areas& a = areas();
  if (a.currentPtrArea != a.current) {
    a.currentPtr = areaAt(a.current);
    a.currentPtrArea = a.current;
  }
  return a.currentPtr;
}

WorkArea& requireArea(const char* operation) {
  WorkArea* wa = currentArea();
  if (!wa) raiseNoTable(operation);
  return *wa;
}

WorkArea* areaAt(int number) {
  auto it = areas().open.find(number);
  return it == areas().open.end() ? nullptr : it->second.get();
}

int areaOfAlias(std::string_view alias) {
  alias = trim(alias);
  for (auto& [n, wa] : areas().open)
    if (sameIgnoringCase(wa->alias(), alias)) return n;
  return 0;
}

int nextFreeArea() {
  int n = 1;
  for (auto& [k, wa] : areas().open) {
    if (k != n) break;
    ++n;
  }
  return n;
}

int selectArea(int number) {
  int previous = areas().current;
  if (number == 0) number = nextFreeArea();
  if (number < 1 || number > kMaxAreas) raiseBoundError("DBSELECTAREA");
  areas().current = number;
  return previous;
}

bool selectAlias(std::string_view alias) {
  alias = trim(alias);
  if (!alias.empty() && std::isdigit(static_cast<unsigned char>(alias[0]))) {
    int n = 0;
    for (char c : alias) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
      n = n * 10 + (c - '0');
      if (n > kMaxAreas) return false;
    }
    selectArea(n);
    return true;
  }
  int n = areaOfAlias(alias);
  if (!n) return false;
  areas().current = n;
  return true;
}

void installArea(int number, std::unique_ptr<WorkArea> area) {
  if (areaAt(number)) closeArea(number);
  area->setAreaNumber(number);
  areas().open[number] = std::move(area);
  areas().current = number;
  bumpAreaGeneration();
}

void closeArea(int number) {
  auto it = areas().open.find(number);
  if (it == areas().open.end()) return;
  WorkArea* wa = it->second.get();
  // Parents forget relations into this area before it goes away.
  for (auto& [n, other] : areas().open)
    if (other.get() != wa) other->dropRelationsTo(wa);
  // The close runs while the area is still in the table: writing a pending
  // record evaluates its index keys, whose field names are found through it.
  // The close may raise (a pending write that fails); the area leaves the
  // table either way, as it would after a failed close.
  struct TakeOut {
    int number;
    ~TakeOut() {
      auto at = areas().open.find(number);
      if (at == areas().open.end()) return;
      std::unique_ptr<WorkArea> owned = std::move(at->second);
      areas().open.erase(at);
      bumpAreaGeneration();
      owned->release();
    }
  } takeOut{number};
  wa->close();
}

void closeAllAreas() {
  while (!areas().open.empty()) closeArea(areas().open.begin()->first);
  areas().current = 1;
}

void endTables() {
  closeAllAreas();
  shutdownDrivers();
}

void forEachArea(const std::function<void(WorkArea&)>& fn) {
  std::vector<int> numbers;
  for (auto& [n, wa] : areas().open) numbers.push_back(n);
  for (int n : numbers)
    if (WorkArea* wa = areaAt(n)) fn(*wa);
}

AreaSelection::AreaSelection(int number) : previous_(areas().current) { areas().current = number; }
AreaSelection::~AreaSelection() { areas().current = previous_; }

std::string aliasFromFileName(std::string_view fileName) {
  std::string_view s = trim(fileName);
  auto slash = s.find_last_of("/\\");
  if (slash != std::string_view::npos) s.remove_prefix(slash + 1);
  auto dot = s.find_last_of('.');
  if (dot != std::string_view::npos) s = s.substr(0, dot);
  s = trim(s);
  std::string r(s.substr(0, 32));
  for (auto& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

}  // namespace vorel::platform
