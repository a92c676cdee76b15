#pragma once
// The import run over DBF tables that stand in for the SQL tables: each
// source "mNNN_DBF" is the file mNNN_dbf.dbf of a scratch folder, opened with
// DBFNTX, so the screens and the copy can be followed without a server.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/shell/import_run.hpp"
#include "platform/dbf/dbfntx_driver.hpp"
#include "platform/os/file.hpp"
#include "platform/os/process.hpp"
#include "platform/table/db_functions.hpp"
#include "platform/value/date.hpp"
#include "platform/value/text.hpp"
#include "shell_fixture.hpp"
#include "tests/support/temp_folder.hpp"

namespace vorel::app::testing {

namespace fs = std::filesystem;

struct ImportTest : ShellTest {
  vorel::test::TempCwd cwd{"vorel_import"};  // the run reads and writes in the current folder
  const fs::path dir = cwd.dir();
  std::vector<std::string> asked;               // tables whose existence the run asked for
  std::vector<std::string> tables;              // what listTables answers
  std::map<std::string, long long> liveCounts;  // what countLive answers for a source file instead of counting
  bool alive = true;                            // what connectionAlive answers

  void SetUp() override {
    ShellTest::SetUp();
    platform::registerDbfntxDriver();
    platform::setSetting(platform::Set::Deleted, Value(true));
    platform::setSetting(platform::Set::DateFormat, Value("dd/mm/yyyy"));
    platform::declarePublic("W_IMP_ECF") = Value("S");
    platform::declarePublic("VBARRALINUX") = Value("\\");
    platform::declarePublic("NCNN") = Value(1);
    platform::setErrorLevel(0);
  }
  void TearDown() override {
    platform::dbCloseAll();
    ShellTest::TearDown();
  }

  ImportSource source() {
    ImportSource s;
    s.driver = "DBFNTX";
    s.exists = [this](const std::string& table) {
      asked.push_back(table);
      return platform::fileExists(platform::lower(table) + ".dbf");
    };
    s.listTables = [this] { return tables; };
    s.countLive = [this](platform::WorkArea& table) {
      Value path;
      table.info(platform::dbi::FullPath, path);
      const std::string file = fs::path(path.textOr("")).filename().string();
      if (liveCounts.count(file)) return liveCounts[file];
      long long n = 0;
      for (table.goTop(); !table.eof(); table.skip(1)) ++n;
      return n;
    };
    s.connectionAlive = [this] { return alive; };
    return s;
  }

  static Value row(const char* name, const char* type, int len, int dec) {
    return Value::array({Value(name), Value(type), Value(len), Value(dec)});
  }
  static Value sampleStructure() {
    return Value::array({row("NOME", "C", 20, 0), row("VALOR", "N", 12, 2), row("DATA", "D", 8, 0),
                         row("ATIVO", "L", 1, 0), row("OBS", "M", 10, 0)});
  }
  static std::string longMemo() {
    std::string m;
    for (int i = 0; m.size() < 1300; ++i) m += "linha " + std::to_string(i) + " da observa\xE7\xE3o\r\n";
    return m;
  }
  // A source table of `rows` live rows plus one deleted row in the middle.
  void makeSource(const std::string& base, int rows, const std::string& tag = "") {
    platform::dbCreate(base + "_dbf.dbf", sampleStructure(), "DBFNTX");
    platform::dbUseArea(true, "DBFNTX", base + "_dbf.dbf", "SRC");
    for (int i = 1; i <= rows + 1; ++i) {
      platform::dbAppend();
      const bool deletedRow = i == 2;
      platform::FieldPutByName("NOME",
                               Value(deletedRow ? std::string("APAGADO") : "Jos\xE9 " + tag + std::to_string(i)));
      platform::FieldPutByName("VALOR", Value(i * 1000.25));
      platform::FieldPutByName("DATA", i % 2 ? Value(platform::makeDate(2024, 2, 29)) : Value(platform::Date{}));
      platform::FieldPutByName("ATIVO", Value(i % 2 == 1));
      platform::FieldPutByName("OBS", Value(i == 1 ? longMemo() : std::string("curta")));
      if (deletedRow) platform::dbDelete();
    }
    platform::dbCloseArea();
  }

  // Every live record of a DBF file as text, one line per record.
  static std::vector<std::string> records(const std::string& file) {
    std::vector<std::string> out;
    platform::dbUseArea(true, "DBFNTX", file, "CHECK");
    platform::dbGoTop();
    while (!platform::Eof()) {
      std::string line = std::to_string(platform::RecNo()) + ":";
      for (std::size_t i = 1; i <= platform::FCount(); ++i) {
        Value v = platform::FieldGet(i);
        if (v.isDate())
          line += platform::dtos(v.asDate());
        else if (v.isLogical())
          line += v.asLogical() ? "T" : "F";
        else if (v.isNumber())
          line += std::to_string(v.asNumber());
        else
          line += v.asText();
        line += "|";
      }
      out.push_back(line);
      platform::dbSkip(1);
    }
    platform::dbCloseArea();
    return out;
  }

  // The lines a run wrote on the screen while it waited, from any wait.
  bool shownAtAWait(int r, const std::string& text) {
    for (const con::Screen& s : waits)
      if (s.rowText(r).find(text) != std::string::npos) return true;
    return false;
  }
};

}  // namespace vorel::app::testing
