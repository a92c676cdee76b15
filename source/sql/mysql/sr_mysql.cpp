#include "source/sql/mysql/sr_mysql.hpp"

#include "platform/compiler/false_positives.hpp"
#include "source/sql/answer_shape.hpp"
#include "source/sql/logs.hpp"
#include "source/sql/memo_decoder.hpp"
#include "source/sql/mysql/mys_pipeline.hpp"

namespace vorel::sql {

using platform::Value;

namespace {

constexpr unsigned long kMinimumVersion = 40105;  // 4.1.5

// One statement's result on this driver. Getline keeps the base's fit: a
// caller's line longer than the columns keeps its extra elements.
class MysResult final : public ResultCursor {
 public:
  MysResult(MysCursor rows, bool queryOnly, int systemId)
      : ResultCursor(static_cast<bool>(rows)), rows_(std::move(rows)), queryOnly_(queryOnly), systemId_(systemId) {}
  MysCursor& rows() { return rows_; }
  std::optional<long long> insertedNumber() const override {
    if (rows_.insertId == 0) return std::nullopt;
    return static_cast<long long>(rows_.insertId);
  }

 protected:
  int fetchRow() override { return MYSFETCH(rows_); }
  void convertRow(const Fields& fields, bool translate, platform::ArrayData& line) override {
    MYSLINEPROCESSED(rows_, 4096, fields, queryOnly_, systemId_, translate, line, &layerMemoDecoder());
  }
  bool isNull(int position) override { return MYSISNULL(rows_, position); }
  void nullsInto(const Fields& fields, NullFlags& out) override { MYSNULLS(rows_, fields, out); }

 private:
  MysCursor rows_;
  bool queryOnly_;
  int systemId_;
};

// Every result of this connection is one of its own.
MysCursor* rowsOf(ResultCursor* result) { return result ? &static_cast<MysResult*>(result)->rows() : nullptr; }

}  // namespace

SR_MYSQL::~SR_MYSQL() { FreeStatement(); }

void SR_MYSQL::ConnectRaw(const ConnectArgs& args) {
  const int seconds = connectSeconds(args);
  MysSessionPtr s = MYSCONNECT(cHost, cUser, cPassword, cDTB, cPort ? Value(*cPort) : Value(), Value(cDTB),
                               Value(seconds), Value(opts.lCompress));
  const int status = MYSSTATUS(s.get());
  if (s && s->unanswered) {
    nRetCode = -1;
    nSystemID = sysid::Unknown;
    cConnectFailure = unansweredText(3306, seconds);
    SR_MSGLOGFILE({Value("Connection Error: " + cConnectFailure)});
    return;
  }
  if (status != 0) {
    nRetCode = status;
    nSystemID = sysid::Unknown;
    // The client library's reason never holds the password.
    SR_MSGLOGFILE({Value("Connection Error"), Value(s ? static_cast<int>(s->lastErrorNumber) : -1),
                   Value(s ? MYSERRMSG(*s) : std::string("no client session"))});
    return;
  }
  cConnect = args.cConnect;
  session_ = std::move(s);
  const unsigned long version = MYSVERS(*session_);
  const std::string versionText = std::to_string(version);
  if (!opts.lQueryOnly && version < kMinimumVersion) {
    char minimum[16];
    std::snprintf(minimum, sizeof minimum, "%10lu", kMinimumVersion);
    SR_MSGLOGFILE(
        {Value("Connection Error: MySQL version not supported : " + versionText + " / minimun is " + minimum)});
    End();
    nSystemID = sysid::Unknown;
    nRetCode = -1;
    return;
  }
  cSystemName = "MySql Native";
  cSystemVers = versionText;
  nSystemID = sysid::MySql;
  cTargetDB = "MYSQL NATIVE";
  uSid = static_cast<long long>(MYSGETCONNID(*session_));
}

void SR_MYSQL::End() {
  Commit(true);
  FreeStatement();
  if (session_) MYSFINISH(session_);
  SR_CONNECTION::End();
}

std::string SR_MYSQL::LastError() {
  const std::string text = session_ ? MYSERRMSG(*session_) : std::string();
  VOREL_GCC12_STRING_COPY_RESTRICT_OFF
  std::string out = "(" + std::to_string(nRetCode) + ") " + text;
  VOREL_GCC12_WARNING_ON
  if (lastResult() && lastResult()->fetchable()) out += " - " + text;
  return out;
}

int SR_MYSQL::Commit(bool lNoLog) {
  // A half-read streamed result ends here, as with the commit, and before
  // the change-log clean-up may need the session.
  if (session_) MYSENDSTREAM(*session_);
  if (session_ && commitEndsNothing(lNoLog)) return nRetCode;
  SR_CONNECTION::Commit(lNoLog);
  nRetCode = session_ ? MYSCOMMIT(*session_) : -1;
  if (nRetCode == rc::Ok)
    transactionEnded();
  else
    noteFailure(failureIsConflict());
  return nRetCode;
}

int SR_MYSQL::RollBack() {
  if (session_) MYSENDSTREAM(*session_);
  SR_CONNECTION::RollBack();
  nRetCode = session_ ? MYSROLLBACK(*session_) : -1;
  if (nRetCode == rc::Ok) transactionEnded();
  return nRetCode;
}

Fields SR_MYSQL::describeResult(ResultCursor* result, const IniFieldsArgs& a) {
  const MysCursor* rows = rowsOf(result);
  if (!session_ || !rows || rows->status != 0) raiseNoResultColumns();
  nFields = MYSCOLS(*rows);
  Fields fields = MYSQUERYATTR(*rows);
  // Only an open describes with a new SELECT; Exec's own reads keep an
  // unmapped column as text.
  if (a.reselect) requireKnownTypes(fields, a.command.empty() ? "table " + a.table : "the command", className());
  return fields;
}

int SR_MYSQL::ExecuteRaw(const std::string& command, std::unique_ptr<ResultCursor>& result) {
  lResultSet = beginsWithWord(command, "SELECT") || beginsWithWord(command, "SHOW ");
  if (!session_) return rc::Error;
  MysCursor rows = MYSEXEC(*session_, command, streamRowsAsked());
  const int status = rows.status;
  result = std::make_unique<MysResult>(std::move(rows), opts.lQueryOnly, nSystemID);
  return status;
}

int SR_MYSQL::fetchWithoutResult() { raiseInvalidCursor("MySQLFetch"); }

std::unique_ptr<PipelineDriver> SR_MYSQL::makePipeline(const PipelineWindow& window, SentStatement sent) {
  if (!session_) return nullptr;
  // A node of a Galera cluster applies the other nodes' write sets between
  // a batch's statements: a write set that briefly holds a key refuses the
  // batch's INSERT of it as a duplicate, where a record sent alone waits
  // and lands. There each record goes alone, as the cluster was tried.
  if (!clusterKnown_) {
    clusterKnown_ = true;
    Value rows = Value::array();
    if (Exec("SELECT @@wsrep_on", false, true, &rows) == rc::Ok) {
      if (const answer::Part on = answer::firstValue(rows))
        onCluster_ = on->isNumber() ? on->asNumber() != 0 : on->textOr("") == "ON" || on->textOr("") == "1";
    }
  }
  if (onCluster_) return nullptr;
  return MYSPIPELINE(*session_, std::move(sent), window);
}

bool SR_MYSQL::rowsStreaming() const { return session_ && MYSSTREAMING(*session_); }

int SR_MYSQL::KillConnectionID(long long id) {
  return session_ ? MYSKILLCONNID(*session_, static_cast<unsigned long>(id)) : -1;
}

long long SR_MYSQL::GetAffectedRows() { return static_cast<long long>(MYSAFFECTEDROWS(session_.get())); }

FailureKind SR_MYSQL::failureKind() { return session_ ? MYSFAILUREKIND(*session_) : FailureKind::Other; }

bool SR_MYSQL::failureIsConflict() { return session_ && MYSCONFLICT(*session_); }

int SR_MYSQL::socketDescriptor() const { return session_ ? MYSSOCKET(*session_) : -1; }

bool SR_MYSQL::sessionLost() { return MYSSESSIONLOST(session_.get()); }

}  // namespace vorel::sql
