/*
 * Opens a database session from a connection string and serves the rows, descriptions and failures
 * of the statements sent on it, leaving the server's own part to virtual methods that a driver
 * fills. Connecting first parses the string into members, then lets the driver's ConnectRaw read
 * them, and last sends the statements its dialect asks for. Row reads go through the current
 * ResultCursor and depend on nFields and aFields, so a result is described before its values are
 * fetched into a line. Errors raised here meet in RuntimeErr, which rolls the transaction back
 * before it throws. A process-wide switch at the end decides how numeric columns are widened.
 */
#include "source/sql/connection.hpp"

#include <poll.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/error/error.hpp"
#include "platform/value/text.hpp"
#include "source/sql/connection_string.hpp"
#include "source/sql/field_types.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/logs.hpp"
#include "source/sql/message_box.hpp"
#include "source/sql/seconds_setting.hpp"
#include "source/sql/sql_settings.hpp"
#include "source/sql/text_form.hpp"
#include "source/sql/utilities.hpp"

namespace vorel::sql {

using platform::Value;
namespace tf = textform;

namespace {

using platform::kCrLf;

// VAL(): leading blanks skipped, reading stops where the number stops.
double valOf(const std::string& text) {
  // Reading stops at the first character that is no part of a number: "5432x" gives 5432. Text
  // without a number gives 0, so such a port is stored as 0 and not as unset.
  std::string t = tf::ltrim(text);
  char* end = nullptr;
  double d = std::strtod(t.c_str(), &end);
  return end == t.c_str() ? 0 : d;
}

// One of the words Y, S and TRUE, whole: an empty value or a piece of a
// word ("E", "TR") is no yes.
bool yesText(const std::string& value) {
  const std::string v = tf::upper(value);
  return v == "Y" || v == "S" || v == "TRUE";
}

}  // namespace

// The sql:: prefix is needed: inside the struct the plain name means the member, which hides the
// module function.
std::string IniFieldsArgs::resolvedRecnoName() const { return recnoName.empty() ? sql::recnoName() : recnoName; }
std::string IniFieldsArgs::resolvedDeletedName() const {
  return deletedName.empty() ? sql::deletedName() : deletedName;
}

// --- life ---------------------------------------------------------------------

SR_CONNECTION::SR_CONNECTION()
    : aTableInfo(std::make_shared<platform::Hash>()), aFieldModifier(std::make_shared<platform::Hash>()) {}

SR_CONNECTION::~SR_CONNECTION() = default;

SR_CONNECTION& SR_CONNECTION::Connect(const ConnectArgs& args) {
  if (!readConnectArgs(args, true)) return *this;
  // Cleared before the driver runs, so that a failed ConnectRaw cannot leave the system of an
  // earlier session behind.
  nSystemID = sysid::Unknown;
  ConnectRaw(trimmedArgs(args));
  cLockWait.clear();

  // Must follow ConnectRaw, because dialect() chooses by the nSystemID set there. The false
  // argument keeps a refused statement from raising.
  for (const std::string& statement : dialect().connectStatements()) Exec(statement, false);
  return *this;
}

// Fills the same members as Connect, since StartConnect works from them. An empty string is not
// logged here; the Connect that follows reads the arguments again and logs it.
std::unique_ptr<ConnectInProgress> SR_CONNECTION::ConnectAhead(const ConnectArgs& args) {
  if (!readConnectArgs(args, false)) return nullptr;
  return StartConnect(trimmedArgs(args));
}

// Reads nConnectTimeout, so it is meaningful only once the connection string has been parsed. With
// nConnectTimeout 10 and nTimeout 60 the answer is 10; with the first unset and nTimeout 0 it is
// the setting's fallback.
int SR_CONNECTION::connectSeconds(const ConnectArgs& args) const {
  if (nConnectTimeout) return *nConnectTimeout;
  if (args.nTimeout && *args.nTimeout > 0) return *args.nTimeout;
  return kConnectTimeoutSetting.fallback;
}

std::string SR_CONNECTION::unansweredText(int defaultPort, int seconds) const {
  return "o servidor " + (cHost.empty() ? std::string("localhost") : cHost) + ":" +
         std::to_string(cPort.value_or(defaultPort)) + " nao respondeu em " + std::to_string(seconds) + " segundos";
}

ConnectArgs SR_CONNECTION::trimmedArgs(const ConnectArgs& args) {
  ConnectArgs raw = args;
  raw.cConnect = tf::trim(args.cConnect);
  return raw;
}

// User, password, DSN and target database in args are not read here; the members are filled from
// the pairs of cConnect alone.
bool SR_CONNECTION::readConnectArgs(const ConnectArgs& args, bool logEmpty) {
  opts.lAutoCommit = args.lAutoCommit;
  nVersion = args.nVersion;
  // Taken as given, but an OWNER pair replaces it and gains a closing dot when it lacks one:
  // "sales" becomes "sales.".
  cOwner = args.cOwner;
  opts.lCounter = args.lCounter;
  nSizeMaxBuff = args.nSizeMaxBuff;
  nPreFetch = args.nPrefetch;
  opts.lTrace = args.lTrace;
  nSelMeth = args.nSelMeth;
  nEmptyMode = args.nEmptyMode;
  nDateMode = args.nDateMode;
  nRetCode = 0;
  // The pairs below are appended to these members with +=, so text left from an earlier Connect
  // would run together with the new one.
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
  nConnectTimeout.reset();
  cConnectFailure.clear();
  opts.lCluster = false;
  lClustered = false;
  oSql = this;

  const char* env = std::getenv(opts.lCounter ? "QUERYDEBUGCOUNTER" : "QUERYDEBUG");
  opts.lLowLevSqlDbg = env && *env && yesText(env);

  // The lists hold non-owning pointers, so emptying the registry forgets the work areas without
  // destroying them.
  oHashActiveWAs = SqlFastHash<WorkAreaList>();

  // Tested after the resets, so a refused call still leaves the old session's host, user and
  // password cleared.
  if (args.cConnect.empty()) {
    if (logEmpty) SR_MSGLOGFILE({Value("Invalid connection string : ")});
    nRetCode = -1;
    return false;
  }

  for (const ConnectionPair& pair : splitConnectionString(args.cConnect)) {
    // Keys match in any letter case and with blanks around them; values are used exactly as split.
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
    else if (key == kLockWaitSetting.key)
      nTableLockWait = secondsOf(kLockWaitSetting, v);
    else if (key == kConnectTimeoutSetting.key)
      nConnectTimeout = secondsOf(kConnectTimeoutSetting, v);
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
      opts.lCluster = yesText(v);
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
      opts.lCompress = yesText(v);
  }
  // Unknown keys are skipped silently, so true says only that the string was not empty.
  return true;
}

void SR_CONNECTION::End() {}

// Only records the option; nothing is sent to the server here.
void SR_CONNECTION::SetNextOpt(int option, Value value) {
  lSetNext = true;
  nSetOpt = option;
  nSetValue = std::move(value);
}

// --- traces ------------------------------------------------------------------

void SR_CONNECTION::trace(const std::string& text) {
  // The hook runs before the traces, so when it throws, the text reaches none of them.
  if (beforeSend) beforeSend(text);
  if (opts.lTraceToDBF) SR_WRITEDBLOG(text);
  if (opts.lTraceToScreen) showTracedCommand(text);
  if (opts.lLowLevSqlDbg) SR_LOGFILE(cLowLevLogFile, {Value(text)}, opts.lLogDateTime);
}

// --- the current statement's rows ------------------------------------------

int SR_CONNECTION::fetchFrom(ResultCursor* result, platform::ArrayRef* line, bool translate) {
  // Set beforehand, so that a fetch that raises leaves an error code behind, which RuntimeErr also
  // prints.
  nRetCode = rc::Error;
  nRetCode = result && result->fetchable() ? result->fetch() : fetchWithoutResult();
  // A null line, or a line pointing to no array, still advances the row but stores no values.
  if (nRetCode == rc::Ok && line && *line) {
    (*line)->resize(static_cast<std::size_t>(std::max(0, nFields)));
    // Columns count from 1 and the array from 0: with nFields 3, columns 1 to 3 fill elements 0 to
    // 2.
    for (int i = 1; i <= nFields; ++i)
      (**line)[static_cast<std::size_t>(i - 1)] = result->fieldGet(i, aFields, translate);
  }
  return nRetCode;
}

int SR_CONNECTION::fetchWithoutResult() { raiseInvalidCursor("Fetch"); }

int SR_CONNECTION::Fetch(platform::ArrayRef* line, bool translate) { return fetchFrom(current_, line, translate); }

int SR_CONNECTION::FetchRaw(bool translate, const Fields&) { return fetchFrom(current_, nullptr, translate); }

platform::ArrayRef SR_CONNECTION::Getline(const Fields& fields, bool translate, platform::ArrayRef line) {
  // Unlike Fetch, this does not raise when nothing is open. A line that is already longer than the
  // fields keeps its length, and the values it holds are left alone.
  if (!current_) {
    if (!line) line = std::make_shared<platform::ArrayData>(fields.size());
    if (line->size() < fields.size()) line->resize(fields.size());
    return line;
  }
  return current_->getline(fields, translate, std::move(line));
}

Value SR_CONNECTION::FieldGet(int position, const Fields& fields, bool translate) {
  return current_ ? current_->fieldGet(position, fields, translate) : Value();
}

void SR_CONNECTION::FreeStatement() {
  dropRowsAhead();
  executed_.free();
}

// The owner is only compared as an address in takeRowsAhead, never dereferenced.
void SR_CONNECTION::holdRowsAhead(Statement rows, const void* owner, std::string shape) {
  rowsAhead_ = std::move(rows);
  rowsAheadOwner_ = owner;
  rowsAheadShape_ = std::move(shape);
}

Statement SR_CONNECTION::takeRowsAhead(const void* owner, const std::string& shape) {
  // A lost session may have ended the stream under the rows.
  if (!rowsAhead_.owns() || !rowsStreaming() || owner != rowsAheadOwner_ || shape != rowsAheadShape_) {
    dropRowsAhead();
    return {};
  }
  // Handing the rows over leaves sessionUses_ unchanged, so the reader's remembered count still
  // matches; only the dropping path raises it.
  rowsAheadOwner_ = nullptr;
  return std::move(rowsAhead_);
}

void SR_CONNECTION::dropRowsAhead() {
  // Counted even when no rows are held, because callers drop as the first step of another use of
  // the session.
  ++sessionUses_;
  rowsAhead_.free();
  rowsAheadOwner_ = nullptr;
  rowsAheadShape_.clear();
}

// Goes through RuntimeErr, so a fetch with nothing open also rolls back the pending transaction.
void SR_CONNECTION::raiseInvalidCursor(const char* who) {
  RuntimeErr(std::nullopt, std::string(who) + " - Invalid cursor state" + kCrLf + kCrLf +
                               "Last command sent to database : " + kCrLf + cLastComm);
}

// A custom command wins over the table and is sent whatever loadCache says. Otherwise a.where is
// pasted in as it stands and must bring its own WHERE: table T, where "WHERE A.X = 1" and record
// name ID give "SELECT A.* FROM T A WHERE A.X = 1 ORDER BY A.ID". Without loadCache, the condition
// 1 = 0 yields columns and no rows.
Statement SR_CONNECTION::reselectForIniFields(const IniFieldsArgs& a) {
  std::string sql;
  if (!a.command.empty()) {
    sql = a.command + (opts.lComments ? " /* Open Workarea with custom SQL command */" : "");
  } else {
    sql = "SELECT A.* FROM " + a.table + " A " +
          (a.loadCache ? a.where + " ORDER BY A." + a.resolvedRecnoName() : std::string(" WHERE 1 = 0")) +
          (opts.lComments ? " /* Open Workarea */" : "");
  }
  return ExecuteStatement(sql, {.lErrMsg = false});
}

// The copy kept in aFields is what fetchFrom later passes to fieldGet to convert each column.
Fields SR_CONNECTION::describeInto(ResultCursor* result, const IniFieldsArgs& a) {
  aFields = describeResult(result, a);
  return aFields;
}

std::optional<Fields> SR_CONNECTION::IniFields(const IniFieldsArgs& a) {
  if (!a.reselect) return describeInto(current_, a);
  Statement described = reselectForIniFields(a);
  // A refused reselect returns before describeInto, so aFields still describes the earlier result.
  if (!succeeded(described.resultCode())) return std::nullopt;
  // Described while the local Statement still owns the result: it is moved away next for the
  // cache, or freed on return.
  Fields rows = describeInto(described.cursor(), a);
  // The cache reads the rows next.
  if (a.loadCache) (a.keep ? *a.keep : executed_) = std::move(described);
  return rows;
}

void SR_CONNECTION::raiseNoResultColumns() {
  RuntimeErr(std::nullopt, std::string("SqlNumResultCols Error") + kCrLf + kCrLf +
                               "Last command sent to database : " + kCrLf + cLastComm);
}

// loadCache stays false, so only column descriptions are asked for and no row is read.
std::optional<Fields> SR_CONNECTION::GetStruct(const std::string& table) {
  IniFieldsArgs a;
  a.reselect = true;
  a.table = table;
  return oSql->IniFields(a);
}

bool SR_CONNECTION::lostWhileIdle() {
  // Rows still on the wire would make the socket readable and the ping fail.
  dropRowsAhead();
  // Answers a pipeline waits for make the socket readable too.
  settlePipeline();
  const int fd = socketDescriptor();
  // Without a socket to look at, the driver has to be asked directly, which may cost a probe on
  // each call.
  if (fd < 0) return sessionLost();
  pollfd p{fd, POLLIN, 0};
  // The zero timeout makes poll return at once. Nothing to report, or a failed poll, counts as a
  // live session; a hang-up is reported even though only POLLIN is asked for.
  if (::poll(&p, 1, 0) <= 0) return false;
  return sessionLost();
}

// --- errors -----------------------------------------------------------------

void SR_CONNECTION::RuntimeErr(std::optional<std::string> operation, std::optional<std::string> description) {
  std::string op = operation.value_or(className());
  std::string text = tf::trim(description.value_or("RunTimeError")) + kCrLf + "Steatment handle  : " + kCrLf +
                     "Connection handle : " + kCrLf + "RetCode           : " + SR_VAL2CHAR(Value(nRetCode)) + kCrLf;
  // The text is built before this point because a driver's RollBack sets nRetCode, which would
  // replace the code of the failure being reported.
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
// Returns a reference to the one static flag, so that the setter can assign through it; the
// setting is shared by all connections.
bool& nwgSwitch() {
  static bool on = false;
  return on;
}
}  // namespace

bool nwgCompat() { return nwgSwitch(); }

Value SR_SETNWGCOMPAT(const Value& l) {
  // Copied before the change, so the caller can restore it. An argument that is not logical only
  // queries the switch.
  Value previous = nwgSwitch();
  if (l.isLogical()) nwgSwitch() = l.asLogical();
  return previous;
}

// Works on a copy and leaves the caller's rows as they were. The steps depend on their order,
// since the cap and the decimals rule both see the length already widened.
std::vector<StructRow> SR_ADJUSTNUM(const std::vector<StructRow>& structure) {
  std::vector<StructRow> out = structure;
  const bool nwg = nwgCompat();
  for (auto& row : out) {
    const FieldType type = fieldType(row.type);
    if (nwg && type == FieldType::Numeric) row.length += 1;
    // Lengths up to 18 stay and anything above becomes 19. With the switch on, 17 has become 18
    // and stays, while 25 has become 26 and is cut to 19.
    if (type == FieldType::Numeric && row.length > 18) row.length = 19;
    // Keeps decimals at least two below the length: length 5 with 5 decimals was widened to 6, and
    // 5 >= 5 brings the decimals down to 4.
    if (nwg && type == FieldType::Numeric && row.decimals >= row.length - 1) row.decimals = std::abs(row.length - 2);
    if (type == FieldType::Memo) row.length = fieldTypeRow(type).fixedWidth;
  }
  return out;
}

}  // namespace vorel::sql
