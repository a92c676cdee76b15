// The statement run of SR_CONNECTION: Exec and Execute are two forms of one
// pipeline (trace, freeze, change log before and after, timing, failure,
// slow-statement log, rows, automatic commit), which differ where their rules
// differ and nowhere else.

#include <algorithm>
#include <utility>

#include "platform/value/text.hpp"
#include "source/sql/change_log.hpp"
#include "source/sql/connection.hpp"
#include "source/sql/logs.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sql/text_form.hpp"
#include "source/sql/text_table.hpp"

namespace vorel::sql {

using platform::Value;
namespace tf = textform;

namespace {

using platform::kCrLf;

std::size_t nextCapacity(std::size_t capacity) {
  for (std::size_t step : {10u, 50u, 100u, 500u})
    if (capacity < step) return step;
  return capacity + 500;
}

std::string aliasOfFile(const std::string& file) {
  std::string name = file;
  std::size_t slash = name.find_last_of("/\\:");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  std::size_t dot = name.find('.');
  if (dot != std::string::npos) name = name.substr(0, dot);
  return name;
}

}  // namespace

// Where the two forms part. Exec: a failure ends the run (nothing timed, no
// rows, no automatic commit) and leaves its text in cSQLError; the change log
// after the statement carries no cost. Execute: an empty command is not sent,
// the time and the slow-statement log come before the failure test, and the
// automatic commit counts an unraised failure too.
struct SR_CONNECTION::RunRules {
  enum class Form { Exec, Execute } form;
  bool raise = true;
  int logMode = 0;
  std::string type = "01";
  bool logChanges = true;
  std::function<void(Statement&)> readRows;  // Exec's fetch, run while the result is open
  bool underSavepoint = false;
  bool streamRows = false;  // ExecuteOptions::streamRows
};

// One name is enough: the guarded statement is released or rolled back to
// before anything else is sent.
const char* const kSavepoint = "SR_UNRAISED";

bool SR_CONNECTION::openSavepoint(const RunRules& r) {
  if (!r.underSavepoint || r.raise || !failureAbortsTransaction()) return false;
  const std::string text = std::string("SAVEPOINT ") + kSavepoint;
  trace(text);
  return sendSavepointText(text) == rc::Ok;
}

// Called once the statement's error text has been read: going back to the
// savepoint replaces the session's last error.
void SR_CONNECTION::closeSavepoint(bool failed) {
  const std::string text = std::string(failed ? "ROLLBACK TO SAVEPOINT " : "RELEASE SAVEPOINT ") + kSavepoint;
  trace(text);
  sendSavepointText(text);
}

// A streamed result's rows come on the session itself: anything sent before
// they are all read would either fail out of sync or, ended silently first,
// take the rows away from the statement that reads them.
void SR_CONNECTION::refuseWhileStreaming(const std::string& command) {
  RuntimeErr(std::string(), std::string("SQLExecDirect Error") + kCrLf +
                                "A statement was sent while the rows of another one were still coming from the "
                                "server; that one must be read to its end or freed first." +
                                kCrLf + "Command : " + command + kCrLf + "Streaming : " + streamedCommand_);
}

Statement SR_CONNECTION::run(const std::string& command, const RunRules& r) {
  const bool exec = r.form == RunRules::Form::Exec;
  dropRowsAhead();
  trace(command);
  if (lFreezed) return Statement(*this, 0, nullptr);
  if (!exec && command.empty()) {
    nRetCode = rc::EmptyCommand;
    return Statement(*this, rc::EmptyCommand, nullptr);
  }
  settlePipeline();
  if (rowsStreaming() && !finishStreamedRows()) refuseWhileStreaming(command);
  cLastComm = command;
  if (r.logChanges && logsStatement(command, r.type, r.logMode, 6)) LogQuery(command, r.type, r.logMode);

  const bool guarded = openSavepoint(r);
  AllocStatement();
  const long long start = tf::hundredthsSinceMidnight();
  std::unique_ptr<ResultCursor> cursor;
  const int result = [&] {
    struct AskOnce {
      bool& asked;
      ~AskOnce() { asked = false; }
    } ask{streamRows_ = r.streamRows};
    return ExecuteRaw(command, cursor);
  }();
  ++statementSerial_;
  workPending_ = true;
  if (r.streamRows) streamedCommand_ = command;
  Statement statement(*this, result, std::move(cursor));
  last_ = statement.cursor();
  // The newest result is the current one until it is freed, also after a
  // statement sent on its behalf (the change log, a commit) came and went.
  const auto keepCurrent = [&] { current_ = statement.cursor(); };
  keepCurrent();
  const bool failed = isFailure(result, command);
  // Asked before the change log or a rollback sends anything on the session.
  if (failed) noteFailure(failureIsConflict());
  const double elapsed = static_cast<double>(tf::hundredthsSinceMidnight() - start);
  if (!exec) {
    nRetCode = result;
    nMiliseconds = elapsed;
  }

  if (r.logChanges && logsStatement(command, r.type, r.logMode, 5))
    LogQuery(command, r.type, r.logMode, exec ? 0 : nMiliseconds);
  keepCurrent();

  if (exec && failed) {
    nRetCode = result;
    cSQLError.clear();
    if (r.raise) {
      std::string shown = command;
      if (shown.size() > 10000) shown = shown.substr(0, 2000) + " ... (command too long to display here)";
      std::string text = std::string("SQLExecDirect Error") + kCrLf + LastError() + kCrLf +
                         "Command sent to database : " + kCrLf + shown;
      statement.free();
      RuntimeErr(std::string(), text);
    }
    cSQLError = LastError();
    if (guarded) closeSavepoint(true);
    return statement;
  }
  if (exec) {
    nRetCode = result;
    nMiliseconds = elapsed;
  }
  if (nMiliseconds > nTimeTraceMin) SR_WRITETIMELOG(command, nMiliseconds);
  if (!exec && r.raise && failed) raiseExecuteFailure(command, LastError());
  if (r.readRows) r.readRows(statement);
  if (guarded) closeSavepoint(failed);
  autoCommitAfter(command);
  keepCurrent();
  return statement;
}

void SR_CONNECTION::raiseExecuteFailure(const std::string& command, const std::string& lastError) {
  RuntimeErr(std::string(), std::string("SQLExecDirect Error") + kCrLf + lastError + kCrLf + "Command : " + command +
                                kCrLf + "hStmt   : ");
}

// --- the statement's owner -----------------------------------------------

Statement::Statement(SR_CONNECTION& connection, int resultCode, std::unique_ptr<ResultCursor> cursor)
    : connection_(&connection), cursor_(std::move(cursor)), resultCode_(resultCode) {}

Statement::Statement(Statement&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)),
      cursor_(std::move(other.cursor_)),
      resultCode_(other.resultCode_) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    free();
    connection_ = std::exchange(other.connection_, nullptr);
    cursor_ = std::move(other.cursor_);
    resultCode_ = other.resultCode_;
  }
  return *this;
}

Statement::~Statement() { free(); }

void Statement::free() {
  if (!cursor_) return;
  if (connection_) connection_->resultFreed(cursor_.get());
  cursor_.reset();
}

int Statement::fetch(platform::ArrayRef* line, bool translate) {
  return connection_ ? connection_->fetchFrom(cursor_.get(), line, translate) : rc::NoResult;
}

platform::Value Statement::fieldGet(int position, const Fields& fields, bool translate) {
  return cursor_ ? cursor_->fieldGet(position, fields, translate) : platform::Value();
}

platform::ArrayRef Statement::getline(const Fields& fields, bool translate, platform::ArrayRef line) {
  if (!cursor_) return line;
  return cursor_->getline(fields, translate, std::move(line));
}

void Statement::getlineInto(const Fields& fields, bool translate, platform::ArrayData& line) {
  if (cursor_) cursor_->getlineInto(fields, translate, line);
}

std::optional<long long> Statement::insertedNumber() const {
  return cursor_ ? cursor_->insertedNumber() : std::nullopt;
}

// --- the two forms ----------------------------------------------------------

int SR_CONNECTION::Exec(const std::string& cCommand, bool lMsg, bool lFetch, Value* aArray) {
  ExecOptions o;
  o.lMsg = lMsg;
  o.lFetch = lFetch;
  o.aArray = aArray;
  return Exec(cCommand, o);
}

int SR_CONNECTION::Exec(const std::string& cCommand, const ExecOptions& options) {
  ExecOptions o = options;
  if (!o.cFile.empty() && !o.cAlias) o.cAlias = aliasOfFile(o.cFile);
  const std::string recno = o.cRecnoName.value_or(recnoName());
  const std::string deleted = o.cDeletedName.value_or(deletedName());
  RunRules rules{RunRules::Form::Exec, o.lMsg, o.nLogMode.value_or(nLogMode), o.cType, true, {}, o.underSavepoint};
  if (o.lFetch) {
    rules.readRows = [&](Statement& rows) {
      if (lResultSet) fetchRows(rows, o, recno, deleted);
    };
  }
  return run(cCommand, rules).resultCode();
}

Statement SR_CONNECTION::ExecuteStatement(const std::string& cCommand, const ExecuteOptions& o) {
  return run(cCommand, {RunRules::Form::Execute,
                        o.lErrMsg,
                        o.nLogMode.value_or(nLogMode),
                        o.cType,
                        !o.lNoLog,
                        {},
                        o.underSavepoint,
                        o.streamRows});
}

int SR_CONNECTION::Execute(const std::string& cCommand, bool lErrMsg, std::optional<int> nLogModeArg,
                           const std::string& cType, bool lNoLog) {
  Statement statement = ExecuteStatement(cCommand, {lErrMsg, nLogModeArg, cType, lNoLog, false});
  const int code = statement.resultCode();
  // What was not sent leaves the current statement as it was.
  if (statement.owns()) executed_ = std::move(statement);
  return code;
}

void SR_CONNECTION::autoCommitAfter(const std::string& command) {
  if (nAutoCommit > 0 && isChangeStatement(command)) {
    ++nIteractions;
    if (nIteractions >= nAutoCommit && nTransacCount == 0) Commit();
  }
}

void SR_CONNECTION::fetchRows(Statement& rows, const ExecOptions& o, const std::string& recno,
                              const std::string& deleted) {
  IniFieldsArgs ia;
  ia.reselect = false;
  ia.recnoName = recno;
  ia.deletedName = deleted;
  const Fields fields = describeInto(rows.cursor(), ia);
  if (!o.cFile.empty()) {
    fetchFile(rows, o, fields, recno);
  } else if (o.aArray) {
    fetchArray(rows, *o.aArray, fields, o.lTranslate, o.nMaxRecords);
  } else {
    cResult = textTable(
        fields, {opts.lShowTxtMemo, nMaxTextLines},
        [&] { return (nRetCode = rows.fetch(nullptr, o.lTranslate)) == rc::Ok; },
        [&](int i) { return rows.fieldGet(i, fields, o.lTranslate); });
  }
}

void SR_CONNECTION::fetchArray(Statement& statement, Value& target, const Fields& fields, bool translate,
                               double maxRecords) {
  if (!target.isArray()) target = Value::array(1);
  auto& rows = *target.asArray();
  if (rows.empty()) rows.resize(1);
  std::size_t capacity = rows.size();
  std::size_t count = 0;
  while ((nRetCode = statement.fetch(nullptr, translate)) == rc::Ok) {
    ++count;
    if (count > capacity) {
      capacity = nextCapacity(capacity);
      rows.resize(capacity);
    }
    Value row = Value::array(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i)
      row.asArray()->at(i) = statement.fieldGet(static_cast<int>(i + 1), fields, translate);
    rows[count - 1] = std::move(row);
    if (static_cast<double>(count) > maxRecords) break;
  }
  rows.resize(count);
}

}  // namespace vorel::sql
