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
  int MoreResults() override { return -1; }
  long long GetAffectedRows() override;
  std::optional<long long> InsertedNumber() override;
  bool sessionLost() override;
  // A UTF-8 database is read and written in UTF-8, which the session turns
  // into the tables' code page and back itself (a character the code page
  // lacks is then named with its column); other databases in LATIN1.
  std::string sessionClientEncoding() const override;

  // The connect text as the layer shows it: keywords and values without the
  // password (libpq receives them as separate parameters).
  const std::string& connectText() const { return cConnect; }
  bool connected() const { return static_cast<bool>(session_); }

 protected:
  bool failureIsConflict() override;
  bool readCurrentRow(const Fields& fields, bool translate, platform::ArrayData& line) override;
  // Getline fits the caller's line to the columns exactly: a longer one is cut.
  bool lineFitsColumnsExactly() const override { return true; }
  // A failed statement aborts the open transaction block: COMMIT then rolls
  // back, so an unraised statement that may fail runs under a savepoint.
  bool failureAbortsTransaction() const override { return true; }
  int sendSavepointText(const std::string& text) override;

 private:
  // The first column of the first row of a query sent with error raising on.
  platform::Value firstValue(const std::string& query);

  PgsSessionPtr session_;  // hDbc
  bool hStmt_ = false;     // the current result is held
};

}  // namespace vorel::sql
