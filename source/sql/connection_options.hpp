#pragma once
// The switches that configure a connection: set by Connect, the registry and
// the SR_* settings, read by the statement run and the work areas. Nothing in
// here describes the last statement or the server: those stay on the
// connection itself.

namespace vorel::sql {

struct ConnectionOptions {
  bool lNative = true;          // not used by the two drivers
  bool lComments = true;        // append explanatory SQL comments to the layer's statements
  bool lQueryOnly = false;      // ConnectionType 101 and above: the drivers relax some checks
  bool lLowLevSqlDbg = false;   // low-level statement trace (QUERYDEBUG / QUERYDEBUGCOUNTER)
  bool lAutoCommit = false;     // handed to Connect by the registry
  bool lUseRepl = false;        // not used
  bool lCounter = false;        // a transaction connection; selects the trace's variable
  bool lLogDateTime = false;    // time stamp on the low-level trace lines
  bool lCluster = false;        // key CLUSTER
  bool lCompress = false;       // key COMPRESS: compressed protocol (MySQL)
  bool lTrace = false;          // handed to Connect; not used
  bool lAllInCache = false;     // new work areas read the whole table into their cache
  bool lUseSequences = true;    // the database numbers new records
  bool lHistEnable = true;      // not used by the connection
  bool lTraceToDBF = false;     // every statement into "sqllog.dbf"
  bool lTraceToScreen = false;  // every statement shown in the message box
  bool lShowTxtMemo = false;    // Exec's text mode shows memos 79 wide, on several lines
};

}  // namespace vorel::sql
