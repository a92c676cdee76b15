#pragma once
// Shared pieces of the DBFNTX tests: a scratch folder per test, the engine
// reset, and the independent reader (Debian's python3 with dbfread / dbf).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/dbf/dbfntx_driver.hpp"
#include "platform/dbf/field_codec.hpp"
#include "platform/settings/settings.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/table/work_areas.hpp"
#include "platform/value/date.hpp"
#include "tests/support/shell_command.hpp"
#include "tests/support/temp_folder.hpp"

namespace dbftest {

namespace fs = std::filesystem;
using namespace vorel::platform;

struct DbfTest : ::testing::Test {
  vorel::test::TempFolder folder{"vorel_dbf"};
  const fs::path dir = folder.path();
  void SetUp() override {
    registerDbfntxDriver();
    resetSettings();
  }
  // The tables close before the folder goes with the fixture.
  void TearDown() override { dbCloseAll(); }
  std::string path(const std::string& name) const { return folder.file(name); }

  static std::string readFile(const std::string& p) { return vorel::test::readBytes(p); }
  static void writeFile(const std::string& p, const std::string& bytes) { vorel::test::writeBytes(p, bytes); }

  // Runs a python script with the system interpreter that has the Debian
  // DBF readers; answers its standard output.
  std::string python(const std::string& script) {
    std::string file = path("check.py");
    writeFile(file, script);
    const vorel::test::Outcome run = vorel::test::shell("/usr/bin/python3 " + file + " 2>&1");
    if (run.status != 0) ADD_FAILURE() << "python failed:\n" << run.out;
    return run.out;
  }
};

inline Value row(const char* name, const char* type, int len, int dec) {
  return Value::array({Value(name), Value(type), Value(len), Value(dec)});
}

inline Date ymd(int y, int m, int d) { return vorel::platform::makeDate(y, m, d); }

}  // namespace dbftest
