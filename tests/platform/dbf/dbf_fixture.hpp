#pragma once
// Shared pieces of the DBFNTX tests: a scratch folder per test, the engine
// reset, and the independent reader (Debian's python3 with dbfread / dbf).

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dbf/dbfntx_driver.hpp"
#include "platform/dbf/field_codec.hpp"
#include "platform/settings/settings.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/table/work_areas.hpp"
#include "platform/value/date.hpp"

namespace dbftest {

namespace fs = std::filesystem;
using namespace vorel::platform;

struct DbfTest : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    registerDbfntxDriver();
    resetSettings();
    char tmpl[] = "/tmp/vorel_dbf_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    dbCloseAll();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }

  static std::string readFile(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void writeFile(const std::string& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
  }

  // Runs a python script with the system interpreter that has the Debian
  // DBF readers; answers its standard output.
  std::string python(const std::string& script) {
    std::string file = path("check.py");
    writeFile(file, script);
    std::string cmd = "/usr/bin/python3 " + file + " 2>&1";
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return "popen failed";
    std::array<char, 4096> buf;
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    int rc = ::pclose(p);
    if (rc != 0) ADD_FAILURE() << "python failed:\n" << out;
    return out;
  }
};

inline Value row(const char* name, const char* type, int len, int dec) {
  return Value::array({Value(name), Value(type), Value(len), Value(dec)});
}

inline Date ymd(int y, int m, int d) { return vorel::platform::makeDate(y, m, d); }

}  // namespace dbftest
