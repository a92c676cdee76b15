/*
 * Connects the DBF work area to the engine's driver interface under the name "DBFNTX". Opening
 * goes through newWorkArea(), while the file operations work on the disk directly, without a work
 * area. They share one rule: an index is meant only when the table name is empty, and the default
 * extension is added before the file is looked up regardless of letter case.
 */
#include "platform/dbf/dbfntx_driver.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/dbf/dbf_area.hpp"
#include "platform/dbf/table_file.hpp"
#include "platform/table/driver.hpp"

namespace vorel::platform {

namespace {

class DbfntxDriver final : public Driver {
 public:
  std::string name() const override { return "DBFNTX"; }
  std::unique_ptr<WorkArea> newWorkArea() override { return std::make_unique<dbf::DbfArea>(*this); }

  bool exists(const std::string& table, const std::string& index, int) override {
    // When both names are given, only the table is looked for.
    std::string p = table.empty() ? dbf::withDefaultExtension(index, ".ntx") : dbf::withDefaultExtension(table, ".dbf");
    struct stat st {};
    return ::stat(dbf::findFileIgnoringCase(p).c_str(), &st) == 0;
  }

  bool drop(const std::string& table, const std::string& index, int) override {
    if (table.empty())
      return ::unlink(dbf::findFileIgnoringCase(dbf::withDefaultExtension(index, ".ntx")).c_str()) == 0;
    std::string p = dbf::findFileIgnoringCase(dbf::withDefaultExtension(table, ".dbf"));
    // The table file decides the result. The memo file goes after it and its outcome is ignored,
    // since a table without memo fields has none.
    if (::unlink(p.c_str()) != 0) return false;
    ::unlink(dbf::findFileIgnoringCase(dbf::replaceExtension(p, ".dbt")).c_str());
    return true;
  }

  bool rename(const std::string& table, const std::string& index, const std::string& newName, int) override {
    std::string from = dbf::findFileIgnoringCase(table.empty() ? dbf::withDefaultExtension(index, ".ntx")
                                                               : dbf::withDefaultExtension(table, ".dbf"));
    // The new name gets its default extension by the same choice as the old one, but is not
    // matched against existing files.
    std::string to =
        table.empty() ? dbf::withDefaultExtension(newName, ".ntx") : dbf::withDefaultExtension(newName, ".dbf");
    return std::rename(from.c_str(), to.c_str()) == 0;
  }

  // Requests not listed here go on to the base class.
  bool rddInfo(int request, Value& holder, int connection) override {
    switch (request) {
      case rddi::IsDbf:
      case rddi::CanPutRec:
      case rddi::Local:
        holder = Value(true);
        return true;
      case rddi::TableExt:
        holder = Value(".dbf");
        return true;
      case rddi::MemoExt:
        holder = Value(".dbt");
        return true;
      case rddi::OrderBagExt:
      case rddi::OrderExt:
        holder = Value(".ntx");
        return true;
      default:
        return Driver::rddInfo(request, holder, connection);
    }
  }
};

}  // namespace

// Each call makes a driver object and hands its ownership to the registry.
int registerDbfntxDriver() { return registerDriver(std::make_unique<DbfntxDriver>()); }

}  // namespace vorel::platform
