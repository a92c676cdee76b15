#include "source/sql/mysql/sr_mysql.hpp"

#include "source/sql/logs.hpp"
#include "source/sql/memo_decoder.hpp"

namespace vorel::sql {

using platform::Value;

namespace {

constexpr unsigned long kMinimumVersion = 40105;  // 4.1.5

}  // namespace

void SR_MYSQL::ConnectRaw(const ConnectArgs& args) {
  MysSessionPtr s = MYSCONNECT(cHost, cUser, cPassword, cDTB, cPort ? Value(*cPort) : Value(), Value(cDTB),
                               args.nTimeout ? Value(*args.nTimeout) : Value(), Value(opts.lCompress));
  const int status = MYSSTATUS(s.get());
  if (status != 0) {
    nRetCode = status;
    nSystemID = sysid::Unknown;
    // The client library's reason never holds the password.
    SR_MSGLOGFILE({Value("Connection Error"), Value(s ? static_cast<int>(s->lastErrorNumber) : -1),
                   Value(s ? MYSERRMSG(*s) : std::string("no client session"))});
    return;
  }
  cConnect = args.cConnect;
  hStmt_ = false;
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
  std::string out = "(" + std::to_string(nRetCode) + ") " + text;
  if (hStmt_) out += " - " + text;
  return out;
}

int SR_MYSQL::Commit(bool lNoLog) {
  if (session_ && commitEndsNothing(lNoLog)) {
    MYSENDSTREAM(*session_);  // a half-read streamed result ends here, as with the commit
    return nRetCode;
  }
  SR_CONNECTION::Commit(lNoLog);
  nRetCode = session_ ? MYSCOMMIT(*session_) : -1;
  if (nRetCode == rc::Ok)
    transactionEnded();
  else
    noteFailure(failureIsConflict());
  return nRetCode;
}

int SR_MYSQL::RollBack() {
  SR_CONNECTION::RollBack();
  nRetCode = session_ ? MYSROLLBACK(*session_) : -1;
  if (nRetCode == rc::Ok) transactionEnded();
  return nRetCode;
}

std::optional<Fields> SR_MYSQL::IniFields(const IniFieldsArgs& a) {
  Statement described;
  if (a.reselect) {
    described = reselectForIniFields(a);
    if (described.resultCode() != rc::Ok && described.resultCode() != rc::OkWithInfo) return std::nullopt;
  }
  if (!session_ || MYSRESULTSTATUS(*session_) != 0) raiseNoResultColumns();
  nFields = MYSCOLS(*session_);
  aFields = MYSQUERYATTR(*session_);
  // Only an open describes with a new SELECT; Exec's own reads keep an
  // unmapped column as text.
  if (a.reselect) requireKnownTypes(aFields, a.command.empty() ? "table " + a.table : "the command", className());
  if (a.loadCache) described.release();  // the cache reads the rows next
  return aFields;
}

int SR_MYSQL::ExecuteRaw(const std::string& command) {
  lResultSet = beginsWithWord(command, "SELECT") || beginsWithWord(command, "SHOW ");
  if (!session_) {
    hStmt_ = false;
    return rc::Error;
  }
  hStmt_ = MYSEXEC(*session_, command, streamRowsAsked());
  return MYSRESULTSTATUS(*session_);
}

void SR_MYSQL::FreeStatement() {
  if (hStmt_ && session_) MYSCLEAR(*session_);
  hStmt_ = false;
}

int SR_MYSQL::FetchRaw(bool, const Fields&) {
  return fetchStep(hStmt_, "MySQLFetch", [this] { return MYSFETCH(*session_); });
}

bool SR_MYSQL::readCurrentRow(const Fields& fields, bool translate, platform::ArrayData& line) {
  if (session_)
    MYSLINEPROCESSED(*session_, 4096, fields, opts.lQueryOnly, nSystemID, translate, line, &layerMemoDecoder());
  return true;
}

int SR_MYSQL::KillConnectionID(long long id) {
  return session_ ? MYSKILLCONNID(*session_, static_cast<unsigned long>(id)) : -1;
}

long long SR_MYSQL::GetAffectedRows() { return static_cast<long long>(MYSAFFECTEDROWS(session_.get())); }

std::optional<long long> SR_MYSQL::InsertedNumber() {
  const std::uint64_t id = MYSINSERTID(session_.get());
  if (id == 0) return std::nullopt;
  return static_cast<long long>(id);
}

FailureKind SR_MYSQL::failureKind() { return session_ ? MYSFAILUREKIND(*session_) : FailureKind::Other; }

bool SR_MYSQL::failureIsConflict() { return session_ && MYSCONFLICT(*session_); }

int SR_MYSQL::socketDescriptor() const { return session_ ? MYSSOCKET(*session_) : -1; }

bool SR_MYSQL::sessionLost() { return MYSSESSIONLOST(session_.get()); }

}  // namespace vorel::sql
