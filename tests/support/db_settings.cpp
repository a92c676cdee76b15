/*
 * Finds the settings file of the test servers, reads it and tells whether a server or the whole
 * cluster can be used now. The file's lines become a map in parseLines, readServer picks one
 * server's keys by prefix, and acceptsTcp tries the port before any settings are handed to a test.
 * Failures return as false or an empty optional with the reason in `why`, which the callers extend
 * with the server or file concerned. Settings are not cached: each call reads the environment and
 * the file again.
 */
#include "tests/support/db_settings.hpp"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <thread>

#include "tests/support/cluster_settings.hpp"
#include "tests/support/temp_database.hpp"

namespace vorel::test {
namespace {

// A directory or other special file under this name counts as absent.
bool fileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Carriage returns are stripped along with blanks, so files with CRLF line ends parse too.
std::string trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return std::string(s.substr(b, e - b));
}

// Shell-style lines: KEY=VALUE, optionally "export ", optionally quoted.
std::map<std::string, std::string> parseLines(std::istream& in) {
  std::map<std::string, std::string> values;
  std::string line;
  while (std::getline(in, line)) {
    std::string t = trim(line);
    // Only a leading # makes a comment; one further along stays part of the value.
    if (t.empty() || t[0] == '#') continue;
    if (t.rfind("export ", 0) == 0) t = trim(std::string_view(t).substr(7));
    auto eq = t.find('=');
    // Lines without a key or without '=' are skipped silently. A setting lost this way shows up
    // later, when readServer misses its key.
    if (eq == std::string::npos || eq == 0) continue;
    std::string value = t.substr(eq + 1);
    // The length check keeps a lone quote from counting as both opening and closing one. One
    // matching outer pair is removed and no escapes are interpreted, so "p w=1" in double quotes
    // gives p w=1.
    if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    // A key that occurs twice keeps its last value, so lines appended to the file override earlier
    // ones.
    values[t.substr(0, eq)] = value;
  }
  return values;
}

// On false, `why` names the first key that failed, and `server` may already be partly filled.
bool readServer(const std::map<std::string, std::string>& values, const std::string& prefix, DbServer& server,
                std::string& why) {
  auto get = [&](const char* key, std::string& out) {
    auto it = values.find(prefix + key);
    // An empty value counts as missing. loadClusterSettings relies on this to report a node that
    // has no port.
    if (it == values.end() || it->second.empty()) {
      why = "db settings lack " + prefix + key;
      return false;
    }
    out = it->second;
    return true;
  };
  std::string port;
  if (!get("HOST", server.host) || !get("PORT", port) || !get("USER", server.user) ||
      !get("PASSWORD", server.password) || !get("DATABASE", server.database)) {
    return false;
  }
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old error would
  // otherwise reject a good port.
  errno = 0;
  long n = std::strtol(port.c_str(), &end, 10);
  // Refuses text without digits, trailing characters as in 55432x, and numbers outside 1 to 65535.
  // The cast to int below depends on that range.
  if (errno != 0 || end == port.c_str() || *end != '\0' || n < 1 || n > 65535) {
    why = "db settings hold a bad " + prefix + "PORT: " + port;
    return false;
  }
  server.port = static_cast<int>(n);
  return true;
}

// True when some address of host accepts a TCP connection within the timeout.
bool acceptsTcp(const DbServer& server, std::string& why) {
  addrinfo hints{};
  // Allows both IPv4 and IPv6 addresses, since a host name may resolve to several.
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* list = nullptr;
  std::string port = std::to_string(server.port);
  if (int rc = ::getaddrinfo(server.host.c_str(), port.c_str(), &hints, &list); rc != 0) {
    why = "cannot resolve " + server.host + ": " + ::gai_strerror(rc);
    return false;
  }
  bool ok = false;
  int lastErr = 0;
  for (addrinfo* a = list; a && !ok; a = a->ai_next) {
    // Non-blocking, so connect returns at once and poll can bound the wait. The bound of 3 seconds
    // applies to each address, not to the whole call.
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      lastErr = errno;
      continue;
    }
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      ok = true;
    } else if (errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, 3000) == 1) {
        // A socket also becomes writable when the connection fails, so only SO_ERROR tells whether
        // it was established.
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
        ok = err == 0;
        lastErr = err;
      } else {
        lastErr = ETIMEDOUT;
      }
    } else {
      lastErr = errno;
    }
    ::close(fd);
  }
  ::freeaddrinfo(list);
  if (!ok) {
    // With several addresses, the error shown is that of the last one tried.
    why = "no server at " + server.host + ":" + port + " (" + std::strerror(lastErr) + ")";
  }
  return ok;
}

}  // namespace

std::string dbSettingsPath() {
  // A variable that is set but empty counts as unset. A path given here is returned unchecked, so
  // a wrong one is reported by the function that opens it.
  if (const char* env = std::getenv("VOREL_DB_SETTINGS"); env && *env) return env;
  std::string inBuild = std::string(VOREL_BINARY_DIR) + "/dbservers.env";
  if (fileExists(inBuild)) return inBuild;
  return std::string(VOREL_SOURCE_DIR) + "/build/dbservers.env";
}

std::optional<DbSettings> loadDbSettings(const std::string& path, std::string& why) {
  std::ifstream in(path);
  if (!in) {
    why = "no db settings at " + path + " (start the servers with scripts/dbservers start)";
    return std::nullopt;
  }
  auto values = parseLines(in);
  DbSettings settings;
  // Both servers must be complete, even for a test that uses just one. PG_ is read first, and a
  // fault there leaves MY_ unread, so `why` holds a single reason.
  if (!readServer(values, "PG_", settings.pg, why) || !readServer(values, "MY_", settings.my, why)) {
    why += " in " + path;
    return std::nullopt;
  }
  // The folder is optional and stays empty without its key.
  if (auto it = values.find("DB_DIR"); it != values.end()) settings.dir = it->second;
  return settings;
}

bool ciMode() {
  const char* ci = std::getenv("CI");
  if (!ci) return false;
  std::string v = ci;
  // The comparison is exact: "False" or "no" count as CI.
  return !v.empty() && v != "0" && v != "false";
}

const char* kindName(DbKind kind) { return kind == DbKind::PostgreSQL ? "PostgreSQL" : "MariaDB"; }

std::string paramName(const ::testing::TestParamInfo<DbKind>& info) { return kindName(info.param); }

std::optional<DbServer> reachableDbServer(DbKind kind, std::string& why) {
  const char* name = kindName(kind);
  auto settings = loadDbSettings(dbSettingsPath(), why);
  if (!settings) {
    why = std::string(name) + " test server unavailable: " + why;
    return std::nullopt;
  }
  const DbServer& server = kind == DbKind::PostgreSQL ? settings->pg : settings->my;
  if (!acceptsTcp(server, why)) {
    why = std::string(name) + " test server unreachable: " + why;
    return std::nullopt;
  }
  return server;
}

std::string uniqueDbName(std::string_view prefix) {
  static std::atomic<unsigned> counter{0};
  // Drawn once per process and cut to 24 bits, which fills exactly six hex digits. It keeps names
  // apart when a later process gets the same pid.
  static const unsigned salt = std::random_device{}() & 0xffffffu;
  char tail[40];
  // The atomic counter separates names made by different threads of one process.
  std::snprintf(tail, sizeof tail, "_%ld_%06x_%u", static_cast<long>(::getpid()), salt, counter.fetch_add(1));
  std::string name;
  for (char c : prefix) name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return name + tail;
}

std::optional<ClusterSettings> loadClusterSettings(const std::string& path, std::string& why) {
  std::ifstream in(path);
  if (!in) {
    why = "no db settings at " + path + " (start the cluster with scripts/dbservers start-cluster)";
    return std::nullopt;
  }
  auto values = parseLines(in);
  ClusterSettings cluster;
  for (int n = 1; n <= 3; ++n) {
    const std::string number = std::to_string(n);
    // Each node as a server of its own: the shared keys with its port.
    std::map<std::string, std::string> node = values;
    // readServer looks for CL_PORT, so the node's numbered port is copied under that name: for
    // node 2, CL_PORT2. A missing one becomes empty and is refused there.
    node["CL_PORT"] = values.count("CL_PORT" + number) ? values["CL_PORT" + number] : "";
    DbServer server;
    if (!readServer(node, "CL_", server, why)) {
      why = "cluster node " + number + ": " + why + " in " + path + " (scripts/dbservers start-cluster)";
      return std::nullopt;
    }
    cluster.nodes.push_back(server);
    // A missing log path gives an empty string rather than an error, which keeps logs and nodes at
    // matching indexes.
    cluster.logs.push_back(values["CL_LOG" + number]);
  }
  cluster.dir = values["CL_DIR"];
  return cluster;
}

std::optional<ClusterSettings> reachableCluster(std::string& why) {
  auto cluster = loadClusterSettings(dbSettingsPath(), why);
  if (!cluster) return std::nullopt;
  // One node that does not answer rules out the whole cluster, and the nodes behind it are not
  // tried.
  for (std::size_t n = 0; n < cluster->nodes.size(); ++n) {
    if (!acceptsTcp(cluster->nodes[n], why)) {
      why = "cluster node " + std::to_string(n + 1) + " unreachable: " + why;
      return std::nullopt;
    }
  }
  return cluster;
}

bool databaseOnEveryNode(const ClusterSettings& cluster, const std::string& name, std::string& why) {
  // One deadline serves all nodes together; a slow first node leaves less time for the others.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (std::size_t n = 0; n < cluster.nodes.size(); ++n) {
    for (;;) {
      std::vector<std::string> found;
      // A failed query and an empty result are treated alike: the node is asked again after a
      // pause.
      if (adminQuery(DbKind::MariaDB, cluster.nodes[n],
                     "SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '" + name + "'", found,
                     why) &&
          !found.empty())
        break;
      // Checked after the query, so each node reached is asked at least once, even when earlier
      // ones used up the time.
      if (std::chrono::steady_clock::now() > deadline) {
        why = "database " + name + " not on cluster node " + std::to_string(n + 1) + " after 20 s: " + why;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  return true;
}

}  // namespace vorel::test
