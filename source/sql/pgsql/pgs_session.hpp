#pragma once
// The thin layer over libpq: one session record per connection object and the
// PGS* functions over it. None of them raises.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/value/value.hpp"
#include "source/sql/column_description.hpp"
#include "source/sql/failure_kind.hpp"
#include "source/sql/pgsql/pg_handle.hpp"
#include "source/sql/row_converter.hpp"

namespace vorel::sql {

struct PgsStream;

struct PgsSession {
  PgConnection connection;
  int affectedRows = 0;
  std::string textScratch;  // a converted text, reused row after row
  // The streamed result whose rows are still coming, if any. Every PGS*
  // function that sends something reads its rows into it first (see
  // PGSFINISHSTREAM): libpq would otherwise throw them away unseen.
  PgsStream* streaming = nullptr;
  // The statements pipelines made for their INSERTs: how many so far (each
  // is named by its number), and those of pipelines that have ended, which
  // the next pipeline closes before its first unit.
  std::uint64_t insertStatementsMade = 0;
  std::vector<std::string> insertStatementsToClose;
  // Why the session went, as the client library said it when the loss was
  // first seen: what it says later (a statement refused on a closed
  // connection, in a mode the loss left) is no cause.
  std::string lostCause;
};

// Notes the session's loss, when it is lost, with the client library's
// words at this moment (kept from the first time); true when it is lost.
bool pgsNoteLoss(PgsSession& s);

// The rows of a streamed result (libpq's single-row mode) that its reader
// has not taken yet: on the wire while the server still sends them, or read
// into `kept` when the session was needed for something else. Freed with
// rows still on the wire, it reads them off and throws them away, so that
// the session can send again.
struct PgsStream {
  explicit PgsStream(PgsSession& s) : session(&s) { s.streaming = this; }
  PgsStream(const PgsStream&) = delete;
  PgsStream& operator=(const PgsStream&) = delete;
  ~PgsStream();

  PgsSession* session;
  bool onWire = true;
  std::deque<PgResult> kept;  // one row each, in order
  // How the rows ended, once they have: the zero-row PGRES_TUPLES_OK, or the
  // failure that broke them off (none: the session went without a word).
  PgResult end;
};

using PgsSessionPtr = std::unique_ptr<PgsSession>;

// The result of one statement, moved out of the session so that each
// statement owns its own: libpq results are independent of the connection,
// so several can be read side by side. Created by PGSEXEC.
struct PgsCursor {
  PgsCursor() = default;
  explicit PgsCursor(PgsSession& s) : session(&s) {}
  // True when libpq returned a result.
  explicit operator bool() const { return static_cast<bool>(result); }

  PgsSession* session = nullptr;  // its affected rows follow the fetches
  int columnCount = 0;
  int rowPosition = -2;  // -2 no result, -1 before the first row, else the row index
  PgResult result;
  // The result's texts are UTF-8 (the session's client encoding was UTF8
  // when it was sent): they are turned into the code page's bytes.
  bool utf8Rows = false;
  // The fields of the current row that PGSLINEPROCESSED read without an
  // empty text among them, or null. libpq gives a NULL as an empty text, so
  // such a row holds no NULL there and its marks need no call per column: a
  // scan reads the marks of every row, and nearly every row has none. A
  // fetch forgets it.
  const Fields* readWithoutEmptyText = nullptr;
  // A streamed result's rows still to come; none for a stored result, and
  // none once the last row has been taken (`result` then holds how the rows
  // ended). While it is there, `result` holds the current row alone.
  std::unique_ptr<PgsStream> stream;
};

// Connection keywords and values, kept apart: a blank, a quote or a
// "key=value" inside a value stays part of that value.
using PgsConnectParams = std::vector<std::pair<std::string, std::string>>;

// Connects and installs a notice processor that discards server notices.
// Always yields a record; its status tells whether the connection is up.
PgsSessionPtr PGSCONNECT(const PgsConnectParams& params);
// The same, with the handshake only started: PQconnectPoll finishes it.
PgsSessionPtr PGSCONNECTSTART(const PgsConnectParams& params);
int PGSSTATUS(const PgsSession* s);
// A parameter the server reported for the session (server_encoding,
// client_encoding...); empty when it reported none.
std::string PGSPARAMETER(const PgsSession& s, const char* name);
int PGSSTATUS2(const PgsSession* s);
void PGSFINISH(PgsSessionPtr& s);
// Sends a statement (several separated by ";" go as one text) and hands its
// result back. With streamed, the rows of a single SELECT are handed over as
// the server sends them (single-row mode): the call waits for the first row
// only, and each fetch takes the next one off the wire. A row that broke off
// (the session lost, the statement cancelled) makes its fetch answer -2,
// never 100.
PgsCursor PGSEXEC(PgsSession& s, std::string_view command, bool streamed = false);
// True while a streamed result's rows are still on the wire.
bool PGSSTREAMING(const PgsSession& s);
// Reads the rows of the streamed result still on the wire into that result,
// which its reader then takes as before, so that the session can send
// something else.
void PGSFINISHSTREAM(PgsSession& s);
int PGSRESULTSTATUS(const PgsCursor& r);
int PGSFETCH(PgsCursor& r);
// Whether column p (from 1) of the current row is NULL; false outside a row.
bool PGSISNULL(const PgsCursor& r, int p);
// The same for every column of fields at once (see ResultCursor::nullsInto).
void PGSNULLS(const PgsCursor& r, const Fields& fields, NullFlags& out);
void PGSLINEPROCESSED(PgsCursor& r, int bufferSize, const Fields& fields, bool queryOnly, int systemId, bool translate,
                      platform::ArrayData& line, const MemoDecoder* memo = nullptr);
int PGSCOLS(const PgsCursor& r);
Fields PGSQUERYATTR(const PgsCursor& r);
// Describes a table from the server's catalogue. With oldBehavior (the
// layer's PostgreSQL compatibility switch) no column is nullable.
Fields PGSTABLEATTR(PgsSession& s, std::string_view table, std::string_view schema, bool oldBehavior = false);
// Replaces the oid that a description of an unmapped column carries as its
// server type by the server's name of that type (format_type), so that the
// refusal to open it says "uuid" or "integer[]".
void PGSNAMETYPES(PgsSession& s, Fields& columns);
void PGSCLEAR(PgsCursor& r);
std::string PGSRESSTATUS(const PgsCursor& r);
std::string PGSERRMSG(const PgsSession& s);
// Whether the result failed with a serialization failure (40001) or a
// deadlock (40P01): the server aborts the whole transaction for either.
bool PGSCONFLICT(const PgsCursor& r);
// What the result's failure says of itself (pgsFailureKind of its SQLSTATE;
// Other without one).
FailureKind PGSFAILUREKIND(const PgsCursor& r);
int PGSCOMMIT(PgsSession& s);
int PGSROLLBACK(PgsSession& s);
// A transaction-control statement (savepoints) that makes no result of its
// own; 0 when the server took it.
int PGSCONTROL(PgsSession& s, const std::string& command);
// Whether the session stands inside a transaction block that a failed
// statement would abort.
bool PGSINTRANSACTION(const PgsSession& s);
// The session's socket (-1 without one).
int PGSSOCKET(const PgsSession& s);
int PGSAFFECTEDROWS(const PgsSession* s);
// The text of the first column of the result's first row, when it has one
// (a RETURNING clause's value).
std::optional<std::string> PGSFIRSTTEXT(const PgsCursor* r);

// The bytes a statement goes to the server as: UTF-8 when the session's
// client encoding is UTF8 (see PGSEXEC), else the text itself.
const std::string& PGSSENTTEXT(const PgsSession& s, std::string_view command, std::string& buffer);
// Whether a failed result was refused for a conflict (PGSCONFLICT), and what
// its failure says of itself (PGSFAILUREKIND), for a result read outside a
// cursor (a pipeline's).
bool pgsResultConflict(const PGresult* r);
FailureKind pgsResultKind(const PGresult* r);

// A column description from a type oid and its modifier (the rules shared
// by the result and the catalogue descriptions); fromCatalogue selects the
// catalogue's differences. Length of an "unknown" column comes from the
// caller; an oid without mapping is noted in "pgs.log".
ColumnDescription pgsColumnDescription(std::string name, unsigned oid, int modifier, bool fromCatalogue,
                                       int unknownLength = 0);

// The server's major and minor version from the text of "select version()".
struct PgServerVersion {
  int major = 0;
  int minor = 0;
  bool supported() const { return (major == 7 && minor >= 3) || major >= 8; }
  bool atLeast83() const { return (major == 8 && minor >= 3) || major >= 9; }
  bool exactly83() const { return major == 8 && minor == 3; }
};
PgServerVersion parsePgServerVersion(std::string_view versionText);

}  // namespace vorel::sql
