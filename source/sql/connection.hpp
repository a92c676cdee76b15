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
//   ExecuteRaw(command)  send one statement, set lResultSet, keep the result
//                        open as the current statement; return a ResultCode.
//                        While streamRowsAsked() the rows may be streamed.
//   FetchRaw(translate, fields)  move to the next row: 0 a row, 100 no more
//                        rows, -2 nothing to read; raise RuntimeErr when no
//                        statement is open.
//   readCurrentRow(fields, translate, line)  convert the whole current row
//                        into line; return true. FetchRaw then calls
//                        forgetCurrentRow() on every move, and the base's
//                        FieldGet and Getline convert each row once and serve
//                        every later read of it from that copy (a driver that
//                        answers column by column overrides FieldGet instead).
//   lineFitsColumnsExactly()  Getline's rule for a caller's line longer than
//                        the columns: false keeps the extra elements, true
//                        cuts the line to the column count.
//   IniFields(args)      describe the current result (or reselect a table);
//                        set nFields and aFields; nullopt on failure.
//   FreeStatement()      release the current result (no-op without one).
//   LastError()          the session's error text for the last statement.
//   GetAffectedRows()    rows changed by the last statement.
//   Commit(lNoLog) / RollBack()  call SR_CONNECTION::Commit / RollBack first
//                        (traces, change-log clean-up), then end the session's
//                        transaction; set and return nRetCode.
//   End()                commit with lNoLog true, free the statement, close the
//                        session, then call SR_CONNECTION::End().
//   Optional: AllocStatement(), MoreResults(), KillConnectionID(id).
//
// Shared pieces a driver calls: fetchStep() (the frame of FetchRaw),
// reselectForIniFields() and raiseNoResultColumns() (the frame of IniFields).
//
// The session and result handles are the driver's own RAII members; nothing
// here looks into them. Every statement of the layers goes through Exec or
// Execute below, which add traces, timing, raise/rollback/log on failure, the
// change log and the automatic commit around ExecuteRaw.
//
// The registry creates a driver object by class name: add the class to
// driver_classes.cpp (registerConnectionClass does the same at run time).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.hpp"
#include "source/sql/column_description.hpp"
#include "source/sql/connection_options.hpp"
#include "source/sql/fast_hash.hpp"
#include "source/sql/statement.hpp"
#include "source/sql/statement_kind.hpp"
#include "source/sql/system_ids.hpp"

namespace vorel::sql {

// ResultCode values. Any other positive value is a server error number and
// counts as an error.
namespace rc {
inline constexpr int Ok = 0;
inline constexpr int OkWithInfo = 1;
inline constexpr int EmptyCommand = 2;
inline constexpr int NoMoreRows = 100;
inline constexpr int Error = -1;
inline constexpr int NoResult = -2;
}  // namespace rc

class SR_CONNECTION;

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
  // connection until the returned Statement has freed them: a driver may then
  // hand the rows over as the server sends them instead of storing them all.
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
  // The same, leaving the result open for Fetch / Getline and FreeStatement.
  int Execute(const std::string& cCommand, bool lErrMsg = true, std::optional<int> nLogMode = std::nullopt,
              const std::string& cType = "01", bool lNoLog = false);
  // Counts the statements sent: a Statement frees only while it is the last one.
  std::uint64_t statementSerial() const { return statementSerial_; }
  // Next row; with a line, the row's values are stored in it (resized to nFields).
  int Fetch(platform::ArrayRef* line = nullptr, bool translate = true);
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
  virtual void End();
  virtual std::string LastError() { return {}; }
  virtual int Commit(bool lNoLog = false);
  virtual int RollBack();
  virtual std::optional<Fields> IniFields(const IniFieldsArgs& args) = 0;
  virtual int ExecuteRaw(const std::string& command) = 0;
  virtual int AllocStatement() { return 0; }
  virtual void FreeStatement() = 0;
  virtual int FetchRaw(bool translate, const Fields& fields) = 0;
  // Column `position` (from 1) of the current row; NIL outside the row.
  virtual platform::Value FieldGet(int position, const Fields& fields, bool translate);
  virtual int MoreResults() { return -1; }
  // The current row into line (a new one when none), grown to the columns.
  virtual platform::ArrayRef Getline(const Fields& fields, bool translate, platform::ArrayRef line);
  // The same into a row the caller keeps (a cache slot): its values' storage
  // is reused and no shared line is made.
  void GetlineInto(const Fields& fields, bool translate, platform::ArrayData& line);
  virtual int KillConnectionID(long long) { return -1; }
  virtual long long GetAffectedRows() { return 0; }
  // The record number the last INSERT left with its own result (the client
  // library's insert id, or the value a RETURNING clause gave), read before
  // FreeStatement; none when the statement gave none.
  virtual std::optional<long long> InsertedNumber() { return std::nullopt; }
  // True once the server or the network ended the session: every further
  // statement fails, so a failure tells nothing about the statement itself.
  // Asked after a failure only: it may send a probe to the server.
  virtual bool sessionLost() { return false; }
  // The client encoding the session set-up asks for (PostgreSQL).
  virtual std::string sessionClientEncoding() const { return "LATIN1"; }
  // True when the last statement or commit that failed was refused because
  // it conflicted with another transaction (a deadlock, a cluster node's
  // certification): the server has rolled the whole transaction back, so it
  // may be run again from its start. Forgotten when a transaction level
  // begins (SR_BEGINTRANSACTION at level 0).
  bool refusedForConflict() const { return refusedForConflict_; }
  void forgetConflict() { refusedForConflict_ = false; }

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
  // The driver's conversion of the current row (see the top of this file);
  // the base has none and answers false.
  virtual bool readCurrentRow(const Fields& fields, bool translate, platform::ArrayData& line);
  virtual bool lineFitsColumnsExactly() const { return false; }
  // True when a failed statement aborts the session's open transaction, so
  // that its commit would throw the pending work away; the driver then sends
  // the savepoint texts with sendSavepointText, outside the current result.
  virtual bool failureAbortsTransaction() const { return false; }
  virtual int sendSavepointText(const std::string&) { return rc::Error; }
  // Asked right after a statement failed, before anything else is sent:
  // whether the server refused it for a conflict with another transaction.
  virtual bool failureIsConflict() { return false; }
  // The drivers' Commit tells a commit that failed this way.
  void noteFailure(bool conflict) { refusedForConflict_ = conflict; }
  // The drivers' Commit asks this first: true when the commit would end
  // nothing (see workPending_, and no change-log rows wait for the clean-up
  // that this commit would do); nRetCode is then 0 and nothing is sent.
  bool commitEndsNothing(bool lNoLog);
  // The session's commit or rollback went through: nothing is pending.
  void transactionEnded() { workPending_ = false; }
  // The converted row belongs to the row the result stood on: every move drops it.
  void forgetCurrentRow() { aCurrLine.reset(); }
  // Set for the ExecuteRaw of a statement sent with ExecuteOptions::streamRows.
  bool streamRowsAsked() const { return streamRows_; }

  // FetchRaw's frame: raises "<who> - Invalid cursor state" when nothing is
  // open to fetch from; otherwise moves with step(), drops the converted row
  // and keeps step's ResultCode in nRetCode.
  template <class Step>
  int fetchStep(bool open, const char* who, Step step) {
    nRetCode = rc::Error;
    if (!open) raiseInvalidCursor(who);
    nRetCode = step();
    forgetCurrentRow();
    return nRetCode;
  }
  // IniFields' reselect: sends the describing statement (the custom command,
  // or the table's SELECT). Its owner frees the result when IniFields ends,
  // unless the caller keeps it open for the cache (release()); a refused one
  // answers its failing ResultCode.
  Statement reselectForIniFields(const IniFieldsArgs& args);
  [[noreturn]] void raiseNoResultColumns();

  std::string cConnect;  // the connect text the driver built (may hold the password: never log it)
  std::string cDSN;
  std::string cUser;
  std::string cPassword;

 private:
  friend struct ConnectionTestAccess;
  [[noreturn]] void raiseInvalidCursor(const char* who);
  // Fits line to the columns as Getline does; with the row converted already,
  // copies it in and answers true.
  bool copyConvertedRow(const Fields& fields, platform::ArrayData& line) const;
  platform::ArrayRef aCurrLine;  // the current row once converted; none after every move
  std::uint64_t statementSerial_ = 0;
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
  // This session's change-log rows since the last clean-up (unknown: true).
  bool changeLogWaiting_ = true;
  bool cleansChangeLog() const;
  void trace(const std::string& text);
  struct RunRules;
  Statement run(const std::string& command, const RunRules& rules);
  void autoCommitAfter(const std::string& command);
  bool openSavepoint(const RunRules& rules);
  void closeSavepoint(bool failed);
  void fetchRows(const ExecOptions& o, const std::string& recnoName, const std::string& deletedName);
  void fetchArray(platform::Value& target, const Fields& fields, bool translate, double maxRecords);
  void fetchFile(const ExecOptions& o, const Fields& fields, const std::string& recnoName);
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

// The statements every MySQL-family session runs after connecting, so that
// the backslash escaping of the literals holds: latin1 text and a sql_mode
// without NO_BACKSLASH_ESCAPES.
const std::vector<std::string>& mySqlEscapingStatements();
// And the one after them that has the session read its results as utf8mb4.
const std::string& mySqlResultsStatement();

}  // namespace vorel::sql
