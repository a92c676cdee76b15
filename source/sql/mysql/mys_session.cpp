#include "source/sql/mysql/mys_session.hpp"

#include <errmsg.h>
#include <mysqld_error.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

#include "platform/compiler/false_positives.hpp"
#include "platform/value/text.hpp"
#include "source/sql/latin1_text.hpp"

namespace vorel::sql {

using platform::Value;

namespace {

// Sessions open in this process; the library is shut down when it drops to 0.
// Only MYSCONNECT and the session record touch it, on the program's one thread.
int gOpenSessions = 0;

constexpr unsigned long kClientMultiStatements = 65536;
constexpr unsigned long kClientMultiResults = 131072;
constexpr unsigned long kClientCompress = 32;

std::string zeroTerminated(std::string_view v) { return std::string(v); }

// Escaping of literals in this layer doubles quotes and escapes backslashes;
// a server whose sql_mode carries NO_BACKSLASH_ESCAPES would read those
// backslashes as data, so the session drops the mode.
void keepBackslashEscapes(MYSQL* h) {
  unsigned int status = 0;
  if (mariadb_get_infov(h, MARIADB_CONNECTION_SERVER_STATUS, &status) != 0) return;
  if (!(status & SERVER_STATUS_NO_BACKSLASH_ESCAPES)) return;
  static constexpr std::string_view fix =
      "SET SESSION sql_mode = REPLACE(@@SESSION.sql_mode, 'NO_BACKSLASH_ESCAPES', '')";
  mysql_real_query(h, fix.data(), fix.size());
}

// The server's name of a type code the column table does not map.
std::string mysTypeName(enum_field_types type) {
  switch (type) {
    case MYSQL_TYPE_NULL:
      return "NULL";
    case MYSQL_TYPE_YEAR:
      return "YEAR";
    case MYSQL_TYPE_NEWDATE:
      return "NEWDATE";
    case MYSQL_TYPE_VARCHAR:
      return "VARCHAR";
    case MYSQL_TYPE_BIT:
      return "BIT";
    case MYSQL_TYPE_ENUM:
      return "ENUM";
    case MYSQL_TYPE_SET:
      return "SET";
    case MYSQL_TYPE_GEOMETRY:
      return "GEOMETRY";
    default:
      return "type code " + std::to_string(static_cast<int>(type));
  }
}

// A FLOAT or DOUBLE declared without (M,D) reports 31 decimals, which no
// number field holds. Such a column gets the field PostgreSQL's float4 and
// float8 get, so one table reads alike from either server: width 18 holds
// every value the ERP keeps in them, with 2 decimals for FLOAT (about seven
// significant digits, so more would show only noise) and 6 for DOUBLE.
constexpr unsigned kNotFixedDecimals = 31;

constexpr unsigned kBinaryCharset = 63;

// How the text of a column arrives: raw bytes (binary columns and numbers,
// charset 63, or a session reading latin1), or UTF-8 in up to `maxBytes`
// bytes a character. A charset the client library does not know yet is a
// collation newer than it, of the utf8mb4 the session reads in.
struct ColumnCharset {
  bool utf8 = false;
  unsigned maxBytes = 1;
};

ColumnCharset columnCharset(unsigned number) {
  if (number == 0 || number == kBinaryCharset) return {};
  const MARIADB_CHARSET_INFO* cs = mariadb_get_charset_by_nr(number);
  if (!cs) return {true, 4};
  if (std::string_view(cs->csname ? cs->csname : "").substr(0, 4) != "utf8") return {false, cs->char_maxlen};
  return {true, cs->char_maxlen};
}

void noteColumnCharsets(MysCursor& r) {
  r.utf8Columns.assign(static_cast<std::size_t>(r.columnCount), false);
  for (int i = 0; i < r.columnCount; ++i)
    r.utf8Columns[static_cast<std::size_t>(i)] =
        columnCharset(mysql_fetch_field_direct(r.result.get(), static_cast<unsigned>(i))->charsetnr).utf8;
}

// The latin1 form of a UTF-8 column text, in the session's scratch text; a
// character the code page lacks is refused with the column's name.
std::string_view latin1Column(MysCursor& r, const ColumnDescription& col, std::string_view utf8) {
  Latin1Refusal why;
  if (latin1FromUtf8(utf8, r.latin1Scratch, why)) return r.latin1Scratch;
  if (why.notUtf8) refuseColumnValue(col, latin1ShownText(utf8), RowDialect::MySql, "which is not UTF-8 text");
  refuseColumnValue(col, codePointName(why.codePoint), RowDialect::MySql,
                    "a character the single-byte code page of the tables has no form for");
}

// Reads and frees every further result of a multi-statement text: left
// unread, they would make the next statement fail with "commands out of
// sync". An error in a later statement stays in the session's error number.
void skipFurtherResults(MYSQL* h) {
  while (mysql_more_results(h)) {
    if (mysql_next_result(h) != 0) break;
    MysqlResult extra(mysql_store_result(h));
    if (!extra && mysql_errno(h) != 0) break;
  }
}

// A streamed result whose rows are still on the wire hands the session back.
bool releaseStream(MysCursor& r) {
  if (!std::exchange(r.rowsOnWire, false)) return false;
  r.session->streaming = nullptr;
  return true;
}

// Frees a result; a streamed one whose rows are still coming first ends on
// the wire (freeing reads the rest), so that the session may send its next
// command.
void closeResult(MysCursor& r) {
  const bool onWire = releaseStream(r);
  r.streamed = false;
  r.streamedRow = nullptr;
  r.streamedLengths = nullptr;
  r.storedRow = nullptr;
  r.storedLengths = nullptr;
  r.storedRowIndex = -1;
  r.result.reset();
  if (onWire) skipFurtherResults(r.session->client.get());
}

// Before a command that is not a statement (commit, rollback, kill) and the
// session's end: a stored result stays readable across it, a streamed one
// whose rows are still coming cannot.
void endStreamedResult(MysSession& s) {
  if (!s.streaming) return;
  MysCursor& r = *s.streaming;
  closeResult(r);
  r.rowPosition = -2;
}

}  // namespace

namespace {

// Moves a result between cursors; a stream on the wire follows it.
void takeResult(MysCursor& to, MysCursor& from) {
  to.session = from.session;
  to.columnCount = from.columnCount;
  to.rowPosition = std::exchange(from.rowPosition, -2);
  to.errorNumber = from.errorNumber;
  to.status = from.status;
  to.result = std::move(from.result);
  to.resultCursor = from.resultCursor;
  to.insertId = from.insertId;
  to.streamed = std::exchange(from.streamed, false);
  to.rowsOnWire = std::exchange(from.rowsOnWire, false);
  to.streamedRow = std::exchange(from.streamedRow, nullptr);
  to.streamedLengths = std::exchange(from.streamedLengths, nullptr);
  to.storedRow = std::exchange(from.storedRow, nullptr);
  to.storedLengths = std::exchange(from.storedLengths, nullptr);
  to.storedRowIndex = std::exchange(from.storedRowIndex, -1);
  to.utf8Columns = std::move(from.utf8Columns);
  to.latin1Scratch = std::move(from.latin1Scratch);
  if (to.rowsOnWire) to.session->streaming = &to;
}

}  // namespace

MysCursor::MysCursor(MysCursor&& o) noexcept { takeResult(*this, o); }

MysCursor& MysCursor::operator=(MysCursor&& o) noexcept {
  if (this != &o) {
    closeResult(*this);
    takeResult(*this, o);
  }
  return *this;
}

MysCursor::~MysCursor() { closeResult(*this); }

MysqlLibraryUse::MysqlLibraryUse() { ++gOpenSessions; }

MysqlLibraryUse::~MysqlLibraryUse() {
  if (gOpenSessions > 0) --gOpenSessions;
  if (gOpenSessions == 0) mysql_server_end();
}

int MysqlLibraryUse::openSessions() { return gOpenSessions; }

namespace {

// The library's own connect time-out covers the server's first word only;
// its read and write time-outs, which would cover the login, stay with the
// session for every statement after it. The handshake is therefore driven
// here, without blocking, under one limit of its own; the session goes on
// blocking as usual once it is up. False when the limit passed first (the
// handshake is then abandoned, `connected` null).
template <class Start>
bool connectWithin(MYSQL* h, unsigned int seconds, Start start, MYSQL*& connected) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
  mysql_options(h, MYSQL_OPT_NONBLOCK, nullptr);
  int status = start(&connected);
  while (status != 0) {
    const long long left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      connected = nullptr;
      return false;
    }
    long long wait = left;
    bool libraryTimer = false;
    if (status & MYSQL_WAIT_TIMEOUT) {
      const long long own = mysql_get_timeout_value_ms(h);
      libraryTimer = own < left;
      wait = std::min(wait, own);
    }
    pollfd p{mysql_get_socket(h), 0, 0};
    if (status & MYSQL_WAIT_READ) p.events |= POLLIN;
    if (status & MYSQL_WAIT_WRITE) p.events |= POLLOUT;
    if (status & MYSQL_WAIT_EXCEPT) p.events |= POLLPRI;
    const int ready = ::poll(&p, p.fd >= 0 ? 1 : 0, static_cast<int>(std::min<long long>(wait, 1 << 30)));
    if (ready < 0 && errno == EINTR) continue;
    int events = 0;
    if (ready == 0) {
      // The library hears of its own timer only; the end of this limit is
      // found at the top of the loop.
      if (!libraryTimer) continue;
      events = MYSQL_WAIT_TIMEOUT;
    } else {
      // A failed wait lets the library find the failure on its socket.
      if (ready < 0 || (p.revents & (POLLIN | POLLERR | POLLHUP))) events |= MYSQL_WAIT_READ;
      if (p.revents & POLLOUT) events |= MYSQL_WAIT_WRITE;
      if (p.revents & POLLPRI) events |= MYSQL_WAIT_EXCEPT;
    }
    status = mysql_real_connect_cont(&connected, h, events);
  }
  return true;
}

}  // namespace

MysSessionPtr MYSCONNECT(std::string_view host, std::string_view user, std::string_view password,
                         std::string_view database, const Value& port, const Value& /*unused*/, const Value& timeout,
                         const Value& compress) {
  const unsigned int portNumber = port.isNumber() ? static_cast<unsigned int>(port.asInt()) : 3306;
  const unsigned int seconds = timeout.isNumber() ? static_cast<unsigned int>(timeout.asInt()) : 3600;
  const bool compressed = compress.isLogical() && compress.asLogical();

  mysql_server_init(0, nullptr, nullptr);
  MysqlHandle handle(mysql_init(nullptr));
  if (!handle) {
    if (gOpenSessions == 0) mysql_server_end();
    return nullptr;
  }
  auto s = std::make_unique<MysSession>();
  s->client = std::move(handle);
  MYSQL* h = s->client.get();
  // The library's own limit only stands behind connectWithin's, which ends
  // the handshake first and so can tell a server that never answered.
  const unsigned int backstop = seconds + 1;
  mysql_options(h, MYSQL_OPT_CONNECT_TIMEOUT, &backstop);
  mysql_options(h, MYSQL_SET_CHARSET_NAME, "latin1");
  unsigned long flags = kClientMultiStatements | kClientMultiResults;
  if (compressed) flags |= kClientCompress;
  const std::string hostZ = zeroTerminated(host), userZ = zeroTerminated(user), passZ = zeroTerminated(password),
                    dbZ = zeroTerminated(database);
  MYSQL* connected = nullptr;
  const auto start = [&](MYSQL** out) {
    return mysql_real_connect_start(out, h, hostZ.c_str(), userZ.c_str(), passZ.c_str(),
                                    dbZ.empty() ? nullptr : dbZ.c_str(), portNumber, nullptr, flags);
  };
  s->unanswered = !connectWithin(h, seconds, start, connected);
  if (connected) keepBackslashEscapes(h);
  s->lastErrorNumber = s->unanswered ? static_cast<unsigned>(CR_SERVER_LOST) : mysql_errno(h);
  return s;
}

int MYSSTATUS(const MysSession* s) { return s && !s->unanswered && mysql_errno(s->client.get()) == 0 ? 0 : -1; }

void MYSFINISH(MysSessionPtr& s) {
  if (s) endStreamedResult(*s);
  s.reset();
}

unsigned long MYSGETCONNID(const MysSession& s) { return mysql_thread_id(s.client.get()); }

int MYSKILLCONNID(MysSession& s, unsigned long threadId) {
  endStreamedResult(s);
  return mysql_kill(s.client.get(), threadId);
}

MysCursor MYSEXEC(MysSession& s, std::string_view command, bool streamed) {
  MYSQL* h = s.client.get();
  MysCursor r(s);
  s.affectedRows = 0;
  s.insertId = 0;
  r.rowPosition = -1;
  if (mysql_real_query(h, command.data(), command.size()) == 0) {
    if (streamed) {
      r.result = MysqlResult(mysql_use_result(h));
      r.streamed = r.rowsOnWire = static_cast<bool>(r.result);
      if (r.streamed) s.streaming = &r;  // the cursor's move takes it along
    } else {
      r.result = MysqlResult(mysql_store_result(h));
      if (mysql_errno(h) == 0) {
        s.affectedRows = mysql_affected_rows(h);
        s.insertId = mysql_insert_id(h);
      }
    }
    if (r.result) r.columnCount = static_cast<int>(mysql_num_fields(r.result.get()));
    noteColumnCharsets(r);
    // A streamed result's further results can be read only after its rows.
    if (!r.streamed) skipFurtherResults(h);
  }
  r.insertId = s.insertId;
  r.errorNumber = mysql_errno(h);
  r.status = MYSRESULTSTATUS(s);
  return r;
}

int MYSRESULTSTATUS(const MysSession& s) {
  const unsigned err = mysql_errno(s.client.get());
  switch (err) {
    case 0:
      return 0;
    case 1046:  // no database selected
    case 2000:  // unknown client error
    case 2006:  // server has gone away
    case 2013:  // lost connection during query
    case 2014:  // commands out of sync
      return -1;
    default:
      return static_cast<int>(err);
  }
}

bool MYSSTREAMING(const MysSession& s) { return s.streaming != nullptr; }

int MYSFETCH(MysCursor& r) {
  if (r.errorNumber != 0 || r.rowPosition < -1) return -2;
  ++r.rowPosition;
  if (r.streamed) {
    r.streamedRow = mysql_fetch_row(r.result.get());
    r.streamedLengths = r.streamedRow ? mysql_fetch_lengths(r.result.get()) : nullptr;
    if (r.streamedRow) return 0;
    // The last row has come, or the stream broke: either way the session is
    // free again. Past the end the library answers no row again, as a
    // stored result answers 100 again.
    if (releaseStream(r)) {
      r.session->lastErrorNumber = mysql_errno(r.session->client.get());
      r.errorNumber = r.session->lastErrorNumber;
    }
    return r.errorNumber != 0 ? -2 : 100;
  }
  const auto rows = r.result ? static_cast<std::int32_t>(mysql_num_rows(r.result.get())) : 0;
  return rows - 1 < r.rowPosition ? 100 : 0;
}

namespace {

// The row the cursor stands on and its lengths; none outside a row.
MYSQL_ROW currentRow(MysCursor& r, const unsigned long*& lengths) {
  lengths = nullptr;
  if (r.errorNumber != 0 || r.rowPosition < 0 || !r.result) return nullptr;
  if (r.streamed) {
    lengths = r.streamedLengths;
    return r.streamedRow;
  }
  if (r.storedRowIndex == r.rowPosition) {
    lengths = r.storedLengths;
    return r.storedRow;
  }
  MYSQL_RES* res = r.result.get();
  if (static_cast<std::uint64_t>(r.rowPosition) >= mysql_num_rows(res)) return nullptr;
  if (r.resultCursor != r.rowPosition) mysql_data_seek(res, static_cast<std::uint64_t>(r.rowPosition));
  r.storedRow = mysql_fetch_row(res);
  r.resultCursor = r.rowPosition + 1;
  r.storedLengths = mysql_fetch_lengths(res);
  r.storedRowIndex = r.rowPosition;
  lengths = r.storedLengths;
  return r.storedRow;
}

}  // namespace

bool MYSISNULL(MysCursor& r, int p) {
  const unsigned long* lengths = nullptr;
  MYSQL_ROW row = currentRow(r, lengths);
  return row && p > 0 && p <= r.columnCount && row[p - 1] == nullptr;
}

void MYSNULLS(MysCursor& r, const Fields& fields, NullFlags& out) {
  out.assign(fields.size(), 0);
  const unsigned long* lengths = nullptr;
  MYSQL_ROW row = currentRow(r, lengths);
  if (!row) return;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const int p = fields[i].position;
    if (fields[i].nullable && p > 0 && p <= r.columnCount && row[p - 1] == nullptr) out[i] = 1;
  }
}

int MYSLINEPROCESSED(MysCursor& r, int /*bufferSize*/, const Fields& fields, bool /*queryOnly*/, int /*systemId*/,
                     bool translate, platform::ArrayData& line, const MemoDecoder* memo) {
  const unsigned long* lengths = nullptr;
  MYSQL_ROW row = currentRow(r, lengths);
  if (!row || !lengths) return -2;
  if (line.size() < fields.size()) line.resize(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const int p = fields[i].position;
    if (p > 0 && p <= r.columnCount) {
      const char* text = row[p - 1];
      std::string_view t = text ? std::string_view(text, lengths[p - 1]) : std::string_view();
      if (r.utf8Columns[static_cast<std::size_t>(p - 1)] && hasNonAsciiByte(t)) t = latin1Column(r, fields[i], t);
      convertColumnTextInto(line[i], fields[i], t, translate, RowDialect::MySql, memo);
    } else {
      line[i] = Value();
    }
  }
  return 0;
}

int MYSCOLS(const MysCursor& r) { return r.columnCount; }

ColumnDescription mysColumnDescription(const MYSQL_FIELD& f, bool logUnknown) {
  ColumnDescription d;
  d.name = latin1ShownText(std::string_view(f.name ? f.name : "", f.name_length));
  // A name beyond ASCII keeps its bytes, as the column was made.
  d.name = platform::fieldNameCase(d.name);
  d.nullable = !(f.flags & NOT_NULL_FLAG);
  // The server gives a text column's length in bytes of the character set it
  // sends in; the field holds characters, one byte each in the tables.
  const unsigned long bytes = std::min<unsigned long>(f.length, 0x7fffffff);
  const int len = static_cast<int>(bytes / std::max(1u, columnCharset(f.charsetnr).maxBytes));
  auto set = [&d](const char* type, int length, int decimals, int code) {
    VOREL_GCC12_STRING_COPY_RESTRICT_OFF
    d.type = type;
    VOREL_GCC12_WARNING_ON
    d.length = length;
    d.decimals = decimals;
    d.sqlType = code;
  };
  const bool unsignedInt = (f.flags & UNSIGNED_FLAG) != 0;
  switch (f.type) {
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
      d.floating = true;
      if (f.decimals >= kNotFixedDecimals) {
        set("N", 18, f.type == MYSQL_TYPE_FLOAT ? 2 : 6, sqltype::Numeric);
        break;
      }
      // FLOAT(M,D), DOUBLE(M,D): M digits in all, D of them decimals; the
      // server clamps a larger number to the largest it holds.
      set("N", len, static_cast<int>(f.decimals), sqltype::Numeric);
      d.integerDigits = std::max(0, len - static_cast<int>(f.decimals));
      break;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
      set("N", len, static_cast<int>(f.decimals), sqltype::Numeric);
      // The length the server reports is the widest text of the column, its
      // sign's place and point counted: DECIMAL(17,6) is 19 wide and holds 11
      // digits before the point.
      d.integerDigits =
          std::max(0, len - (f.decimals > 0 ? 1 : 0) - (unsignedInt ? 0 : 1) - static_cast<int>(f.decimals));
      break;
    case MYSQL_TYPE_TINY:
      set("L", 1, 0, sqltype::Bit);
      break;
    // An integer's field is as wide as its type's range, sign included: the
    // length the server reports is the display width (INT(3)), which says
    // nothing of the values the column holds.
    case MYSQL_TYPE_SHORT:
      set("N", unsignedInt ? 5 : 6, 0, sqltype::Numeric);
      break;
    case MYSQL_TYPE_LONG:
      set("N", unsignedInt ? 10 : 11, 0, sqltype::Numeric);
      break;
    case MYSQL_TYPE_LONGLONG:
      set("N", 20, 0, sqltype::Numeric);
      break;
    case MYSQL_TYPE_INT24:
      set("N", 8, 0, sqltype::Numeric);
      break;
    case MYSQL_TYPE_DATE:
      set("D", 8, 0, sqltype::Date);
      break;
    case MYSQL_TYPE_TIME:
      set("T", 4, 0, sqltype::Time);
      break;
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_DATETIME:
      set("T", 8, 0, sqltype::Timestamp);
      break;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
      set("M", 10, 0, sqltype::Memo);
      break;
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_STRING:
      set("C", len, 0, sqltype::Char);
      break;
    default:
      d.serverType = mysTypeName(f.type);
      if (logUnknown)
        appendDriverLog(RowDialect::MySql, "Invalid data type in query : " + std::to_string(static_cast<int>(f.type)));
      break;
  }
  return d;
}

Fields MYSQUERYATTR(const MysCursor& r) {
  Fields rows;
  if (!r.result) return rows;
  const unsigned n = mysql_num_fields(r.result.get());
  rows.reserve(n);
  for (unsigned i = 0; i < n; ++i) {
    rows.push_back(mysColumnDescription(*mysql_fetch_field_direct(r.result.get(), i), true));
    rows.back().position = static_cast<int>(i) + 1;
  }
  return rows;
}

void MYSCLEAR(MysCursor& r) {
  if (r.result) {
    closeResult(r);
    r.rowPosition = -2;
  }
}

unsigned long MYSVERS(const MysSession& s) { return mysql_get_server_version(s.client.get()); }

bool MYSCONFLICT(const MysSession& s) { return mysql_errno(s.client.get()) == 1213; }

FailureKind mysFailureKind(unsigned error) {
  switch (error) {
    case 1022:  // ER_DUP_KEY
    case 1062:  // ER_DUP_ENTRY
    case 1169:  // ER_DUP_UNIQUE
    case 1586:  // ER_DUP_ENTRY_WITH_KEY_NAME
      return FailureKind::DuplicateKey;
    case 1264:  // ER_WARN_DATA_OUT_OF_RANGE
    case 1265:  // WARN_DATA_TRUNCATED
    case 1292:  // ER_TRUNCATED_WRONG_VALUE
    case 1300:  // ER_INVALID_CHARACTER_STRING
    case 1365:  // ER_DIVISION_BY_ZERO
    case 1366:  // ER_TRUNCATED_WRONG_VALUE_FOR_FIELD
    case 1367:  // ER_ILLEGAL_VALUE_FOR_TYPE
    case 1406:  // ER_DATA_TOO_LONG
    case 1411:  // ER_WRONG_VALUE_FOR_TYPE
    case 1690:  // ER_DATA_OUT_OF_RANGE
      return FailureKind::InvalidValue;
    case 1048:  // ER_BAD_NULL_ERROR
    case 1216:  // ER_NO_REFERENCED_ROW
    case 1217:  // ER_ROW_IS_REFERENCED
    case 1364:  // ER_NO_DEFAULT_FOR_FIELD
    case 1451:  // ER_ROW_IS_REFERENCED_2
    case 1452:  // ER_NO_REFERENCED_ROW_2
    case 3819:  // ER_CHECK_CONSTRAINT_VIOLATED (MySQL)
    case 4025:  // ER_CONSTRAINT_FAILED (MariaDB)
      return FailureKind::RuleBroken;
    case 1049:  // ER_BAD_DB_ERROR
    case 1146:  // ER_NO_SUCH_TABLE
      return FailureKind::MissingRelation;
    case 1205:  // ER_LOCK_WAIT_TIMEOUT
      return FailureKind::LockTimeout;
    default:
      return FailureKind::Other;
  }
}

FailureKind MYSFAILUREKIND(const MysSession& s) { return mysFailureKind(mysql_errno(s.client.get())); }

std::string MYSERRMSG(const MysSession& s) { return latin1ShownText(mysql_error(s.client.get())); }

std::string MYSRESSTATUS(const MysSession& s) { return MYSERRMSG(s); }

int MYSCOMMIT(MysSession& s) {
  endStreamedResult(s);
  return mysql_commit(s.client.get()) == 0 ? 0 : -1;
}

void MYSENDSTREAM(MysSession& s) { endStreamedResult(s); }

int MYSROLLBACK(MysSession& s) {
  endStreamedResult(s);
  return mysql_rollback(s.client.get()) == 0 ? 0 : -1;
}

std::uint64_t MYSAFFECTEDROWS(const MysSession* s) { return s ? s->affectedRows : 0; }

std::uint64_t MYSINSERTID(const MysSession* s) { return s ? s->insertId : 0; }

int MYSSOCKET(const MysSession& s) {
  if (!s.client) return -1;
  const my_socket fd = mysql_get_socket(s.client.get());
  return fd == MARIADB_INVALID_SOCKET ? -1 : static_cast<int>(fd);
}

bool MYSUNANSWERED(const MysSession& s) {
  if (!s.client) return true;
  const unsigned err = mysql_errno(s.client.get());
  return err == CR_SERVER_GONE_ERROR || err == CR_SERVER_LOST;
}

bool MYSLOSTBYERROR(const MysSession& s) {
  return MYSUNANSWERED(s) || mysql_errno(s.client.get()) == ER_CONNECTION_KILLED;
}

bool MYSSESSIONLOST(const MysSession* s) {
  if (!s || !s->client) return true;
  if (MYSLOSTBYERROR(*s)) return true;
  // A session killed between two statements is seen only when next used.
  return mysql_ping(s->client.get()) != 0;
}

}  // namespace vorel::sql
