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
  platform::Value FieldGet(int position, const Fields& fields, bool translate) override;
  int MoreResults() override { return -1; }
  platform::ArrayRef Getline(const Fields& fields, bool translate, platform::ArrayRef line) override;
  int KillConnectionID(long long id) override;
  long long GetAffectedRows() override;

  bool connected() const { return static_cast<bool>(session_); }

 private:
  void readCurrentRow(const Fields& fields, bool translate, platform::ArrayData& line);

  MysSessionPtr session_;        // hDbc
  bool hStmt_ = false;           // a stored result is open
  platform::ArrayRef aCurrLine;  // the current row once converted; reset by every fetch
};

}  // namespace vorel::sql
