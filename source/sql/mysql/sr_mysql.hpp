#pragma once
// SR_MYSQL: a connection to a MySQL or MariaDB server through the MySQL client
// library. The session record is the object's own; each statement's result
// is its own cursor, stored whole in the client (fetches never talk to the
// server) unless the caller asked for its rows streamed.

#include <memory>
#include <string>

#include "source/sql/connection.hpp"
#include "source/sql/mysql/mys_session.hpp"

namespace vorel::sql {

class SR_MYSQL : public SR_CONNECTION {
 public:
  SR_MYSQL() = default;
  // The results go back before the session closes.
  ~SR_MYSQL() override;

  std::string className() const override { return "SR_MYSQL"; }

  void ConnectRaw(const ConnectArgs& args) override;
  void End() override;
  std::string LastError() override;
  int Commit(bool lNoLog = false) override;
  int RollBack() override;
  int ExecuteRaw(const std::string& command, std::unique_ptr<ResultCursor>& result) override;
  int MoreResults() override { return -1; }
  int KillConnectionID(long long id) override;
  long long GetAffectedRows() override;
  bool sessionLost() override;

  bool connected() const { return static_cast<bool>(session_); }

 protected:
  bool failureIsConflict() override;
  int socketDescriptor() const override;
  FailureKind failureKind() override;
  // A fetch without a result set is "MySQLFetch - Invalid cursor state".
  int fetchWithoutResult() override;
  Fields describeResult(ResultCursor* result, const IniFieldsArgs& args) override;
  bool rowsStreaming() const override;
  std::unique_ptr<PipelineDriver> makePipeline(const PipelineWindow& window, SentStatement sent) override;

 private:
  bool clusterKnown_ = false;  // whether the server is a node of a Galera cluster was asked
  bool onCluster_ = false;
  MysSessionPtr session_;  // hDbc
};

}  // namespace vorel::sql
