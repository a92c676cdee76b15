#include "source/sql/pgsql/sr_pgs.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/compiler/false_positives.hpp"
#include "source/sql/answer_shape.hpp"
#include "source/sql/connect_ahead.hpp"
#include "source/sql/logs.hpp"
#include "source/sql/memo_decoder.hpp"
#include "source/sql/pgsql/pgs_pipeline.hpp"
#include "source/sql/sql_settings.hpp"

namespace vorel::sql {

using platform::Value;

namespace {

std::string lowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// One statement's result on this driver. Getline fits the caller's line to
// the columns exactly: a longer one is cut.
class PgsResult final : public ResultCursor {
 public:
  PgsResult(PgsCursor rows, bool queryOnly, int systemId)
      : ResultCursor(true), rows_(std::move(rows)), queryOnly_(queryOnly), systemId_(systemId) {}
  PgsCursor& rows() { return rows_; }
  std::optional<long long> insertedNumber() const override {
    const std::optional<std::string> text = PGSFIRSTTEXT(&rows_);
    if (!text) return std::nullopt;
    const long long n = std::strtoll(text->c_str(), nullptr, 10);
    if (n <= 0) return std::nullopt;
    return n;
  }

 protected:
  int fetchRow() override { return PGSFETCH(rows_); }
  void convertRow(const Fields& fields, bool translate, platform::ArrayData& line) override {
    PGSLINEPROCESSED(rows_, 4096, fields, queryOnly_, systemId_, translate, line, &layerMemoDecoder());
  }
  bool lineFitsColumnsExactly() const override { return true; }
  bool isNull(int position) override { return PGSISNULL(rows_, position); }
  void nullsInto(const Fields& fields, NullFlags& out) override { PGSNULLS(rows_, fields, out); }

 private:
  PgsCursor rows_;
  bool queryOnly_;
  int systemId_;
};

// Every result of this connection is one of its own.
PgsCursor* rowsOf(ResultCursor* result) { return result ? &static_cast<PgsResult*>(result)->rows() : nullptr; }

}  // namespace

SR_PGS::~SR_PGS() { FreeStatement(); }

Value SR_PGS::firstValue(const std::string& query) {
  Value rows = Value::array();
  Exec(query, true, true, &rows);
  if (const answer::Part v = answer::firstValue(rows)) return *v;
  return Value();
}

namespace {

// A handshake driven by PQconnectPoll, which at first wants to write.
class PgsConnectInProgress final : public ConnectInProgress {
 public:
  PgsConnectInProgress(PgsSession& session, SR_PGS::AheadEnd& end) : session_(session), end_(end) {}
  Wait waiting() const override { return wait_; }
  int socket() const override { return PQsocket(c()); }
  void step() override {
    switch (PQconnectPoll(c())) {
      case PGRES_POLLING_READING:
        wait_ = Wait::Read;
        break;
      case PGRES_POLLING_WRITING:
        wait_ = Wait::Write;
        break;
      default:  // ended: up, or failed with its reason in the connection
        wait_ = Wait::Done;
    }
  }
  // The start-up message is sent: what the server reads next from this
  // session is its answer to the server's question for the password.
  bool atPassword() const override { return PQstatus(c()) == CONNECTION_AWAITING_RESPONSE; }
  bool accepted() const override {
    switch (PQstatus(c())) {
      case CONNECTION_OK:
      case CONNECTION_AUTH_OK:
      case CONNECTION_SETENV:
      case CONNECTION_CHECK_WRITABLE:
      case CONNECTION_CONSUME:
      case CONNECTION_CHECK_TARGET:
      case CONNECTION_CHECK_STANDBY:
        return true;
      default:
        return false;
    }
  }
  // Closed unfinished: the server, whose question was never answered,
  // counts no failed login.
  void giveUp(bool unanswered) override {
    end_ = unanswered ? SR_PGS::AheadEnd::Unanswered : SR_PGS::AheadEnd::Withdrawn;
    wait_ = Wait::Done;
    session_.connection.reset();
  }

 private:
  PGconn* c() const { return session_.connection.get(); }

  PgsSession& session_;
  SR_PGS::AheadEnd& end_;
  Wait wait_ = Wait::Write;
};

}  // namespace

std::unique_ptr<ConnectInProgress> SR_PGS::StartConnect(const ConnectArgs&) {
  std::string text;
  aheadParams_ = connectParams(text);
  aheadEnd_ = AheadEnd::ByItself;
  ahead_ = PGSCONNECTSTART(aheadParams_);
  if (!ahead_->connection || PQstatus(ahead_->connection.get()) == CONNECTION_BAD) return nullptr;
  return std::make_unique<PgsConnectInProgress>(*ahead_, aheadEnd_);
}

PgsConnectParams SR_PGS::connectParams(std::string& text) const {
  const int port = cPort.value_or(5432);
  PgsConnectParams params = {
      {"host", cHost}, {"user", cUser}, {"password", cPassword}, {"dbname", cDTB}, {"port", std::to_string(port)}};
  char portText[16];
  std::snprintf(portText, sizeof portText, "%6d", port);
  text = "host=" + cHost + " user=" + cUser + " dbname=" + cDTB + " port=" + portText;
  if (!sslcert.empty()) {
    params.insert(params.end(), {{"sslmode", "prefer"},
                                 {"sslcert", sslcert},
                                 {"sslkey", sslkey},
                                 {"sslrootcert", sslrootcert},
                                 {"sslcrl", sslcrl}});
    text += " sslmode=prefer sslcert=" + sslcert + " sslkey=" + sslkey + " sslrootcert=" + sslrootcert +
            " sslcrl=" + sslcrl;
  }
  return params;
}

void SR_PGS::ConnectRaw(const ConnectArgs& args) {
  std::string text;
  const PgsConnectParams params = connectParams(text);
  const int seconds = connectSeconds(args);
  // The handshake begun ahead with these same parameters has ended by now
  // (finishConnects); one begun with others is closed, and this one made
  // alone, within the same time limit.
  if (!ahead_ || aheadParams_ != params) {
    const std::unique_ptr<ConnectInProgress> alone = StartConnect(args);
    finishConnects({alone.get()}, std::chrono::seconds(seconds));
  }
  PgsSessionPtr s = std::move(ahead_);
  const AheadEnd end = aheadEnd_;
  ahead_.reset();
  aheadParams_.clear();
  aheadEnd_ = AheadEnd::ByItself;
  if (end != AheadEnd::ByItself) {
    nRetCode = -1;
    if (end == AheadEnd::Unanswered) cConnectFailure = unansweredText(5432, seconds);
    SR_MSGLOGFILE(
        {Value("Connection Error: " + (end == AheadEnd::Unanswered ? cConnectFailure
                                                                   : std::string("not tried, the login of the session "
                                                                                 "started with it was refused")))});
    return;
  }
  const int status = PGSSTATUS(s.get());
  if (status != 0) {
    nRetCode = status;
    // libpq's reason names host, port and user, never the password.
    std::string reason = PGSERRMSG(*s);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
    SR_MSGLOGFILE({Value("Connection Error: " + std::to_string(PGSSTATUS2(s.get())) + " (see pgs)"), Value(reason)});
    return;
  }
  cConnect = text;
  session_ = std::move(s);

  std::string versionText = "??";
  PgServerVersion version{6, 0};
  const Value v = firstValue("select version()");
  if (v.isText()) {
    versionText = v.asText();
    version = parsePgServerVersion(versionText);
  }
  cSystemName = "PostgreSQL Native";
  cSystemVers = versionText;
  nSystemID = sysid::PostgreSql;
  cTargetDB = "POSTGRESQL NATIVE";
  if (!version.supported()) {
    End();
    nRetCode = -1;
    nSystemID = sysid::Unknown;  // the registry counts the connection as failed
    SR_MSGLOGFILE({Value("Unsupported Postgres version: " + versionText)});
    return;
  }
  lPostgresql8 = version.atLeast83();
  lPostgresql83 = version.exactly83();
  const Value pid = firstValue("select pg_backend_pid()");
  if (pid.isNumber()) uSid = pid.asInt();
}

void SR_PGS::End() {
  Commit(true);
  FreeStatement();
  if (session_) PGSFINISH(session_);
  SR_CONNECTION::End();
}

std::string SR_PGS::LastError() {
  VOREL_GCC12_STRING_COPY_RESTRICT_OFF
  if (!session_) return "(" + std::to_string(nRetCode) + ") ";
  VOREL_GCC12_WARNING_ON
  const std::string text = PGSERRMSG(*session_);
  VOREL_GCC12_STRING_COPY_RESTRICT_OFF
  std::string out = "(" + std::to_string(nRetCode) + ") ";
  VOREL_GCC12_WARNING_ON
  if (const PgsCursor* last = rowsOf(lastResult()); last && *last) out += PGSRESSTATUS(*last) + " - ";
  return out + text;
}

int SR_PGS::Commit(bool lNoLog) {
  if (session_ && commitEndsNothing(lNoLog)) return nRetCode;
  SR_CONNECTION::Commit(lNoLog);
  nRetCode = Exec("COMMIT;BEGIN", false);
  if (nRetCode == rc::Ok) transactionEnded();
  return nRetCode;
}

int SR_PGS::RollBack() {
  SR_CONNECTION::RollBack();
  const int rolledBack = session_ ? PGSROLLBACK(*session_) : -1;
  const int begun = Exec("BEGIN", false);
  // A rollback that failed stays a failure even when the BEGIN after it works.
  nRetCode = rolledBack != 0 ? rolledBack : begun;
  if (nRetCode == rc::Ok) transactionEnded();
  return nRetCode;
}

Fields SR_PGS::describeResult(ResultCursor* result, const IniFieldsArgs& a) {
  const PgsCursor* described = rowsOf(result);
  if (!session_ || !described || PGSRESULTSTATUS(*described) != 0) raiseNoResultColumns();
  nFields = PGSCOLS(*described);
  Fields rows;
  if (!a.table.empty() && a.command.empty()) {
    std::string schema = "public";
    std::string name = lowerAscii(a.table);
    if (const auto dot = name.find('.'); dot != std::string::npos) {
      schema = name.substr(0, dot);
      name = name.substr(dot + 1);
    }
    if (!name.empty() && name.front() == '"') name = name.size() >= 2 ? name.substr(1, name.size() - 2) : "";
    rows = PGSTABLEATTR(*session_, name, schema, GETPGSOLDBEHAVIOR());
  } else {
    rows = PGSQUERYATTR(*described);
  }
  // Only an open describes with a new SELECT; Exec's own reads keep an
  // unmapped column as text.
  if (a.reselect && std::any_of(rows.begin(), rows.end(), [](const ColumnDescription& c) { return !c.known(); })) {
    PGSNAMETYPES(*session_, rows);
    requireKnownTypes(rows, a.command.empty() ? "table " + a.table : "the command", className());
  }
  return rows;
}

int SR_PGS::ExecuteRaw(const std::string& command, std::unique_ptr<ResultCursor>& result) {
  lResultSet = beginsWithWord(command, "SELECT");
  if (!session_) return rc::Error;
  PgsCursor rows = PGSEXEC(*session_, command, streamRowsAsked());
  const int status = PGSRESULTSTATUS(rows);
  result = std::make_unique<PgsResult>(std::move(rows), opts.lQueryOnly, nSystemID);
  return status;
}

int SR_PGS::AllocStatement() {
  // A statement option asked for with SetNextOpt has no meaning for libpq.
  lSetNext = false;
  return 0;
}

int SR_PGS::fetchWithoutResult() {
  if (!session_) raiseInvalidCursor("PGSFetch");
  session_->affectedRows = 0;
  return rc::NoResult;
}

bool SR_PGS::failureAbortsTransaction() const { return session_ && PGSINTRANSACTION(*session_); }

std::unique_ptr<PipelineDriver> SR_PGS::makePipeline(const PipelineWindow& window, SentStatement sent) {
  return session_ ? PGSPIPELINE(*session_, std::move(sent), window) : nullptr;
}

int SR_PGS::sendSavepointText(const std::string& text) { return session_ ? PGSCONTROL(*session_, text) : rc::Error; }

long long SR_PGS::GetAffectedRows() { return PGSAFFECTEDROWS(session_.get()); }

bool SR_PGS::failureIsConflict() {
  const PgsCursor* last = rowsOf(lastResult());
  return session_ && last && PGSCONFLICT(*last);
}

FailureKind SR_PGS::failureKind() {
  const PgsCursor* last = rowsOf(lastResult());
  return session_ && last ? PGSFAILUREKIND(*last) : FailureKind::Other;
}

bool SR_PGS::rowsStreaming() const { return session_ && PGSSTREAMING(*session_); }

bool SR_PGS::finishStreamedRows() {
  if (session_) PGSFINISHSTREAM(*session_);
  return true;
}

int SR_PGS::socketDescriptor() const { return session_ ? PGSSOCKET(*session_) : -1; }

std::string SR_PGS::serverEncoding() const { return session_ ? PGSPARAMETER(*session_, "server_encoding") : ""; }

bool SR_PGS::sessionLost() {
  PgsSession* s = session_.get();
  if (PGSSTATUS(s) != 0) return true;
  // A backend the server ended shows only when the session is next used: an
  // empty query, which even an aborted transaction accepts, tells. Rows
  // still streaming are read into their result first, as before any other
  // use of the session.
  PGSFINISHSTREAM(*s);
  if (PGSSTATUS(s) != 0) return true;
  PgResult probe(PQexec(s->connection.get(), ""));
  return PGSSTATUS(s) != 0;
}

}  // namespace vorel::sql
