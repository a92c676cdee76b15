/*
 * Keeps the registered drivers in one process-wide list and finds them by upper-case name.
 * registerDriver() fills the list, lookupDriver() searches it, and findDriver() raises where
 * lookupDriver() answers null. An empty name stands for the default held beside the list.
 */
#include "platform/table/driver.hpp"

#include <algorithm>
#include <cctype>

#include "platform/table/table_error.hpp"

namespace vorel::platform {

namespace {

std::string upper(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

struct Registry {
  std::vector<std::unique_ptr<Driver>> drivers;
  std::string defaultName = "DBFNTX";
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

bool Driver::drop(const std::string&, const std::string&, int) { return false; }
bool Driver::exists(const std::string&, const std::string&, int) { return false; }
bool Driver::rename(const std::string&, const std::string&, const std::string&, int) { return false; }

// The base answers describe a local driver that is not DBF. False means the request is not known
// here and holder is left as it was.
bool Driver::rddInfo(int request, Value& holder, int) {
  switch (request) {
    case rddi::IsDbf:
    case rddi::CanPutRec:
      holder = Value(false);
      return true;
    case rddi::Local:
      holder = Value(true);
      return true;
    case rddi::Remote:
      holder = Value(false);
      return true;
    default:
      return false;
  }
}

int registerDriver(std::unique_ptr<Driver> driver) {
  // A duplicate is turned away before init(), so the discarded driver is never started.
  if (lookupDriver(driver->name())) return 1;
  driver->init();
  registry().drivers.push_back(std::move(driver));
  return 0;
}

// Only the wanted name is upper-cased: "dbfntx" finds DBFNTX, but a driver whose name() holds
// lower-case letters would not match.
Driver* lookupDriver(std::string_view name) {
  const std::string want = upper(name.empty() ? std::string_view(registry().defaultName) : name);
  for (auto& d : registry().drivers)
    if (d->name() == want) return d.get();
  return nullptr;
}

Driver& findDriver(std::string_view name) {
  if (Driver* d = lookupDriver(name)) return *d;
  raiseTableError(gen::Arg, tableErr::SubNoDriver, "DBCMD",
                  "Driver not registered: " + (name.empty() ? registry().defaultName : std::string(name)),
                  "RDDSETDEFAULT");
}

std::vector<std::string> driverNames() {
  std::vector<std::string> names;
  for (auto& d : registry().drivers) names.push_back(d->name());
  return names;
}

std::string rddSetDefault(std::string_view name) {
  std::string previous = registry().defaultName;
  if (!name.empty() && lookupDriver(name)) registry().defaultName = upper(name);
  return previous;
}

void shutdownDrivers() {
  // Drivers exit in the order they were registered and stay in the list afterwards.
  for (auto& d : registry().drivers) d->exit();
}

}  // namespace vorel::platform
