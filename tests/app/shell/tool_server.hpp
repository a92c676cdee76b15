#pragma once
// The keys scripts/dbservers writes for the servers' own tools: the second
// user (TOOL_USER, TOOL_PASSWORD) and the MariaDB socket (MY_SOCKET).

#include <fstream>
#include <map>
#include <string>

#include "tests/support/db_settings.hpp"

namespace vorel::test {

inline std::map<std::string, std::string> settingsFileKeys() {
  std::map<std::string, std::string> values;
  std::ifstream in(dbSettingsPath());
  std::string line;
  while (std::getline(in, line)) {
    const auto eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return values;
}

}  // namespace vorel::test

// Fails under CI, else skips, when the settings lack the tools' keys (servers
// started by an older scripts/dbservers).
#define VOREL_REQUIRE_TOOL_KEYS(keys)                                                                    \
  do {                                                                                                   \
    if ((keys)["TOOL_USER"].empty() || (keys)["MY_SOCKET"].empty()) {                                    \
      if (::vorel::test::ciMode()) FAIL() << "the servers' settings lack the tools' user: restart them"; \
      GTEST_SKIP() << "the servers' settings lack the tools' user";                                      \
    }                                                                                                    \
  } while (false)
