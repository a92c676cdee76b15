#pragma once
// Reads the connection settings of the throwaway test servers from the file
// named by VOREL_DB_SETTINGS (KEY=VALUE lines). A test that finds no server
// skips, unless CI is set: there a missing server is a failure.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>

#include "platform/value/value.hpp"

namespace vorel::platform {
// Readable values in test failures.
inline void PrintTo(const Value& v, std::ostream* os) {
  switch (v.type()) {
    case ValueType::Nil: *os << "NIL"; break;
    case ValueType::Logical: *os << (v.asLogical() ? ".T." : ".F."); break;
    case ValueType::Number: *os << v.asNumber(); break;
    case ValueType::Text: *os << '"' << v.asText() << '"'; break;
    case ValueType::Date: *os << "date " << v.asDate().julian; break;
    case ValueType::Timestamp: *os << "ts " << v.asTimestamp().julian << "/" << v.asTimestamp().millis; break;
    default: *os << "value of type " << v.typeLetter(); break;
  }
}
inline void PrintTo(const Timestamp& t, std::ostream* os) { *os << "ts " << t.julian << "/" << t.millis; }
inline void PrintTo(const Date& d, std::ostream* os) { *os << "date " << d.julian; }
}  // namespace vorel::platform

namespace vorel::test {

struct ServerSettings {
  std::string host, user, password, database;
  int port = 0;
};

inline std::map<std::string, std::string> readSettingsFile() {
  std::map<std::string, std::string> out;
  const char* path = std::getenv("VOREL_DB_SETTINGS");
  if (!path || !*path) return out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("export ", 0) == 0) line.erase(0, 7);
    const auto eq = line.find('=');
    if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
    std::string value = line.substr(eq + 1);
    if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    out[line.substr(0, eq)] = value;
  }
  return out;
}

// prefix "PG" or "MY".
inline std::optional<ServerSettings> serverSettings(const std::string& prefix) {
  const auto all = readSettingsFile();
  auto get = [&](const char* key) {
    const auto it = all.find(prefix + "_" + key);
    return it == all.end() ? std::string() : it->second;
  };
  if (get("PORT").empty()) return std::nullopt;
  ServerSettings s{get("HOST"), get("USER"), get("PASSWORD"), get("DATABASE"), std::atoi(get("PORT").c_str())};
  return s;
}

inline bool inCi() {
  const char* ci = std::getenv("CI");
  return ci && *ci;
}

// Runs the test in a fresh temporary folder (the drivers write their logs to
// the current folder) and goes back afterwards.
class TempCwd {
 public:
  TempCwd() {
    old_ = std::filesystem::current_path();
    char tmpl[] = "/tmp/vorel_test_XXXXXX";
    dir_ = mkdtemp(tmpl);
    std::filesystem::current_path(dir_);
  }
  ~TempCwd() {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::filesystem::path& dir() const { return dir_; }
  std::string read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path old_, dir_;
};

}  // namespace vorel::test

// Fetches the settings of a server or skips (fails under CI).
#define VOREL_REQUIRE_SERVER(var, prefix)                                            \
  auto var##_opt = ::vorel::test::serverSettings(prefix);                            \
  if (!var##_opt) {                                                                  \
    if (::vorel::test::inCi()) FAIL() << "no " prefix " server in VOREL_DB_SETTINGS"; \
    GTEST_SKIP() << "no " prefix " server in VOREL_DB_SETTINGS";                     \
  }                                                                                  \
  const ::vorel::test::ServerSettings& var = *var##_opt
