#pragma once
// SR_PGS: a connection to a PostgreSQL server through libpq. The session is
// kept inside an open transaction block: every commit and rollback ends with
// a BEGIN.

#include <string>

#include "source/sql/connection.hpp"
#include "source/sql/pgsql/pgs_session.hpp"

namespace vorel::sql {

class SR_PGS : public SR_CONNECTION {
 public:
  std::string className() const override { return "SR_PGS"; }

  void ConnectRaw(const ConnectArgs& args) override;
  void End() override;
  std::string LastError() override;
  int Commit(bool lNoLog = false) override;
  int RollBack() override;
  std::optional<Fields> IniFields(const IniFieldsArgs& args) override;
  int ExecuteRaw(const std::string& command) override;
  int AllocStatement() override;
  void FreeStatement() override;
  int FetchRaw(bool translate, const Fields& fields) override;
  platform::Value FieldGet(int position, const Fields& fields, bool translate) override;
  int MoreResults() override { return -1; }
  platform::ArrayRef Getline(const Fields& fields, bool translate, platform::ArrayRef line) override;
  long long GetAffectedRows() override;

  // The connect text as the layer shows it: keywords and values without the
  // password (libpq receives them as separate parameters).
  const std::string& connectText() const { return cConnect; }

 private:
  void readCurrentRow(const Fields& fields, bool translate, platform::ArrayData& line);
  // The first column of the first row of a query sent with error raising on.
  platform::Value firstValue(const std::string& query);

  PgsSessionPtr session_;        // hDbc
  bool hStmt_ = false;           // the current result is held
  platform::ArrayRef aCurrLine;  // the current row once converted; reset by every fetch
};

}  // namespace vorel::sql
