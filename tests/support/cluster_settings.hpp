// Connection settings of the three-node cluster for `cluster` tests.
//
// `scripts/dbservers start-cluster` runs three MariaDB Galera nodes on
// 127.0.0.1 and adds their keys to the servers' settings file (see
// db_settings.hpp for where it is found):
//   CL_HOST CL_USER CL_PASSWORD CL_DATABASE   the test user, on every node
//   CL_PORT1 CL_PORT2 CL_PORT3                the nodes' client ports
//   CL_LOG1 CL_LOG2 CL_LOG3                   the nodes' error logs
//   CL_DIR                                    the cluster's folder
// The password is short enough for a vorel.ini entry.
//
//   TEST(OnCluster, Connects) {
//     VOREL_REQUIRE_CLUSTER(cluster);   // declares vorel::test::ClusterSettings cluster
//     connect(cluster.nodes[0].host, cluster.nodes[0].port, ...);
//   }
//
// Without the keys, or when a node does not accept TCP connections, the test
// fails under CI and is skipped otherwise, as with the servers.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/support/db_settings.hpp"

namespace vorel::test {

struct ClusterSettings {
  std::vector<DbServer> nodes;    // node 1 first; `database` the cluster's test database
  std::vector<std::string> logs;  // the nodes' error logs, in node order
  std::string dir;
};

// Reads the cluster's keys of a settings file; nothing, with the reason in
// `why`, when a key is missing or bad.
std::optional<ClusterSettings> loadClusterSettings(const std::string& path, std::string& why);

// The cluster of dbSettingsPath(), provided every node accepts a TCP
// connection now.
std::optional<ClusterSettings> reachableCluster(std::string& why);

// Waits (at most 20 s) until every node has the database a test just made on
// one of them: the other nodes apply a CREATE DATABASE in their own time, and
// a login to one that has not yet fails with "Unknown database".
bool databaseOnEveryNode(const ClusterSettings& cluster, const std::string& name, std::string& why);

}  // namespace vorel::test

#define VOREL_REQUIRE_CLUSTER(var)                                         \
  ::vorel::test::ClusterSettings var;                                      \
  do {                                                                     \
    std::string vorelWhy_;                                                 \
    if (auto vorelCluster_ = ::vorel::test::reachableCluster(vorelWhy_)) { \
      var = *vorelCluster_;                                                \
    } else if (::vorel::test::ciMode()) {                                  \
      FAIL() << vorelWhy_;                                                 \
    } else {                                                               \
      GTEST_SKIP() << vorelWhy_;                                           \
    }                                                                      \
  } while (false)
