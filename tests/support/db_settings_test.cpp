/*
 * Checks the settings reader, the environment lookups and the VOREL_REQUIRE_DB macro without a
 * running database server. Most file contents derive from kGood, a complete settings text that a
 * test writes through TempFile, with a piece replaced where a fault is wanted. ScopedEnv points
 * the code under test at such a file or switches CI mode, and undoes this at the end of its scope
 * because the environment belongs to the whole process.
 */
#include "tests/support/db_settings.hpp"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <set>

#include "tests/support/temp_folder.hpp"

using vorel::test::DbKind;
using vorel::test::DbServer;

namespace {

// A settings file of its own, gone with the object.
class TempFile {
 public:
  explicit TempFile(const std::string& text) { folder_.write("settings.env", text); }
  const std::string& path() const { return path_; }

 private:
  vorel::test::TempFolder folder_{"vorel-settings"};
  // Must stay declared after folder_: members are initialised in declaration order, and this one
  // calls folder_. The constructor body writes the file once both exist.
  const std::string path_ = folder_.file("settings.env");
};

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // A null value removes the variable, which lets a test tell unset from empty.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied into a string, since the pointer from getenv may no longer hold the old value once
    // setenv runs.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // An empty old value is still a value and is set again; only a variable that was absent is
    // removed.
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  std::optional<std::string> old_;
};

// Combines the accepted forms: a comment, an export prefix, both kinds of quotes, a value with a
// blank and '=', and a CRLF line end. Other tests search this text for exact pieces such as
// MY_PORT=53306, so changing a line here can break them.
const char* kGood =
    "# written by scripts/dbservers\n"
    "DB_DIR=/tmp/vorel-db.abc\n"
    "PG_HOST=127.0.0.1\n"
    "export PG_PORT=55432\n"
    "PG_USER='vorel_test'\n"
    "PG_PASSWORD=\"p w=1\"\n"
    "PG_DATABASE=vorel_test\r\n"
    "MY_HOST=127.0.0.1\n"
    "MY_PORT=53306\n"
    "MY_USER=vorel_my\n"
    "MY_PASSWORD=secret\n"
    "MY_DATABASE=vorel_my_db\n";

// FAIL() returns from the function it stands in, and EXPECT_FATAL_FAILURE cannot use a test's
// local variables. A void function with its own server meets both conditions.
void requireMy() {
  DbServer server;
  VOREL_REQUIRE_DB(server, DbKind::MariaDB);
}

}  // namespace

TEST(DbSettings, ReadsShellStyleLines) {
  TempFile file(kGood);
  std::string why;
  auto settings = vorel::test::loadDbSettings(file.path(), why);
  ASSERT_TRUE(settings) << why;
  EXPECT_EQ(settings->dir, "/tmp/vorel-db.abc");
  EXPECT_EQ(settings->pg.host, "127.0.0.1");
  EXPECT_EQ(settings->pg.port, 55432);
  EXPECT_EQ(settings->pg.user, "vorel_test");
  // Only the first '=' splits the line, so the one inside the password survives.
  EXPECT_EQ(settings->pg.password, "p w=1");
  EXPECT_EQ(settings->pg.database, "vorel_test");
  EXPECT_EQ(settings->my.port, 53306);
  EXPECT_EQ(settings->my.user, "vorel_my");
  EXPECT_EQ(settings->my.password, "secret");
  EXPECT_EQ(settings->my.database, "vorel_my_db");
}

TEST(DbSettings, RefusesIncompleteOrBadFiles) {
  // Each case replaces `from` by `to` and expects `reason` within the message. 0 and 65536 lie
  // just outside the valid port range on either side.
  struct Case {
    std::string from, to, reason;
  } cases[] = {
      {"MY_PASSWORD=secret\n", "", "MY_PASSWORD"},
      {"PG_USER='vorel_test'\n", "PG_USER=\n", "PG_USER"},
      {"MY_PORT=53306", "MY_PORT=0", "bad MY_PORT"},
      {"MY_PORT=53306", "MY_PORT=65536", "bad MY_PORT"},
      {"export PG_PORT=55432", "PG_PORT=55432x", "bad PG_PORT"},
      {"export PG_PORT=55432", "PG_PORT=-1", "bad PG_PORT"},
  };
  for (const auto& c : cases) {
    std::string text = kGood;
    // `from` must occur in kGood; otherwise find gives npos and replace throws std::out_of_range.
    text.replace(text.find(c.from), c.from.size(), c.to);
    TempFile file(text);
    std::string why;
    EXPECT_FALSE(vorel::test::loadDbSettings(file.path(), why)) << c.to;
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  std::string why;
  EXPECT_FALSE(vorel::test::loadDbSettings("/nonexistent/dbservers.env", why));
  EXPECT_NE(why.find("scripts/dbservers start"), std::string::npos) << why;
}

TEST(DbSettings, EnvironmentNamesTheFile) {
  // No such file is needed: the path is returned without a look at the disk.
  ScopedEnv env("VOREL_DB_SETTINGS", "/some/where.env");
  EXPECT_EQ(vorel::test::dbSettingsPath(), "/some/where.env");
}

TEST(DbSettings, CiModeValues) {
  struct Case {
    const char* value;
    bool ci;
  } cases[] = {{nullptr, false}, {"", false},    {"0", false}, {"false", false},
               {"1", true},      {"true", true}, {"yes", true}};
  for (const auto& c : cases) {
    // Lives for one pass of the loop, so each case starts from the original environment.
    ScopedEnv env("CI", c.value);
    EXPECT_EQ(vorel::test::ciMode(), c.ci) << (c.value ? c.value : "(unset)");
  }
}

TEST(DbSettings, MissingSettingsFailUnderCi) {
  // Without this the macro would skip the test instead of failing it, and there would be no fatal
  // failure to catch.
  ScopedEnv ci("CI", "1");
  ScopedEnv env("VOREL_DB_SETTINGS", "/nonexistent/dbservers.env");
  EXPECT_FATAL_FAILURE(requireMy(), "MariaDB test server unavailable");
}

TEST(DbSettings, ClosedPortFailsUnderCi) {
  // A bound but not listening socket: its port refuses connections and no
  // other process can take it while the test runs.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  // The port stays 0, which lets the system choose a free one at bind; getsockname then reads
  // which it was.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  std::string text = kGood;
  // Puts the chosen port in place of 53306, converted from network byte order. All other settings
  // stay valid, so the connection attempt is what fails.
  text.replace(text.find("53306"), 5, std::to_string(ntohs(addr.sin_port)));
  TempFile file(text);

  ScopedEnv ci("CI", "1");
  ScopedEnv env("VOREL_DB_SETTINGS", file.path().c_str());
  std::string why;
  EXPECT_FALSE(vorel::test::reachableDbServer(DbKind::MariaDB, why));
  EXPECT_NE(why.find("unreachable"), std::string::npos) << why;
  EXPECT_FATAL_FAILURE(requireMy(), "MariaDB test server unreachable");
  ::close(fd);
}

TEST(DbSettings, UniqueNamesAreDistinctLowerCaseIdentifiers) {
  std::set<std::string> names;
  for (int i = 0; i < 100; ++i) {
    std::string n = vorel::test::uniqueDbName("Vorel_T");
    EXPECT_EQ(n.rfind("vorel_t_", 0), 0u) << n;
    // Seven characters of prefix plus the promised limit of 26 for the tail.
    EXPECT_LE(n.size(), 7u + 26u) << n;
    EXPECT_EQ(n.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_"), std::string::npos) << n;
    names.insert(n);
  }
  // The set merges equal names, so a size of 100 shows that no two of them matched.
  EXPECT_EQ(names.size(), 100u);
}
