#pragma once
// The program on the three-node cluster: a database of the test's own
// (made on node 1, so on every node), a folder per run with the vorel.ini of
// one node, the runs started together by one shell, and what the nodes hold
// and logged read back with the client library and python3-dbfread.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/cluster_settings.hpp"
#include "tests/support/shell_command.hpp"
#include "tests/support/temp_database.hpp"
#include "tests/support/temp_folder.hpp"

namespace vorel::clustertesting {

namespace fs = std::filesystem;
using test::ClusterSettings;
using test::DbKind;
using test::DbServer;
using test::quoted;

inline const std::string kFiles = std::string(VOREL_SOURCE_DIR) + "/tests/cluster/cluster_files.py";

inline std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// One run of the program: its folder and how it ended.
struct ProgramRun {
  fs::path dir;
  std::string args;  // "EXP" for the export; empty for the import (answered "S")
  int status() const {
    const std::string rc = readFile(dir / "rc.txt");
    return rc.empty() ? -1 : std::stoi(rc);
  }
  std::string screen() const { return readFile(dir / "out.txt"); }
  std::string errorLog() const { return readFile(dir / "sqlerror.log"); }
  std::string command() const {
    return "(cd " + quoted(dir.string()) + " && " + (args.empty() ? "printf S | " : "") + SQLVOREL + " " + args +
           (args.empty() ? "" : " </dev/null") + " >out.txt 2>&1; echo $? >rc.txt)";
  }
};

class OnCluster : public ::testing::Test {
 protected:
  void SetUp() override {
    VOREL_REQUIRE_CLUSTER(found);
    cluster_ = found;
    folder_.emplace("vorel_cluster");
    for (const std::string& log : cluster_.logs) logStart_.push_back(fs::exists(log) ? fs::file_size(log) : 0);
  }

  // A new empty database on the cluster; dropped with the fixture.
  std::string freshDatabase() {
    databases_.emplace_back();
    std::string why;
    if (!databases_.back().create(DbKind::MariaDB, cluster_.nodes[0], why)) {
      ADD_FAILURE() << why;
      return {};
    }
    if (!test::databaseOnEveryNode(cluster_, databases_.back().name(), why)) ADD_FAILURE() << why;
    return databases_.back().name();
  }

  DbServer node(int n, const std::string& database) const {
    DbServer server = cluster_.nodes.at(static_cast<std::size_t>(n - 1));
    server.database = database;
    return server;
  }

  // A folder for a run against node n, with its vorel.ini.
  ProgramRun prepare(const std::string& name, int n, const std::string& database, const std::string& args) {
    const fs::path dir = folder_->path() / name;
    fs::create_directories(dir);
    const DbServer server = node(n, database);
    const test::Outcome made =
        test::shell("cd " + quoted(dir.string()) + " && VOREL_INI_PASSWORD=" + quoted(server.password) + " " +
                    VOREL_INI_TOOL + " M " + quoted(server.user) + " " + quoted(database) + " " +
                    quoted(server.host + ";PRT=" + std::to_string(server.port)) + " 2>&1");
    EXPECT_EQ(made.status, 0) << made.out;
    return ProgramRun{dir, args};
  }

  // Starts the runs at the same moment and waits for all of them.
  static void together(const std::vector<ProgramRun>& runs) {
    std::string command;
    for (const ProgramRun& run : runs) command += run.command() + " & ";
    test::shell(command + "wait");
  }

  static void makeFiles(const ProgramRun& run, const std::string& set) {
    EXPECT_EQ(test::output("/usr/bin/python3 " + kFiles + " make " + quoted(run.dir.string()) + " " + set), "");
  }

  // The rows of a query on node n, columns joined by "|".
  std::vector<std::string> rows(int n, const std::string& database, const std::string& sql) {
    std::vector<std::string> out;
    std::string why;
    EXPECT_TRUE(test::adminRows(DbKind::MariaDB, node(n, database), {sql}, out, why)) << why << "\n" << sql;
    return out;
  }

  std::size_t count(int n, const std::string& database, const std::string& table) {
    const auto r = rows(n, database, "SELECT COUNT(*) FROM " + table);
    return r.empty() ? 0 : std::stoul(r[0]);
  }

  // The checksum of every table of the database on node n, by table name.
  std::vector<std::string> checksums(int n, const std::string& database) {
    std::string list;
    for (const std::string& table :
         rows(1, database,
              "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME"))
      list += (list.empty() ? "`" : ", `") + table + "`";
    return list.empty() ? std::vector<std::string>{} : rows(n, database, "CHECKSUM TABLE " + list);
  }

  // Error lines the nodes logged since the test began, but for those about
  // another database than `database` (tests of other databases may run).
  std::vector<std::string> nodeErrors(const std::string& database) const {
    std::vector<std::string> errors;
    for (std::size_t n = 0; n < cluster_.logs.size(); ++n) {
      const std::string all = readFile(cluster_.logs[n]);
      std::istringstream since(all.size() > logStart_[n] ? all.substr(logStart_[n]) : std::string());
      for (std::string line; std::getline(since, line);) {
        if (line.find("[ERROR]") == std::string::npos) continue;
        const std::size_t named = line.find("Default database: '");
        if (named != std::string::npos && line.compare(named + 19, database.size() + 1, database + "'") != 0) continue;
        errors.push_back("node " + std::to_string(n + 1) + ": " + line);
      }
    }
    return errors;
  }

  ClusterSettings cluster_;
  std::optional<test::TempFolder> folder_;
  std::vector<std::uintmax_t> logStart_;
  std::vector<test::TempDatabase> databases_;
};

}  // namespace vorel::clustertesting
