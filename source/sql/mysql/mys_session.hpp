#pragma once
// The thin layer over the MySQL client library: one session record per
// connection object and the MYS* functions over it. None of them raises but
// the row read, on a value it would read changed; the connection class
// decides what a failure means.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.hpp"
#include "source/sql/column_description.hpp"
#include "source/sql/failure_kind.hpp"
#include "source/sql/mysql/mysql_handle.hpp"
#include "source/sql/row_converter.hpp"

namespace vorel::sql {

// Keeps the client library initialised while any session is open, and shuts
// it down when the last one closes.
class MysqlLibraryUse {
 public:
  MysqlLibraryUse();
  ~MysqlLibraryUse();
  MysqlLibraryUse(const MysqlLibraryUse&) = delete;
  MysqlLibraryUse& operator=(const MysqlLibraryUse&) = delete;
  static int openSessions();
};

struct MysCursor;

struct MysSession {
  unsigned lastErrorNumber = 0;
  MysqlLibraryUse libraryUse;
  MysqlHandle client;
  std::uint64_t affectedRows = 0;
  // The number the server gave the row the last statement inserted (0 when
  // it inserted none or the table numbers no rows itself).
  std::uint64_t insertId = 0;
  // The streamed result whose rows are still on the wire, if any: until it
  // is read to its end or freed, the session can send nothing else. A
  // commit, a rollback, a kill and the session's end end it first.
  MysCursor* streaming = nullptr;
  // The handshake was given up when its time-out passed: the server took
  // the connection and did not answer in time.
  bool unanswered = false;
};

using MysSessionPtr = std::unique_ptr<MysSession>;

// The result of one statement, moved out of the session so that each
// statement owns its own: several stored results can be read side by side
// on one session, and freeing one leaves the others alone. Created by
// MYSEXEC; freed by MYSCLEAR or its destructor. Must not outlive its session.
struct MysCursor {
  MysCursor() = default;
  explicit MysCursor(MysSession& s) : session(&s) {}
  MysCursor(MysCursor&& other) noexcept;
  MysCursor& operator=(MysCursor&& other) noexcept;
  MysCursor(const MysCursor&) = delete;
  MysCursor& operator=(const MysCursor&) = delete;
  ~MysCursor();
  // True when the statement produced a result set.
  explicit operator bool() const { return static_cast<bool>(result); }

  MysSession* session = nullptr;
  int columnCount = 0;
  int rowPosition = -2;  // -2 no result, -1 before the first row, else the row index
  // The client library's error number and ResultCode right after the
  // statement (a later statement of the session does not change them).
  unsigned errorNumber = 0;
  int status = 0;
  MysqlResult result;
  // The row index the result's own cursor delivers next. Moving that cursor
  // means walking the stored rows from the first one, so a row is sought
  // only when it is not the next one: reading in order stays linear.
  std::int64_t resultCursor = 0;
  std::uint64_t insertId = 0;  // the session's insertId after this statement
  // A streamed result hands over its rows one by one as the server sends
  // them, about three times faster than a stored one, but only forward, and
  // the session can send nothing else until the last row has come or the
  // result is freed (freeing reads the rest off the wire). The row it stands
  // on is kept here.
  bool streamed = false;
  bool rowsOnWire = false;  // the session's streaming result is this one
  MYSQL_ROW streamedRow = nullptr;
  const unsigned long* streamedLengths = nullptr;
  // A stored result's row last taken from the library and its index: the
  // conversion and the NULL test of one row take it once.
  MYSQL_ROW storedRow = nullptr;
  const unsigned long* storedLengths = nullptr;
  std::int64_t storedRowIndex = -1;
  // Per column: whether its text comes as UTF-8 and is turned back into the
  // tables' single-byte code page. Binary columns (BLOB, VARBINARY) and
  // numbers arrive as they are stored.
  std::vector<bool> utf8Columns;
  std::string latin1Scratch;  // the converted text of one column, reused
};

// Connects; port, time-out and compression are taken only when they are a
// number, a number and a logical. Every session talks latin1, the single-byte
// text of the tables; a session told to read its results as utf8mb4 has them
// turned back into latin1 by MYSLINEPROCESSED, which refuses a character the
// code page has no byte for (latin1_text.hpp). The time-out (3600 seconds
// when not a number) bounds the whole handshake, the server's first word and
// the login both: a server that takes the connection and never answers is
// given up then (`unanswered`). Yields no record only when the library
// cannot make a session handle at all; a refused connection yields a record
// whose status is -1.
MysSessionPtr MYSCONNECT(std::string_view host, std::string_view user, std::string_view password,
                         std::string_view database, const platform::Value& port, const platform::Value& unused,
                         const platform::Value& timeout, const platform::Value& compress);
int MYSSTATUS(const MysSession* s);
void MYSFINISH(MysSessionPtr& s);
unsigned long MYSGETCONNID(const MysSession& s);
int MYSKILLCONNID(MysSession& s, unsigned long threadId);
// Sends a statement and stores its whole result in the returned cursor
// (which tells whether the statement produced a result set); every further
// result of a multi-statement text is read and freed so that the session
// stays usable. With streamed, a single statement's rows are read as they
// arrive (see MysCursor::streamed): for a caller that reads them once, in
// order, and sends nothing else until it has read them all or freed them;
// a statement sent before fails with "commands out of sync".
MysCursor MYSEXEC(MysSession& s, std::string_view command, bool streamed = false);
// The ResultCode of the session's last statement.
int MYSRESULTSTATUS(const MysSession& s);
// True while a streamed result's rows are still on the wire.
bool MYSSTREAMING(const MysSession& s);
int MYSFETCH(MysCursor& r);
// Raises the layer's data type error for a text column whose UTF-8 text has
// no latin1 form, naming the column and the character.
int MYSLINEPROCESSED(MysCursor& r, int bufferSize, const Fields& fields, bool queryOnly, int systemId, bool translate,
                     platform::ArrayData& line, const MemoDecoder* memo = nullptr);
// Whether column p (from 1) of the current row is NULL; false outside a row.
bool MYSISNULL(MysCursor& r, int p);
// The same for every column of fields at once (see ResultCursor::nullsInto).
void MYSNULLS(MysCursor& r, const Fields& fields, NullFlags& out);
int MYSCOLS(const MysCursor& r);
Fields MYSQUERYATTR(const MysCursor& r);
void MYSCLEAR(MysCursor& r);
unsigned long MYSVERS(const MysSession& s);
// The error text in latin1, whichever character set the session reads in.
std::string MYSERRMSG(const MysSession& s);
// Whether the session's last statement or commit failed with 1213: an InnoDB
// deadlock, or a cluster node's certification failure. Either way the server
// has rolled the transaction back.
bool MYSCONFLICT(const MysSession& s);
// What the session's last failure says of itself (mysFailureKind of its
// error number).
FailureKind MYSFAILUREKIND(const MysSession& s);
std::string MYSRESSTATUS(const MysSession& s);
int MYSCOMMIT(MysSession& s);
// Ends a half-read streamed result (reads its rest; its cursor then answers
// -2); nothing else is sent.
void MYSENDSTREAM(MysSession& s);
int MYSROLLBACK(MysSession& s);
std::uint64_t MYSAFFECTEDROWS(const MysSession* s);
std::uint64_t MYSINSERTID(const MysSession* s);
// The session cannot be used again: the last call found the server gone
// (the session was killed, the server stopped or the network broke), or the
// server no longer answers a ping (a session killed while idle).
bool MYSSESSIONLOST(const MysSession* s);
// The last call's own error says the server is gone; nothing is sent to ask.
bool MYSLOSTBYERROR(const MysSession& s);
// The server went without answering the last statement, which may have run
// to its end; one it ended for a kill answered that it failed.
bool MYSUNANSWERED(const MysSession& s);
// The session's socket (-1 without one).
int MYSSOCKET(const MysSession& s);

// The description of one column from the client library's field data; used
// by MYSQUERYATTR and testable on its own.
ColumnDescription mysColumnDescription(const MYSQL_FIELD& field, bool logUnknown);

}  // namespace vorel::sql
