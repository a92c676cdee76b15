#pragma once
// SR_CONNECTION: one client session to a database server.
//
// WHAT A DRIVER FILLS (SR_MYSQL, SR_PGS derive from this class):
//
//   ConnectRaw(args)     open the session from the members that Connect filled
//                        from the connection string (cHost, cUser, cPassword,
//                        cDTB, cPort, lCompress, sslcert/sslkey/sslrootcert/
//                        sslcrl; args carries the sixteen Connect arguments,
//                        nTimeout among them). On success set nSystemID (12 or
//                        13), cSystemName, cSystemVers, cTargetDB, uSid and
//                        cConnect; on failure leave nSystemID 0, set nRetCode
//                        and log the reason with SR_MSGLOGFILE (never the
//                        password).
//   ExecuteRaw(command, result)  send one statement, set lResultSet, hand the
//                        statement's own result over in `result` (a
//                        ResultCursor of the driver: its fetch, its row
//                        conversion, Getline's fitting rule); return a
//                        ResultCode. While streamRowsAsked() the rows may be
//                        streamed; rowsStreaming() then tells while they are.
//   fetchWithoutResult() the answer to a fetch with no result open, or from a
//                        result without rows: raise raiseInvalidCursor(name)
//                        or answer -2.
//   describeResult(result, args)  the column descriptions of one result (the
//                        current one, or the reselect's); set nFields; raise
//                        raiseNoResultColumns() when it has none.
//   LastError()          the session's error text for the last statement.
//   GetAffectedRows()    rows changed by the last statement.
//   Commit(lNoLog) / RollBack()  call SR_CONNECTION::Commit / RollBack first
//                        (traces, change-log clean-up), then end the session's
//                        transaction; set and return nRetCode.
//   End()                commit with lNoLog true, free the statement, close the
//                        session, then call SR_CONNECTION::End().
//   ~Driver()            FreeStatement() first: the result Execute left open
//                        must go back before the session it came from.
//   Optional: AllocStatement(), MoreResults(), KillConnectionID(id).
//
// Every statement of the layers goes through Exec or Execute below, which add
// traces, timing, raise/rollback/log on failure, the change log and the
// automatic commit around ExecuteRaw. ExecuteStatement hands the result to its
// caller as a Statement; the older forms work on the connection's current
// statement: Execute leaves its result there for Fetch, Getline, FieldGet and
// FreeStatement. The current statement is the newest one still open; once a
// statement sent in between is freed, the one Execute left is current again.
//
// The registry creates a driver object by class name: add the class to
// driver_classes.cpp (registerConnectionClass does the same at run time).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.hpp"
#include "source/sql/column_description.hpp"
#include "source/sql/connect_ahead.hpp"
#include "source/sql/connection_options.hpp"
#include "source/sql/dialect.hpp"
#include "source/sql/failure_kind.hpp"
#include "source/sql/fast_hash.hpp"
#include "source/sql/pipeline_driver.hpp"
#include "source/sql/result_codes.hpp"
#include "source/sql/statement.hpp"
#include "source/sql/statement_kind.hpp"
#include "source/sql/system_ids.hpp"

namespace vorel::sql {

class SR_CONNECTION;
class TransactionPipeline;

// What the connection needs of a work area open on it: the registry keeps a
// non-owning list per file name (an area unregisters itself when it closes),
// and a rollback asks each area to re-read its rows.
class ConnectionWorkArea {
 public:
  virtual ~ConnectionWorkArea() = default;
  virtual const std::string& cFileName() const = 0;
  virtual int nThisArea() const = 0;
  virtual SR_CONNECTION* oSql() const = 0;
  virtual void Refresh(bool writePending) = 0;
};

using WorkAreaList = std::vector<ConnectionWorkArea*>;

// The sixteen arguments of Connect, handed on unchanged to ConnectRaw.
struct ConnectArgs {
  std::string cDSN;
  std::string cUser;
  std::string cPassword;
  int nVersion = 1;
  std::string cOwner;
  int nSizeMaxBuff = 0;
  bool lTrace = false;
  std::string cConnect;
  int nPrefetch = 0;
  std::string cTargetDB;
  int nSelMeth = 0;
  int nEmptyMode = 0;
  int nDateMode = 0;
  bool lCounter = false;
  bool lAutoCommit = false;
  std::optional<int> nTimeout;
};

// Arguments of IniFields. Empty recnoName / deletedName mean SR_RECNONAME() /
// SR_DELETEDNAME(); use the resolved...() helpers.
struct IniFieldsArgs {
  bool reselect = true;
  std::string table;
  std::string command;
  bool loadCache = false;
  std::string where;
  std::string recnoName;
  std::string deletedName;
  // With reselect and loadCache: the owner of the result the cache reads
  // next; none leaves it as the connection's current statement (Fetch,
  // FreeStatement).
  Statement* keep = nullptr;
  std::string resolvedRecnoName() const;
  std::string resolvedDeletedName() const;
};

// Optional arguments of Exec (defaults as the callers expect them).
struct ExecOptions {
  bool lMsg = true;                   // raise on failure
  bool lFetch = false;                // read the rows
  platform::Value* aArray = nullptr;  // array mode when given (replaced by an array when it is not one)
  std::string cFile;                  // file mode when not empty
  std::optional<std::string> cAlias;
  double nMaxRecords = 99999999999999.0;
  bool lNoRecno = false;
  std::optional<std::string> cRecnoName;    // default SR_RECNONAME()
  std::optional<std::string> cDeletedName;  // default SR_DELETEDNAME()
  bool lTranslate = true;
  std::optional<int> nLogMode = std::nullopt;  // default: the member nLogMode
  std::string cType = "01";
  // With lMsg false: the statement may fail without ending the session's
  // open transaction (see underSavepoint below).
  bool underSavepoint = false;
};

// Optional arguments of Execute.
struct ExecuteOptions {
  bool lErrMsg = true;                         // raise on failure
  std::optional<int> nLogMode = std::nullopt;  // default: the member nLogMode
  std::string cType = "01";
  bool lNoLog = false;  // no change log for this statement
  // With lErrMsg false, on a server that aborts the whole open transaction
  // when one statement fails (PostgreSQL): the statement runs under a
  // savepoint and a failure goes back to it, so the pending work of the
  // transaction is still there for the next commit. Costs two round trips.
  bool underSavepoint = false;
  // The caller reads the rows once, in order, and sends nothing else on the
  // connection until it has read them all or the returned Statement has
  // freed them: a driver may then hand the rows over as the server sends
  // them instead of storing them all. A statement sent in between is
  // refused with the connection's runtime error, unless the driver can read
  // the rest of the rows into the result first (see finishStreamedRows).
  bool streamRows = false;
};

class SR_CONNECTION : public platform::Object {
 public:
  SR_CONNECTION();
  ~SR_CONNECTION() override;
  SR_CONNECTION(const SR_CONNECTION&) = delete;
  SR_CONNECTION& operator=(const SR_CONNECTION&) = delete;

  std::string className() const override { return "SR_CONNECTION"; }

  // --- base operations ---------------------------------------------------
  // Fills the members from the connection string and calls ConnectRaw.
  SR_CONNECTION& Connect(const ConnectArgs& args);
  // Starts the session's handshake for a Connect with the same arguments
  // to come, so that several handshakes can run at once (connect_ahead.hpp);
  // nothing where the driver cannot, or the connection string is empty.
  std::unique_ptr<ConnectInProgress> ConnectAhead(const ConnectArgs& args);
  // The seconds a handshake of Connect(args) is given before the server
  // counts as not answering: the connection string's CONNTIMEOUT, else the
  // caller's nTimeout, else CONNTIMEOUT's default.
  int connectSeconds(const ConnectArgs& args) const;
  // What the log and the screen say of a server that did not answer in
  // `seconds`: "o servidor db1:5432 nao respondeu em 30 segundos".
  std::string unansweredText(int defaultPort, int seconds) const;
  void DetectTargetDb();
  std::string RPCTalk(const platform::Value&) { return {}; }
  std::string GetInfo(const platform::Value&) { return {}; }
  int SetOptions(const platform::Value&, const platform::Value&) { return 0; }
  std::string GetOptions(const platform::Value&) { return {}; }
  int SetStmtOptions(const platform::Value&, const platform::Value&) { return 0; }
  void SetNextOpt(int option, platform::Value value);

  // Returns the ResultCode of the statement; leaves no result open.
  int Exec(const std::string& cCommand, const ExecOptions& options);
  int Exec(const std::string& cCommand, bool lMsg = true, bool lFetch = false, platform::Value* aArray = nullptr);
  // Sends one statement; the returned owner reads its rows and frees its result.
  Statement ExecuteStatement(const std::string& cCommand, const ExecuteOptions& options = {});
  // The same, leaving the result open as the connection's current statement
  // for Fetch / Getline and FreeStatement (a result left so before is freed).
  int Execute(const std::string& cCommand, bool lErrMsg = true, std::optional<int> nLogMode = std::nullopt,
              const std::string& cType = "01", bool lNoLog = false);
  // Frees the result that Execute (or a reselect for the cache) left open.
  void FreeStatement();
  // Counts the statements sent.
  std::uint64_t statementSerial() const { return statementSerial_; }
  // Rows of a streamed page statement read ahead of their need, held for
  // the one reader that asked for them (owner) and for the statement of
  // that shape. The next use of the session (a statement, commit, rollback
  // or FreeStatement) drops them (the rest of the rows is read off the
  // wire), so the session stays usable and rows held are never older than
  // the last thing the session did.
  void holdRowsAhead(Statement rows, const void* owner, std::string shape);
  // The held rows when they are owner's and of that shape; otherwise they
  // are dropped and the answer owns nothing.
  Statement takeRowsAhead(const void* owner, const std::string& shape);
  void dropRowsAhead();
  // Counts the uses of the session that drop rows held ahead: a reader
  // that finds it unchanged since its last page knows nothing came between.
  std::uint64_t sessionUses() const { return sessionUses_; }
  // Next row of the current statement; with a line, the row's values are
  // stored in it (resized to nFields).
  int Fetch(platform::ArrayRef* line = nullptr, bool translate = true);
  // The same without a line (fields is not read).
  int FetchRaw(bool translate, const Fields& fields);
  // Column `position` (from 1) of the current statement's row; NIL outside the row.
  platform::Value FieldGet(int position, const Fields& fields, bool translate);
  // The current statement's row into line (a new one when none), grown to the columns.
  platform::ArrayRef Getline(const Fields& fields, bool translate, platform::ArrayRef line);
  // Describes the current statement's result, or with reselect the table or
  // command of args; none when the reselect fails. Drivers fill in
  // describeResult below.
  virtual std::optional<Fields> IniFields(const IniFieldsArgs& args);
  // The table's column descriptions.
  std::optional<Fields> GetStruct(const std::string& table);
  std::vector<std::string> ListCatTables(std::optional<std::string> owner = std::nullopt);
  void LogQuery(const std::string& command, const std::string& type = "01", std::optional<int> logMode = std::nullopt,
                double cost = 0);
  // Type letter and length for an ODBC-style SQL type code.
  std::string SQLType(int typeCode, const platform::Value& ignored = {}, int length = 0);
  int SQLLen(int typeCode, int length, int decimals = -1);
  long long GetConnectionID() const { return uSid; }

  // Rolls back, logs to "sqlerror.log" and raises error 99; never returns.
  [[noreturn]] void RuntimeErr(std::optional<std::string> operation = std::nullopt,
                               std::optional<std::string> description = std::nullopt);

  // --- operations a driver fills (see the top of this file) ----------------
  virtual void ConnectRaw(const ConnectArgs& args) = 0;
  // A handshake started from the members Connect fills, which ConnectRaw
  // then finishes with; nothing where the driver connects only at once.
  virtual std::unique_ptr<ConnectInProgress> StartConnect(const ConnectArgs&) { return nullptr; }
  virtual void End();
  virtual std::string LastError() { return {}; }
  virtual int Commit(bool lNoLog = false);
  virtual int RollBack();
  virtual int ExecuteRaw(const std::string& command, std::unique_ptr<ResultCursor>& result) = 0;
  virtual int AllocStatement() { return 0; }
  virtual int MoreResults() { return -1; }
  virtual int KillConnectionID(long long) { return -1; }
  virtual long long GetAffectedRows() { return 0; }
  // True once the server or the network ended the session: every further
  // statement fails, so a failure tells nothing about the statement itself.
  // Asked after a failure only: it may send a probe to the server.
  virtual bool sessionLost() { return false; }
  // The encoding the database keeps its texts in, as the server reported it
  // when the session began (PostgreSQL); empty when unknown.
  virtual std::string serverEncoding() const { return {}; }
  // The same for a session that is idle between statements, asked often (at
  // every record of a run): the server's end of a session (a kill, a
  // stopped server) makes its socket readable while nothing was asked, so
  // only then is sessionLost() asked; otherwise nothing is sent.
  bool lostWhileIdle();
  // True when the last statement or commit that failed was refused because
  // it conflicted with another transaction (a deadlock, a cluster node's
  // certification): the server has rolled the whole transaction back, so it
  // may be run again from its start. Forgotten when a transaction level
  // begins (SR_BEGINTRANSACTION at level 0).
  bool refusedForConflict() const { return refusedForConflict_; }
  void forgetConflict() { refusedForConflict_ = false; }
  // What the last statement or commit that failed since forgetFailure() says
  // of itself (failure_kind.hpp); None when nothing failed. Forgotten, as the
  // conflict, when a transaction level begins.
  FailureKind lastFailure() const { return lastFailure_; }
  void forgetFailure() { lastFailure_ = FailureKind::None; }

  // A pipeline of one-INSERT transactions on this session (transaction_pipeline.hpp);
  // none when the driver has none, or when something asks for each statement
  // on its own: a change log (nLogMode), a freeze, an open transaction level,
  // rows still streaming, or another pipeline.
  std::unique_ptr<TransactionPipeline> openPipeline(const PipelineWindow& window = {});
  // A unit of the pipeline failed: the connection tells it as it tells its
  // own statement's or commit's failure (lastFailure, refusedForConflict,
  // nRetCode), so that the caller handles both alike.
  void notePipelinedFailure(const UnitOutcome& outcome);
  // Raises what a raising Execute raises when `command` fails with
  // `lastError`: rollback, "sqlerror.log", error 99.
  [[noreturn]] void raiseExecuteFailure(const std::string& command, const std::string& lastError);

  // --- members ---------------------------------------------------------
  // While true, Exec and Execute send nothing and answer 0 (process-wide).
  static inline bool lFreezed = false;

  ConnectionOptions opts;  // the switches (lComments, lQueryOnly, lAutoCommit, ...)

  std::string cLowLevLogFile = "sqltrace.log";
  int nConnectionType = 0;
  int nSizeMaxBuff = 0;
  int nPreFetch = 0;
  std::string cOwner;
  std::optional<std::string> cQueryOwner;       // worked out on the first change-log write
  std::shared_ptr<SR_CONNECTION> oSqlTransact;  // owned by the main connection
  // Told each statement's text just before it goes to the server, as the
  // traces see it (the pipeline's units statement by statement): where a
  // test makes the server or the session fail at a chosen statement.
  std::function<void(const std::string&)> beforeSend;
  platform::Value oCache;
  int nSelMeth = 0;
  int nEmptyMode = 0;
  int nDateMode = 0;
  SR_CONNECTION* oSql = this;
  std::string cNextQuery;
  platform::Value sSiteName;
  std::string cSQLError;
  std::string cResult;
  long long uSid = 0;
  std::string cLockWait;
  std::string cTargetDB;
  std::string cSystemName;
  int nSystemID = sysid::Unknown;
  // What differs on this connection's server: ask it, never nSystemID.
  const Dialect& dialect() const { return dialectOf(nSystemID); }
  std::string cSystemVers;
  int nFields = 0;
  Fields aFields;
  int nRetCode = 0;
  int nVersion = 1;
  bool lClustered = false;
  bool lSqlServer2008 = false;
  bool lPostgresql8 = false;
  bool lPostgresql83 = false;
  bool lMariaDb = false;
  SqlFastHash<WorkAreaList> oHashActiveWAs;
  platform::HashRef aTableInfo;      // upper-case file name -> TableInfoCacheRow
  platform::HashRef aFieldModifier;  // column overrides from TOP_FIELD
  std::string cDsnTblData;
  std::string cDsnTblIndx;
  std::string cDsnTblLob;
  bool lSetNext = false;
  bool lResultSet = true;
  std::string cLastComm;
  std::string cMgmntVers;
  std::string cLoginTime;
  std::string cAppUser;
  std::string cSite;
  int nTimeTraceMin = 1000;  // hundredths of a second
  int nLogMode = 0;
  int nConnID = 0;
  int nID = 0;
  int nTransacCount = 0;
  int nMaxTextLines = 100;
  platform::Value nLockWaitTime = 1;
  // Seconds a run's statement waits for a table another session holds
  // locked (the connection string's LOCKWAIT; table_lock_wait.hpp).
  int nTableLockWait = 30;
  // Seconds the handshake may take: the connection string's CONNTIMEOUT,
  // when given (seconds_setting.hpp); see connectSeconds.
  std::optional<int> nConnectTimeout;
  // Why the last Connect failed, in the words the user is shown, where the
  // log's alone would not tell (a server that never answered); empty
  // otherwise.
  std::string cConnectFailure;
  int nIteractions = 0;
  int nAutoCommit = 0;
  int nTCCompat = 0;
  int nSetOpt = 0;
  platform::Value nSetValue;
  double nMiliseconds = 0;  // hundredths of a second
  std::optional<int> cPort;
  std::string cHost;
  std::string cDBS;
  std::string cDrv;
  std::string cDTB;
  std::optional<std::string> cCharSet;
  std::string cNetLibrary;
  std::string cApp;
  std::string sslcert;
  std::string sslkey;
  std::string sslrootcert;
  std::string sslcrl;

 protected:
  // The driver's pipeline, when it has one; `sent` is told every statement
  // it sends.
  virtual std::unique_ptr<PipelineDriver> makePipeline(const PipelineWindow&, SentStatement) { return nullptr; }
  // The driver's parts of a fetch and of IniFields (see the top of this file).
  virtual int fetchWithoutResult();
  virtual Fields describeResult(ResultCursor* result, const IniFieldsArgs& args) = 0;
  // True while the rows of a streamed result are still on their way: the
  // session can send nothing else until they are read or the result freed.
  virtual bool rowsStreaming() const { return false; }
  // Asked while rowsStreaming(), before the session is used for anything
  // else: a driver that can read the rest of the rows into their result,
  // which its reader then takes as before, does so and answers true
  // (PostgreSQL); one that cannot answers false, and what was to be sent is
  // refused.
  virtual bool finishStreamedRows() { return false; }
  // The result of the last statement sent (the driver's hStmt) until it is
  // freed: what the error text and the conflict test of a failure read.
  ResultCursor* lastResult() const { return last_; }
  // True when a failed statement aborts the session's open transaction, so
  // that its commit would throw the pending work away; the driver then sends
  // the savepoint texts with sendSavepointText, outside the current result.
  virtual bool failureAbortsTransaction() const { return false; }
  // The session's socket; -1 when the driver has none to show.
  virtual int socketDescriptor() const { return -1; }
  virtual int sendSavepointText(const std::string&) { return rc::Error; }
  // Asked right after a statement failed, before anything else is sent:
  // whether the server refused it for a conflict with another transaction.
  virtual bool failureIsConflict() { return false; }
  // Asked at the same moment: what the failure says of itself.
  virtual FailureKind failureKind() { return FailureKind::Other; }
  // The drivers' Commit tells a commit that failed this way.
  void noteFailure(bool conflict) {
    refusedForConflict_ = conflict;
    lastFailure_ = failureKind();
  }
  // The drivers' Commit asks this first: true when the commit would end
  // nothing (see workPending_, and no change-log rows wait for the clean-up
  // that this commit would do); nRetCode is then 0 and nothing is sent.
  bool commitEndsNothing(bool lNoLog);
  // The session's commit or rollback went through: nothing is pending.
  void transactionEnded() { workPending_ = false; }
  // Set for the ExecuteRaw of a statement sent with ExecuteOptions::streamRows.
  bool streamRowsAsked() const { return streamRows_; }
  // "<who> - Invalid cursor state": a fetch with nothing open to fetch from.
  [[noreturn]] void raiseInvalidCursor(const char* who);
  [[noreturn]] void raiseNoResultColumns();

  std::string cConnect;  // the connect text the driver built (may hold the password: never log it)
  std::string cDSN;
  std::string cUser;
  std::string cPassword;

 private:
  // The members Connect fills from its arguments; false (nRetCode -1) when
  // the connection string is empty, which is logged when logEmpty says so.
  bool readConnectArgs(const ConnectArgs& args, bool logEmpty);
  static ConnectArgs trimmedArgs(const ConnectArgs& args);

  friend class Statement;
  friend class TransactionPipeline;
  // Answers a pipeline still waits for are read before anything else is sent.
  void settlePipeline();
  TransactionPipeline* pipeline_ = nullptr;  // the open one, if any
  // The fetch of Fetch and Statement::fetch: nRetCode keeps its ResultCode.
  int fetchFrom(ResultCursor* result, platform::ArrayRef* line, bool translate);
  // A statement's result is about to be freed: when it was the current one,
  // the one Execute left open (if another) is current again.
  void resultFreed(const ResultCursor* result) {
    if (last_ == result) last_ = nullptr;
    if (current_ == result) current_ = executed_.cursor() == result ? nullptr : executed_.cursor();
  }
  // The describing statement of IniFields' reselect (the custom command, or
  // the table's SELECT); a refused one answers its failing ResultCode.
  Statement reselectForIniFields(const IniFieldsArgs& args);
  Fields describeInto(ResultCursor* result, const IniFieldsArgs& args);
  [[noreturn]] void refuseWhileStreaming(const std::string& command);

  // The current statement of the older forms: the newest one while it is
  // open, then again the one Execute left open.
  ResultCursor* current_ = nullptr;
  ResultCursor* last_ = nullptr;  // see lastResult()
  Statement executed_;            // what Execute left open for the older forms
  Statement rowsAhead_;           // see holdRowsAhead
  const void* rowsAheadOwner_ = nullptr;
  std::string rowsAheadShape_;
  std::string streamedCommand_;  // the last statement sent with streamRows
  std::uint64_t statementSerial_ = 0;
  std::uint64_t sessionUses_ = 0;
  bool streamRows_ = false;
  // Set by every statement sent: each may leave something that only the
  // end of the session's transaction ends. A change or a row lock, but a
  // plain read too: both servers keep a read's share lock on its table (the
  // metadata lock on MySQL) until then, so another session's ALTER or DROP
  // waits for it, and a read at REPEATABLE READ keeps its snapshot. A failed
  // statement leaves PostgreSQL's transaction aborted. Unknown, so set,
  // until the first commit or rollback.
  bool workPending_ = true;
  bool refusedForConflict_ = false;
  FailureKind lastFailure_ = FailureKind::None;
  // This session's change-log rows since the last clean-up (unknown: true).
  bool changeLogWaiting_ = true;
  bool cleansChangeLog() const;
  void trace(const std::string& text);
  struct RunRules;
  Statement run(const std::string& command, const RunRules& rules);
  void autoCommitAfter(const std::string& command);
  bool openSavepoint(const RunRules& rules);
  void closeSavepoint(bool failed);
  void fetchRows(Statement& rows, const ExecOptions& o, const std::string& recnoName, const std::string& deletedName);
  void fetchArray(Statement& rows, platform::Value& target, const Fields& fields, bool translate, double maxRecords);
  void fetchFile(Statement& rows, const ExecOptions& o, const Fields& fields, const std::string& recnoName);
  void cleanChangeLog();
  const std::string& queryOwner();
  SR_CONNECTION& changeLogWriter(int logMode);
};

// Module functions of the connection's unit; each works on the active
// connection (raising message 7 when there is none).
platform::Value SR_AUTOCOMMIT(const platform::Value& n = {});
platform::Value SR_ALLINCACHE(const platform::Value& l = {});
platform::Value SR_SETTRACELOG(const platform::Value& file = {});
platform::Value SR_SETNWGCOMPAT(const platform::Value& l = {});
bool nwgCompat();

// A structure row as the table engine takes it: {name, type, length, decimals}.
struct StructRow {
  std::string name;
  std::string type;
  int length = 0;
  int decimals = 0;
};
std::vector<StructRow> SR_ADJUSTNUM(const std::vector<StructRow>& structure);

}  // namespace vorel::sql
