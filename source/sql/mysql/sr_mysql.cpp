#include "source/sql/mysql/sr_mysql.hpp"

#include "source/sql/logs.hpp"
#include "source/sql/mysql/memo_decoder.hpp"

namespace vorel::sql {

using platform::Value;

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr unsigned long kMinimumVersion = 40105;  // 4.1.5

bool beginsWithWord(const std::string& command, std::string_view word) {
  std::size_t i = command.find_first_not_of(' ');
  if (i == std::string::npos || command.size() - i < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    char c = command[i + k];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != word[k]) return false;
  }
  return true;
}

}  // namespace

void SR_MYSQL::ConnectRaw(const ConnectArgs& args) {
  MysSessionPtr s = MYSCONNECT(cHost, cUser, cPassword, cDTB, cPort ? Value(*cPort) : Value(), Value(cDTB),
                               args.nTimeout ? Value(*args.nTimeout) : Value(), Value(lCompress));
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
  if (!lQueryOnly && version < kMinimumVersion) {
    char minimum[16];
    std::snprintf(minimum, sizeof minimum, "%10lu", kMinimumVersion);
    SR_MSGLOGFILE({Value("Connection Error: MySQL version not supported : " + versionText + " / minimun is " +
                         minimum)});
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
  SR_CONNECTION::Commit(lNoLog);
  nRetCode = session_ ? MYSCOMMIT(*session_) : -1;
  return nRetCode;
}

int SR_MYSQL::RollBack() {
  SR_CONNECTION::RollBack();
  nRetCode = session_ ? MYSROLLBACK(*session_) : -1;
  return nRetCode;
}

std::optional<Fields> SR_MYSQL::IniFields(const IniFieldsArgs& a) {
  if (a.reselect) {
    std::string sql;
    if (!a.command.empty()) {
      sql = a.command + (lComments ? " /* Open Workarea with custom SQL command */" : "");
    } else {
      sql = "SELECT A.* FROM " + a.table + " A " +
            (a.loadCache ? a.where + " ORDER BY A." + a.resolvedRecnoName() : std::string(" WHERE 1 = 0")) +
            (lComments ? " /* Open Workarea */" : "");
    }
    const int result = Execute(sql, false);
    if (result != rc::Ok && result != rc::OkWithInfo) return std::nullopt;
  }
  if (!session_ || MYSRESULTSTATUS(*session_) != 0)
    RuntimeErr(std::nullopt, std::string("SqlNumResultCols Error") + kCrLf + kCrLf +
                                 "Last command sent to database : " + kCrLf + cLastComm);
  nFields = MYSCOLS(*session_);
  aFields = MYSQUERYATTR(*session_);
  if (a.reselect && !a.loadCache) FreeStatement();
  return aFields;
}

int SR_MYSQL::ExecuteRaw(const std::string& command) {
  lResultSet = beginsWithWord(command, "SELECT") || beginsWithWord(command, "SHOW ");
  if (!session_) {
    hStmt_ = false;
    return rc::Error;
  }
  hStmt_ = MYSEXEC(*session_, command);
  return MYSRESULTSTATUS(*session_);
}

void SR_MYSQL::FreeStatement() {
  if (hStmt_ && session_) MYSCLEAR(*session_);
  hStmt_ = false;
}

int SR_MYSQL::FetchRaw(bool, const Fields&) {
  nRetCode = rc::Error;
  if (!hStmt_)
    RuntimeErr(std::nullopt, std::string("MySQLFetch - Invalid cursor state") + kCrLf + kCrLf +
                                 "Last command sent to database : " + kCrLf + cLastComm);
  nRetCode = MYSFETCH(*session_);
  aCurrLine.reset();
  return nRetCode;
}

void SR_MYSQL::readCurrentRow(const Fields& fields, bool translate, platform::ArrayData& line) {
  if (session_) MYSLINEPROCESSED(*session_, 4096, fields, lQueryOnly, nSystemID, translate, line, &layerMemoDecoder());
}

platform::ArrayRef SR_MYSQL::Getline(const Fields& fields, bool translate, platform::ArrayRef line) {
  if (!line) line = std::make_shared<platform::ArrayData>(fields.size());
  if (line->size() < fields.size()) line->resize(fields.size());
  if (!aCurrLine) {
    readCurrentRow(fields, translate, *line);
    aCurrLine = line;
    return line;
  }
  if (aCurrLine != line) {
    // A caller's array longer than the row first read keeps its extra elements.
    const std::size_t n = std::min(line->size(), aCurrLine->size());
    for (std::size_t i = 0; i < n; ++i) (*line)[i] = (*aCurrLine)[i];
  }
  return line;
}

Value SR_MYSQL::FieldGet(int position, const Fields& fields, bool translate) {
  if (!aCurrLine) {
    aCurrLine = std::make_shared<platform::ArrayData>(fields.size());
    readCurrentRow(fields, translate, *aCurrLine);
  }
  if (position < 1 || static_cast<std::size_t>(position) > aCurrLine->size()) return Value();
  return (*aCurrLine)[static_cast<std::size_t>(position - 1)];
}

int SR_MYSQL::KillConnectionID(long long id) {
  return session_ ? MYSKILLCONNID(*session_, static_cast<unsigned long>(id)) : -1;
}

long long SR_MYSQL::GetAffectedRows() { return static_cast<long long>(MYSAFFECTEDROWS(session_.get())); }

}  // namespace vorel::sql
