#pragma once
// SR_MYSQL: a connection to a MySQL or MariaDB server through the MySQL client
// library. The session record is the object's own; a result is stored whole
// in the client, so fetches never talk to the server.

#include <string>

#include "source/sql/connection.hpp"
#include "source/sql/mysql/mys_session.hpp"

namespace vorel::sql {

class SR_MYSQL : public SR_CONNECTION {
 public:
  std::string className() const override { return "SR_MYSQL"; }

  void ConnectRaw(const ConnectArgs& args) override;
  void End() override;
  std::string LastError() override;
  int Commit(bool lNoLog = false) override;
  int RollBack() override;
  std::optional<Fields> IniFields(const IniFieldsArgs& args) override;
  int ExecuteRaw(const std::string& command) override;
  void FreeStatement() override;
  int FetchRaw(bool translate, const Fields& fields) override;
  int MoreResults() override { return -1; }
  int KillConnectionID(long long id) override;
  long long GetAffectedRows() override;
  std::optional<long long> InsertedNumber() override;
  bool sessionLost() override;

  bool connected() const { return static_cast<bool>(session_); }

 protected:
  bool failureIsConflict() override;
  int socketDescriptor() const override;
  FailureKind failureKind() override;
  // Getline keeps the base's fit: a caller's line longer than the columns
  // keeps its extra elements.
  bool readCurrentRow(const Fields& fields, bool translate, platform::ArrayData& line) override;

 private:
  MysSessionPtr session_;  // hDbc
  bool hStmt_ = false;     // a stored result is open
};

}  // namespace vorel::sql
