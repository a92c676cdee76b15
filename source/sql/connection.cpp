#include "source/sql/connection.hpp"

#include <unistd.h>

#include <cstdlib>

#include "platform/error/error.hpp"
#include "source/sql/connection_string.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/logs.hpp"
#include "source/sql/message_box.hpp"
#include "source/sql/registry.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sql/text_form.hpp"
#include "source/sql/utilities.hpp"

namespace vorel::sql {

using platform::Value;
namespace tf = textform;

namespace {

const char* const kCrLf = "\r\n";

// VAL(): leading blanks skipped, reading stops where the number stops.
double valOf(const std::string& text) {
  std::string t = tf::ltrim(text);
  char* end = nullptr;
  double d = std::strtod(t.c_str(), &end);
  return end == t.c_str() ? 0 : d;
}

bool yesText(const std::string& value) {
  std::string v = tf::upper(value);
  return std::string("Y,S,TRUE").find(v) != std::string::npos;
}

std::string firstChars(std::string_view s, std::size_t n) { return tf::upper(s.substr(0, std::min(n, s.size()))); }

// Digit k (1 = leftmost) of the six-digit change-log mode.
int logDigit(int mode, int k) {
  int div = 1;
  for (int i = k; i < 6; ++i) div *= 10;
  return (mode / div) % 10;
}

// The change log must not log the statements that end or open a transaction:
// its own commit would log again.
bool isTransactionControl(std::string_view command) {
  std::string t = tf::upper(tf::ltrim(command));
  std::size_t n = 0;
  while (n < t.size() && t[n] >= 'A' && t[n] <= 'Z') ++n;
  std::string word = t.substr(0, n);
  return word == "COMMIT" || word == "BEGIN" || word == "ROLLBACK" || word == "START" || word == "SAVEPOINT" ||
         word == "RELEASE" || word == "END";
}

bool shouldLog(std::string_view command, const std::string& type, int logMode, int digit) {
  if (logMode <= 0 || logDigit(logMode, digit) != 1) return false;
  if (isTransactionControl(command)) return false;
  return isNotQuery(command) || type == "03";
}

std::string cut(std::string s, std::size_t width) {
  if (s.size() > width) s.resize(width);
  return s;
}

std::string padTo(std::string s, std::size_t width) {
  if (s.size() > width)
    s.resize(width);
  else
    s.append(width - s.size(), ' ');
  return s;
}

// Word-wrapped lines of a memo text at the given width (hard line breaks kept).
std::vector<std::string> wrapMemo(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  if (width == 0) width = 1;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t eol = text.find('\n', start);
    std::string para = text.substr(start, eol == std::string::npos ? std::string::npos : eol - start);
    if (!para.empty() && para.back() == '\r') para.pop_back();
    while (para.size() > width) {
      std::size_t cutAt = para.rfind(' ', width);
      if (cutAt == std::string::npos || cutAt == 0) cutAt = width;
      lines.push_back(tf::rtrim(para.substr(0, cutAt)));
      para = tf::ltrim(para.substr(cutAt));
    }
    lines.push_back(para);
    if (eol == std::string::npos) break;
    start = eol + 1;
  }
  return lines;
}

std::size_t nextCapacity(std::size_t capacity) {
  for (std::size_t step : {10u, 50u, 100u, 500u})
    if (capacity < step) return step;
  return capacity + 500;
}

}  // namespace

// --- statement classification ----------------------------------------------

bool beginsWithWord(std::string_view command, std::string_view word) {
  const std::size_t i = command.find_first_not_of(' ');
  if (i == std::string_view::npos || command.size() - i < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    char c = command[i + k];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != word[k]) return false;
  }
  return true;
}

bool isNotQuery(std::string_view command) {
  std::string head = firstChars(tf::ltrim(command), 6);
  return std::string("SELECT,").find(head) == std::string::npos;
}

bool isChangeStatement(std::string_view command) {
  std::string head = firstChars(tf::ltrim(command), 6);
  return std::string("UPDATE,INSERT,DELETE").find(head) == std::string::npos ? false : true;
}

bool isFailure(int resultCode, std::string_view command) {
  if (resultCode == rc::Ok || resultCode == rc::OkWithInfo) return false;
  if (resultCode == rc::NoMoreRows) {
    // A DELETE or UPDATE that touched no row succeeded.
    if (tf::upper(command).find("DELETE FROM ") != std::string::npos) return false;
    if (firstChars(command, 7).find("UPDATE ") != std::string::npos) return false;
  }
  return true;
}

std::string IniFieldsArgs::resolvedRecnoName() const { return recnoName.empty() ? sql::recnoName() : recnoName; }
std::string IniFieldsArgs::resolvedDeletedName() const {
  return deletedName.empty() ? sql::deletedName() : deletedName;
}

// --- life ---------------------------------------------------------------------

SR_CONNECTION::SR_CONNECTION()
    : aTableInfo(std::make_shared<platform::Hash>()), aFieldModifier(std::make_shared<platform::Hash>()) {}

SR_CONNECTION::~SR_CONNECTION() = default;

SR_CONNECTION& SR_CONNECTION::Connect(const ConnectArgs& args) {
  lAutoCommit = args.lAutoCommit;
  nVersion = args.nVersion;
  cOwner = args.cOwner;
  lCounter = args.lCounter;
  nSizeMaxBuff = args.nSizeMaxBuff;
  nPreFetch = args.nPrefetch;
  lTrace = args.lTrace;
  nSelMeth = args.nSelMeth;
  nEmptyMode = args.nEmptyMode;
  nDateMode = args.nDateMode;
  nRetCode = 0;
  cDSN.clear();
  cUser.clear();
  cPassword.clear();
  cHost.clear();
  cDBS.clear();
  cDrv.clear();
  cDTB.clear();
  cNetLibrary.clear();
  cPort.reset();
  cCharSet.reset();
  lCluster = false;
  lClustered = false;
  oSql = this;

  const char* env = std::getenv(lCounter ? "QUERYDEBUGCOUNTER" : "QUERYDEBUG");
  lLowLevSqlDbg = env && *env && yesText(env);

  oHashActiveWAs = SqlFastHash<WorkAreaList>();

  if (args.cConnect.empty()) {
    SR_MSGLOGFILE({Value("Invalid connection string : ")});
    nRetCode = -1;
    return *this;
  }

  for (const ConnectionPair& pair : splitConnectionString(args.cConnect)) {
    const std::string key = tf::upper(tf::trim(pair.key));
    const std::string& v = pair.value;
    if (key == "UID" || key == "UIID" || key == "USR")
      cUser += v;
    else if (key == "PWD")
      cPassword += v;
    else if (key == "DSN")
      cDSN += v;
    else if (key == "DBS")
      cDBS += v;
    else if (key == "HST" || key == "OCI" || key == "MYSQL" || key == "PGS" || key == "SERVER" || key == "MARIA")
      cHost += v;
    else if (key == "PRT")
      cPort = static_cast<int>(valOf(v));
    else if (key == "DRV" || key == "DRIVER")
      cDrv += v;
    else if (key == "CHARSET")
      cCharSet = v;
    else if (key == "AUTOCOMMIT")
      nAutoCommit = static_cast<int>(valOf(v));
    else if (key == "DTB" || key == "FB" || key == "FIREBIRD" || key == "IB" || key == "TNS" || key == "DATABASE")
      cDTB += v;
    else if (key == "TABLESPACE_DATA")
      cDsnTblData = v;
    else if (key == "TABLESPACE_INDEX")
      cDsnTblIndx = v;
    else if (key == "TABLESPACE_LOB")
      cDsnTblLob = v;
    else if (key == "CLUSTER")
      lCluster = yesText(v);
    else if (key == "OWNER")
      cOwner = (!v.empty() && v.back() != '.') ? v + "." : v;
    else if (key == "NETWORK" || key == "LIBRARY" || key == "NETLIBRARY")
      cNetLibrary = v;
    else if (key == "APP")
      cApp = v;
    else if (key == "SSLCERT")
      sslcert = v;
    else if (key == "SSLKEY")
      sslkey = v;
    else if (key == "SSLROOTCERT")
      sslrootcert = v;
    else if (key == "SSLCRL")
      sslcrl = v;
    else if (key == "COMPRESS")
      lCompress = yesText(v);
  }

  nSystemID = sysid::Unknown;
  ConnectArgs raw = args;
  raw.cConnect = tf::trim(args.cConnect);
  ConnectRaw(raw);
  cLockWait.clear();

  if (isMySqlFamily(nSystemID)) {
    // The layer escapes text with backslashes in Latin-1: make sure the server
    // reads it that way, whatever the server's defaults are.
    for (const std::string& statement : mySqlEscapingStatements()) Exec(statement, false);
  }
  return *this;
}

const std::vector<std::string>& mySqlEscapingStatements() {
  static const std::vector<std::string> statements = {
      "SET NAMES latin1",
      "SET SESSION sql_mode = TRIM(BOTH ',' FROM REPLACE(CONCAT(',', @@SESSION.sql_mode, ','), "
      "',NO_BACKSLASH_ESCAPES,', ','))"};
  return statements;
}

void SR_CONNECTION::End() {}

void SR_CONNECTION::SetNextOpt(int option, Value value) {
  lSetNext = true;
  nSetOpt = option;
  nSetValue = std::move(value);
}

// --- traces ------------------------------------------------------------------

void SR_CONNECTION::trace(const std::string& text) {
  if (lTraceToDBF) SR_WRITEDBLOG(text);
  if (lTraceToScreen) showTracedCommand(text);
  if (lLowLevSqlDbg) SR_LOGFILE(cLowLevLogFile, {Value(text)}, lLogDateTime);
}

// --- Exec / Execute --------------------------------------------------------

int SR_CONNECTION::Exec(const std::string& cCommand, bool lMsg, bool lFetch, Value* aArray) {
  ExecOptions o;
  o.lMsg = lMsg;
  o.lFetch = lFetch;
  o.aArray = aArray;
  return Exec(cCommand, o);
}

int SR_CONNECTION::Exec(const std::string& cCommand, const ExecOptions& options) {
  trace(cCommand);
  if (lFreezed) return 0;

  ExecOptions o = options;
  if (!o.cFile.empty() && !o.cAlias) {
    std::string name = o.cFile;
    std::size_t slash = name.find_last_of("/\\:");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    std::size_t dot = name.find('.');
    if (dot != std::string::npos) name = name.substr(0, dot);
    o.cAlias = name;
  }
  const int logMode = o.nLogMode.value_or(nLogMode);
  const std::string recno = o.cRecnoName.value_or(recnoName());
  const std::string deleted = o.cDeletedName.value_or(deletedName());

  cLastComm = cCommand;
  if (shouldLog(cCommand, o.cType, logMode, 6)) LogQuery(cCommand, o.cType, logMode);

  AllocStatement();
  long long start = tf::hundredthsSinceMidnight();
  int result = ExecuteRaw(cCommand);

  if (shouldLog(cCommand, o.cType, logMode, 5)) LogQuery(cCommand, o.cType, logMode);
  bool fetch = o.lFetch && lResultSet;

  if (isFailure(result, cCommand)) {
    nRetCode = result;
    cSQLError.clear();
    if (o.lMsg) {
      std::string shown = cCommand;
      if (shown.size() > 10000) shown = shown.substr(0, 2000) + " ... (command too long to display here)";
      std::string text = std::string("SQLExecDirect Error") + kCrLf + LastError() + kCrLf +
                         "Command sent to database : " + kCrLf + shown;
      FreeStatement();
      RuntimeErr(std::string(), text);
    }
    cSQLError = LastError();
    FreeStatement();
    return result;
  }

  nRetCode = result;
  nMiliseconds = static_cast<double>(tf::hundredthsSinceMidnight() - start);
  if (nMiliseconds > nTimeTraceMin) SR_WRITETIMELOG(cCommand, nMiliseconds);

  if (fetch) {
    try {
      fetchRows(o, recno, deleted);
    } catch (...) {
      FreeStatement();
      throw;
    }
  }

  autoCommitAfter(cCommand);
  FreeStatement();
  return result;
}

void SR_CONNECTION::autoCommitAfter(const std::string& command) {
  if (nAutoCommit > 0 && isChangeStatement(command)) {
    ++nIteractions;
    if (nIteractions >= nAutoCommit && nTransacCount == 0) Commit();
  }
}

void SR_CONNECTION::fetchRows(const ExecOptions& o, const std::string& recno, const std::string& deleted) {
  IniFieldsArgs ia;
  ia.reselect = false;
  ia.recnoName = recno;
  ia.deletedName = deleted;
  Fields fields = IniFields(ia).value_or(Fields{});
  if (!o.cFile.empty())
    fetchFile(o, fields, recno);
  else if (o.aArray)
    fetchArray(*o.aArray, fields, o.lTranslate, o.nMaxRecords);
  else
    fetchText(fields, o.lTranslate);
}

void SR_CONNECTION::fetchText(const Fields& fields, bool translate) {
  std::vector<std::size_t> widths;
  std::string out;
  for (const auto& f : fields) {
    std::size_t w = f.type == "M"
                        ? std::max<std::size_t>(f.name.size(), lShowTxtMemo ? 79 : 30)
                        : std::max<std::size_t>(f.name.size(), static_cast<std::size_t>(std::max(0, f.length)));
    widths.push_back(w);
    std::string head = f.name;
    if (head.size() < w) head.append(w - head.size(), '-');
    out += head + " ";
  }
  out += kCrLf;

  int counter = 0;
  while (counter <= nMaxTextLines && (nRetCode = Fetch(nullptr, translate)) == rc::Ok) {
    std::vector<std::vector<std::string>> wrapped(fields.size());
    std::size_t extra = 1;
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      Value v = FieldGet(static_cast<int>(i + 1), fields, translate);
      if (fields[i].type == "M") {
        wrapped[i] = wrapMemo(v.isText() ? v.asText() : SR_VAL2CHAR(v), widths[i]);
        extra = std::max(extra, wrapped[i].size());
        line += padTo(wrapped[i].empty() ? std::string() : wrapped[i][0], widths[i]) + " ";
      } else if (v.isNumber()) {
        // In the column's own width: STR()'s default width, cut to the
        // column, would drop the digits.
        line += padTo(SR_VAL2CHAR(v, std::max(1, fields[i].length), fields[i].decimals), widths[i]) + " ";
      } else {
        line += padTo(SR_VAL2CHAR(v), widths[i]) + " ";
      }
    }
    out += line + kCrLf;
    ++counter;
    if (lShowTxtMemo) {
      for (std::size_t n = 1; n < extra; ++n) {
        std::string more;
        for (std::size_t i = 0; i < fields.size(); ++i) {
          std::string part = fields[i].type == "M" && n < wrapped[i].size() ? wrapped[i][n] : std::string();
          more += padTo(part, widths[i]) + " ";
        }
        out += more + kCrLf;
        ++counter;
      }
    }
  }
  cResult = std::move(out);
}

void SR_CONNECTION::fetchArray(Value& target, const Fields& fields, bool translate, double maxRecords) {
  if (!target.isArray()) target = Value::array(1);
  auto& rows = *target.asArray();
  if (rows.empty()) rows.resize(1);
  std::size_t capacity = rows.size();
  std::size_t count = 0;
  while ((nRetCode = Fetch(nullptr, translate)) == rc::Ok) {
    ++count;
    if (count > capacity) {
      capacity = nextCapacity(capacity);
      rows.resize(capacity);
    }
    Value row = Value::array(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i)
      row.asArray()->at(i) = FieldGet(static_cast<int>(i + 1), fields, translate);
    rows[count - 1] = std::move(row);
    if (static_cast<double>(count) > maxRecords) break;
  }
  rows.resize(count);
}

int SR_CONNECTION::Execute(const std::string& cCommand, bool lErrMsg, std::optional<int> nLogModeArg,
                           const std::string& cType, bool lNoLog) {
  const int logMode = nLogModeArg.value_or(nLogMode);
  trace(cCommand);
  if (lFreezed) return 0;
  if (cCommand.empty()) {
    nRetCode = rc::EmptyCommand;
    return rc::EmptyCommand;
  }
  cLastComm = cCommand;
  if (!lNoLog && shouldLog(cCommand, cType, logMode, 6)) LogQuery(cCommand, cType, logMode);

  AllocStatement();
  long long start = tf::hundredthsSinceMidnight();
  int result = ExecuteRaw(cCommand);
  nRetCode = result;
  nMiliseconds = static_cast<double>(tf::hundredthsSinceMidnight() - start);

  if (!lNoLog && shouldLog(cCommand, cType, logMode, 5)) LogQuery(cCommand, cType, logMode, nMiliseconds);
  if (nMiliseconds > nTimeTraceMin) SR_WRITETIMELOG(cCommand, nMiliseconds);

  if (lErrMsg && isFailure(result, cCommand)) {
    RuntimeErr(std::string(), std::string("SQLExecDirect Error") + kCrLf + LastError() + kCrLf +
                                  "Command : " + cCommand + kCrLf + "hStmt   : ");
  }
  autoCommitAfter(cCommand);
  return result;
}

int SR_CONNECTION::Fetch(platform::ArrayRef* line, bool translate) {
  int result = FetchRaw(translate, aFields);
  if (result == rc::Ok && line && *line) {
    (*line)->resize(static_cast<std::size_t>(std::max(0, nFields)));
    for (int i = 1; i <= nFields; ++i) (**line)[static_cast<std::size_t>(i - 1)] = FieldGet(i, aFields, translate);
  }
  return result;
}

// --- the current row -----------------------------------------------------

bool SR_CONNECTION::readCurrentRow(const Fields&, bool, platform::ArrayData&) { return false; }

platform::ArrayRef SR_CONNECTION::Getline(const Fields& fields, bool translate, platform::ArrayRef line) {
  if (!line) line = std::make_shared<platform::ArrayData>(fields.size());
  if (line->size() < fields.size() || (lineFitsColumnsExactly() && line->size() != fields.size()))
    line->resize(fields.size());
  if (aCurrLine) {
    // The row was converted already: hand out copies of its values, over no
    // more than both lengths (a longer caller's line keeps its tail).
    if (aCurrLine != line) {
      const std::size_t n = std::min(line->size(), aCurrLine->size());
      for (std::size_t i = 0; i < n; ++i) (*line)[i] = (*aCurrLine)[i];
    }
    return line;
  }
  if (readCurrentRow(fields, translate, *line)) {
    aCurrLine = line;
    return line;
  }
  for (std::size_t i = 0; i < fields.size(); ++i) (*line)[i] = FieldGet(static_cast<int>(i + 1), fields, translate);
  return line;
}

Value SR_CONNECTION::FieldGet(int position, const Fields& fields, bool translate) {
  if (!aCurrLine) {
    auto row = std::make_shared<platform::ArrayData>(fields.size());
    if (!readCurrentRow(fields, translate, *row)) return Value();
    aCurrLine = std::move(row);
  }
  if (position < 1 || static_cast<std::size_t>(position) > aCurrLine->size()) return Value();
  return (*aCurrLine)[static_cast<std::size_t>(position - 1)];
}

void SR_CONNECTION::raiseInvalidCursor(const char* who) {
  RuntimeErr(std::nullopt, std::string(who) + " - Invalid cursor state" + kCrLf + kCrLf +
                               "Last command sent to database : " + kCrLf + cLastComm);
}

bool SR_CONNECTION::reselectForIniFields(const IniFieldsArgs& a) {
  std::string sql;
  if (!a.command.empty()) {
    sql = a.command + (lComments ? " /* Open Workarea with custom SQL command */" : "");
  } else {
    sql = "SELECT A.* FROM " + a.table + " A " +
          (a.loadCache ? a.where + " ORDER BY A." + a.resolvedRecnoName() : std::string(" WHERE 1 = 0")) +
          (lComments ? " /* Open Workarea */" : "");
  }
  const int result = Execute(sql, false);
  return result == rc::Ok || result == rc::OkWithInfo;
}

void SR_CONNECTION::raiseNoResultColumns() {
  RuntimeErr(std::nullopt, std::string("SqlNumResultCols Error") + kCrLf + kCrLf +
                               "Last command sent to database : " + kCrLf + cLastComm);
}

std::optional<Fields> SR_CONNECTION::GetStruct(const std::string& table) {
  IniFieldsArgs a;
  a.reselect = true;
  a.table = table;
  return oSql->IniFields(a);
}

// --- change log ----------------------------------------------------------

const std::string& SR_CONNECTION::queryOwner() {
  if (!cQueryOwner) {
    std::string owner = SR_GETGLOBALOWNER().textOr("");
    owner = !tf::trim(owner).empty() ? tf::trim(owner) : tf::trim(cOwner);
    if (!owner.empty() && owner.back() != '.') owner += '.';
    cQueryOwner = owner;
  }
  return *cQueryOwner;
}

SR_CONNECTION& SR_CONNECTION::changeLogWriter(int logMode) {
  if (logDigit(logMode, 4) == 1 || !oSqlTransact) return *this;
  return *oSqlTransact;
}

void SR_CONNECTION::LogQuery(const std::string& command, const std::string& type, std::optional<int> logModeArg,
                             double cost) {
  const int logMode = logModeArg.value_or(nLogMode);
  if (isTransactionControl(command)) return;
  const std::string& owner = queryOwner();
  SR_CONNECTION& writer = changeLogWriter(logMode);
  const int sys = nSystemID;

  auto text = [&](std::string s, std::size_t width) { return SR_SUBQUOTED("C", Value(cut(std::move(s), width)), sys); };
  std::string stamp = tf::dtos(tf::today()) + tf::timeOfDay();
  char ms[16];
  std::snprintf(ms, sizeof ms, "%08lld", tf::millisSinceMidnight());
  stamp += ms;

  std::string sql = "INSERT INTO " + owner + SR_DBQUALIFY("SR_MGMNTLOGCHG", sys) +
                    " ( SPID_, WPID_, TYPE_, APPUSER_, TIME_, QUERY_, CALLSTACK_, SITE_, CONTROL_, COST_ ) VALUES ( " +
                    std::to_string(uSid) + ", " + std::to_string(SR_GETCURRINSTANCEID()) + ", " + text(type, 2) + ", " +
                    text(cAppUser, 50) + ", " + text(stamp, 25) + ", " + SR_SUBQUOTED("M", Value(command), sys) + ", " +
                    (logDigit(logMode, 1) == 1 ? text(SR_GETSTACK(), 1000) : std::string("NULL")) + ", " +
                    text(cSite, 20) + ", NULL, " + tf::integerText(cost) + " )";
  writer.Execute(sql, false, std::nullopt, "01", true);
  writer.FreeStatement();
  if (logDigit(logMode, 4) != 1) writer.Commit();
}

void SR_CONNECTION::cleanChangeLog(bool) {
  const std::string sql = "DELETE FROM " + queryOwner() + SR_DBQUALIFY("SR_MGMNTLOGCHG", nSystemID) +
                          " WHERE SPID_ = " + std::to_string(uSid);
  if (logDigit(nLogMode, 4) == 1 || !oSqlTransact) {
    Execute(sql, false, std::nullopt, "01", true);
    FreeStatement();
  } else {
    oSqlTransact->Execute(sql, false, std::nullopt, "01", true);
    oSqlTransact->FreeStatement();
    oSqlTransact->Commit(true);
  }
}

int SR_CONNECTION::Commit(bool lNoLog) {
  trace("COMMIT");
  nIteractions = 0;
  if (nLogMode > 0 && logDigit(nLogMode, 2) == 1 && !lNoLog) cleanChangeLog(true);
  return 0;
}

int SR_CONNECTION::RollBack() {
  trace("ROLLBACK");
  nIteractions = 0;
  if (nLogMode > 0 && logDigit(nLogMode, 2) == 1) cleanChangeLog(true);
  return 0;
}

// --- errors -----------------------------------------------------------------

void SR_CONNECTION::RuntimeErr(std::optional<std::string> operation, std::optional<std::string> description) {
  std::string op = operation.value_or(className());
  std::string text = tf::trim(description.value_or("RunTimeError")) + kCrLf + "Steatment handle  : " + kCrLf +
                     "Connection handle : " + kCrLf + "RetCode           : " + SR_VAL2CHAR(Value(nRetCode)) + kCrLf;
  try {
    RollBack();
  } catch (const platform::Error&) {
    // The failure being reported matters more than one of its rollback.
  }
  platform::Error err = makeRuntimeError(text, className(), op);
  SR_LOGFILE("sqlerror.log", {Value(text), Value(SR_GETSTACK())});
  throw err;
}

// --- module functions -------------------------------------------------------

namespace {
bool& nwgSwitch() {
  static bool on = false;
  return on;
}
}  // namespace

bool nwgCompat() { return nwgSwitch(); }

Value SR_SETNWGCOMPAT(const Value& l) {
  Value previous = nwgSwitch();
  if (l.isLogical()) nwgSwitch() = l.asLogical();
  return previous;
}

Value SR_AUTOCOMMIT(const Value& n) {
  SR_CONNECTION* c = SR_GETCONNECTION();
  if (!c) return {};
  Value previous = c->nAutoCommit;
  if (n.isNumber()) c->nAutoCommit = static_cast<int>(n.asInt());
  return previous;
}

Value SR_ALLINCACHE(const Value& l) {
  SR_CONNECTION* c = SR_GETCONNECTION();
  if (!c) return {};
  Value previous = c->lAllInCache;
  if (l.isLogical()) c->lAllInCache = l.asLogical();
  return previous;
}

Value SR_SETTRACELOG(const Value& file) {
  SR_CONNECTION* c = SR_GETCONNECTION();
  if (!c) return {};
  Value previous = c->cLowLevLogFile;
  if (file.isText()) c->cLowLevLogFile = file.asText();
  return previous;
}

std::vector<StructRow> SR_ADJUSTNUM(const std::vector<StructRow>& structure) {
  std::vector<StructRow> out = structure;
  const bool nwg = nwgCompat();
  for (auto& row : out) {
    if (nwg && row.type == "N") row.length += 1;
    if (row.type == "N" && row.length > 18) row.length = 19;
    if (nwg && row.type == "N" && row.decimals >= row.length - 1) row.decimals = std::abs(row.length - 2);
    if (row.type == "M") row.length = 10;
  }
  return out;
}

}  // namespace vorel::sql
