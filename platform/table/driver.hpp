#pragma once
// Table drivers and their registry. A driver is found by name ("DBFNTX",
// "SQLAREA", ...); every open and create that names no driver uses the
// default driver, "DBFNTX" unless rddSetDefault changed it.
//
// A driver makes its work areas (newWorkArea) and answers the operations
// that act on the driver rather than on an open area: init, exit, drop,
// exists, rename, rddInfo, whoCares (slots 93-99 of the method table).
//
// Registration: each driver has a registration function that calls
// registerDriver (see registerDbfntxDriver()); the program entry calls them
// before anything opens a table. Nothing registers itself before main: a
// driver in a static library would be left out of any program that happens
// not to name one of its symbols.

#include <memory>
#include <string>
#include <vector>

#include "platform/table/work_area.hpp"

namespace vorel::platform {

class Driver {
 public:
  virtual ~Driver() = default;
  // Upper-case name, as registered.
  virtual std::string name() const = 0;
  virtual std::unique_ptr<WorkArea> newWorkArea() = 0;

  virtual void init() {}                                                                    // 93
  virtual void exit() {}                                                                    // 94
  virtual bool drop(const std::string& table, const std::string& index, int connection);    // 95
  virtual bool exists(const std::string& table, const std::string& index, int connection);  // 96
  virtual bool rename(const std::string& table, const std::string& index, const std::string& newName,
                      int connection);                               // 97
  virtual bool rddInfo(int request, Value& holder, int connection);  // 98
  virtual bool whoCares(const Value&) { return true; }               // 99
};

// Result of registerDriver: 0 newly registered, 1 a driver of that name was
// already registered (the new one is discarded).
int registerDriver(std::unique_ptr<Driver> driver);
// The registered driver of that name (case-insensitive); empty name: the
// default. Raises the engine's error when there is none.
Driver& findDriver(std::string_view name);
Driver* lookupDriver(std::string_view name);
std::vector<std::string> driverNames();

// rddSetDefault: returns the previous default name; an empty or unknown
// name leaves the default as it is.
std::string rddSetDefault(std::string_view name = {});

// Calls exit() on every driver (program end).
void shutdownDrivers();

}  // namespace vorel::platform
