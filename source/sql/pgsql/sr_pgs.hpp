#pragma once
// SR_PGS: a connection to a PostgreSQL server through libpq. The session is
// kept inside an open transaction block: every commit and rollback ends with
// a BEGIN.

#include <memory>
#include <string>

#include "source/sql/connection.hpp"
#include "source/sql/pgsql/pgs_session.hpp"

namespace vorel::sql {

class SR_PGS : public SR_CONNECTION {
 public:
  SR_PGS() = default;
  // The results go back before the session closes.
  ~SR_PGS() override;

  std::string className() const override { return "SR_PGS"; }

  // How the handshake begun ahead ended: by itself (up or refused), or
  // ended here, its time-out passed or the leading session's login refused.
  enum class AheadEnd { ByItself, Unanswered, Withdrawn };

  void ConnectRaw(const ConnectArgs& args) override;
  std::unique_ptr<ConnectInProgress> StartConnect(const ConnectArgs& args) override;
  void End() override;
  std::string LastError() override;
  int Commit(bool lNoLog = false) override;
  int RollBack() override;
  int ExecuteRaw(const std::string& command, std::unique_ptr<ResultCursor>& result) override;
  int AllocStatement() override;
  int MoreResults() override { return -1; }
  long long GetAffectedRows() override;
  bool sessionLost() override;
  std::string serverEncoding() const override;

  // The connect text as the layer shows it: keywords and values without the
  // password (libpq receives them as separate parameters).
  const std::string& connectText() const { return cConnect; }
  bool connected() const { return static_cast<bool>(session_); }

 protected:
  bool failureIsConflict() override;
  int socketDescriptor() const override;
  // A streamed result's rows come in libpq's single-row mode; whatever
  // needs the session first reads the rest of them into the result, which
  // is then read as before.
  bool rowsStreaming() const override;
  bool finishStreamedRows() override;
  FailureKind failureKind() override;
  // Without a session a fetch is "PGSFetch - Invalid cursor state"; with
  // one, nothing to read.
  int fetchWithoutResult() override;
  Fields describeResult(ResultCursor* result, const IniFieldsArgs& args) override;
  // A failed statement aborts the open transaction block: COMMIT then rolls
  // back, so an unraised statement that may fail runs under a savepoint.
  // Outside a block (a new session before its first commit) there is
  // nothing to abort, and no savepoint can be set.
  bool failureAbortsTransaction() const override;
  std::unique_ptr<PipelineDriver> makePipeline(const PipelineWindow& window, SentStatement sent) override;
  int sendSavepointText(const std::string& text) override;

 private:
  // The first column of the first row of a query sent with error raising on.
  platform::Value firstValue(const std::string& query);

  // The parameters libpq is given, from the members Connect filled, and the
  // connect text the layer shows.
  PgsConnectParams connectParams(std::string& text) const;

  PgsSessionPtr session_;  // hDbc
  // A handshake StartConnect began, and what it was begun with: the next
  // ConnectRaw with the same parameters finishes it.
  PgsSessionPtr ahead_;
  PgsConnectParams aheadParams_;
  AheadEnd aheadEnd_ = AheadEnd::ByItself;
};

}  // namespace vorel::sql
