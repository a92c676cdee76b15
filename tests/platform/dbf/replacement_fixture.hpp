#pragma once
// The tables the replacement tests make and read back: a table of a few
// records whose memo field holds text of its record, written with the
// engine, and read back with dbfread.

#include <set>
#include <string>

#include "dbf_fixture.hpp"

namespace dbftest {

struct Replacement : DbfTest {
  // A table of `rows` records whose memo holds `tag`.
  void makeTable(const std::string& file, int rows, const std::string& tag) {
    dbCreate(file, Value::array({row("NOME", "C", 10, 0), row("OBS", "M", 10, 0)}), "DBFNTX");
    dbUseArea(true, "DBFNTX", file, "MAKE");
    for (int i = 1; i <= rows; ++i) {
      dbAppend();
      FieldPutByName("NOME", Value(tag + std::to_string(i)));
      FieldPutByName("OBS", Value(tag + " memo " + std::to_string(i)));
    }
    dbCloseArea();
  }
  // The same without a memo field.
  void makePlainTable(const std::string& file, int rows, const std::string& tag) {
    dbCreate(file, Value::array({row("NOME", "C", 10, 0)}), "DBFNTX");
    dbUseArea(true, "DBFNTX", file, "MAKE");
    for (int i = 1; i <= rows; ++i) {
      dbAppend();
      FieldPutByName("NOME", Value(tag + std::to_string(i)));
    }
    dbCloseArea();
  }
  std::set<std::string> files() const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
    out.erase("check.py");
    return out;
  }
  // The records as dbfread reads them: "NOME=OBS" lines ("NOME=-" without
  // a memo field).
  std::string readBack(const std::string& file) {
    return python("from dbfread import DBF\nfor r in DBF('" + path(file) +
                  "', encoding='latin1'):\n    print(r['NOME'] + '=' + r.get('OBS', '-'))\n");
  }
};

}  // namespace dbftest
