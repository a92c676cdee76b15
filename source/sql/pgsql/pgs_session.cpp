#include "source/sql/pgsql/pgs_session.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/value/text.hpp"
#include "source/sql/latin1_text.hpp"

namespace vorel::sql {

using platform::Value;

namespace {

// Type oids of the server's catalogue.
enum Oid : unsigned {
  kBool = 16,
  kBytea = 17,
  kChar = 18,
  kName = 19,
  kInt8 = 20,
  kInt2 = 21,
  kInt4 = 23,
  kText = 25,
  kOid = 26,
  kXml = 142,
  kCidr = 650,
  kAbstime = 702,
  kReltime = 703,
  kTinterval = 704,
  kUnknown = 705,
  kFloat4 = 700,
  kFloat8 = 701,
  kMoney = 790,
  kMacaddr = 829,
  kInet = 869,
  kBpchar = 1042,
  kVarchar = 1043,
  kDate = 1082,
  kTime = 1083,
  kTimestamp = 1114,
  kTimestamptz = 1184,
  kTimetz = 1266,
  kNumeric = 1700,
};

void discardNotice(void*, const char*) {}

bool parameterIs(const PgsSession& s, const char* name, std::string_view value) {
  const char* v = s.connection ? PQparameterStatus(s.connection.get(), name) : nullptr;
  return v && value == v;
}

// What a session whose client encoding is UTF8 sends: the statement's bytes
// in UTF-8, each the code point of its number, as a session in LATIN1 sent
// them, so that what the tables hold keeps its order.
const std::string& sentText(std::string_view command, bool utf8, std::string& buffer) {
  if (utf8 && hasNonAsciiByte(command))
    utf8FromIsoLatin1(command, buffer);
  else
    buffer.assign(command.data(), command.size());
  return buffer;
}

// The server writes numbers, dates, times and logicals in ASCII: only the
// other columns need the look for bytes of UTF-8 on every row.
bool mayHoldNonAscii(const ColumnDescription& col) {
  switch (col.sqlType) {
    case sqltype::Numeric:
    case sqltype::Date:
    case sqltype::Time:
    case sqltype::Timestamp:
    case sqltype::Bit:
      return false;
    default:
      return true;
  }
}

// A column text of a UTF-8 result in the code page's bytes: the euro sign
// and the other characters cp1252 has above 0x7F as its bytes, and the C1
// code points as well (what this driver wrote of 0x80 to 0x9F); a character
// the code page lacks is refused with the column's name, as MariaDB's are.
std::string_view codePageText(PgsSession& s, const ColumnDescription& col, std::string_view utf8) {
  Latin1Refusal why;
  if (latin1FromUtf8(utf8, s.textScratch, why, true)) return s.textScratch;
  if (why.notUtf8) refuseColumnValue(col, latin1ShownText(utf8), RowDialect::PostgreSql, "which is not UTF-8 text");
  refuseColumnValue(col, codePointName(why.codePoint), RowDialect::PostgreSql,
                    "a character the single-byte code page of the tables has no form for");
}

// A column name as the tables' bytes. The export makes its columns from the
// DBF's field names, sent as the texts of the rows are: so they come back
// through the same mapping (on a UTF8 session each code point U+0080 to
// U+00FF is its byte again), never through the lossy form of messages, under
// which a name with 0x80 or a byte of another code page would come back as
// another name. A session in a single-byte encoding reads the bytes as they
// are. Only a name made outside the tool with a character the code page
// lacks has no byte form: it is shown with "?", as a message would show it.
std::string nameBytes(bool utf8, std::string_view raw) {
  if (!utf8 || !hasNonAsciiByte(raw)) return std::string(raw);
  std::string out;
  Latin1Refusal why;
  if (latin1FromUtf8(raw, out, why, true)) return out;
  return latin1ShownText(raw);
}

int leadingInt(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
  long v = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9' && v < 100000000; ++i) v = v * 10 + (t[i] - '0');
  return static_cast<int>(negative ? -v : v);
}

// The capture groups of the first match of a pattern, or nothing.
std::optional<std::vector<std::string>> firstMatch(const char* pattern, std::string_view subject) {
  int code = 0;
  PCRE2_SIZE offset = 0;
  std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> re(
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED, 0, &code, &offset, nullptr),
      &pcre2_code_free);
  if (!re) return std::nullopt;
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> md(
      pcre2_match_data_create_from_pattern(re.get(), nullptr), &pcre2_match_data_free);
  const int rc =
      pcre2_match(re.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, md.get(), nullptr);
  if (rc <= 0) return std::nullopt;
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.get());
  std::vector<std::string> groups;
  for (int i = 1; i < rc; ++i)
    groups.emplace_back(ov[2 * i] == PCRE2_UNSET ? std::string_view()
                                                 : subject.substr(ov[2 * i], ov[2 * i + 1] - ov[2 * i]));
  return groups;
}

std::vector<std::string> splitAtPoint(std::string_view t) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t dot; (dot = t.find('.', start)) != std::string_view::npos; start = dot + 1)
    parts.emplace_back(t.substr(start, dot - start));
  parts.emplace_back(t.substr(start));
  return parts;
}

}  // namespace

PgServerVersion parsePgServerVersion(std::string_view text) {
  // The server's own number comes right after its name; a generic three-part
  // number may belong to the compiler named later in the text.
  if (auto g = firstMatch("PostgreSQL (\\d+)(?:\\.(\\d+))?", text))
    return PgServerVersion{leadingInt((*g)[0]), g->size() > 1 ? leadingInt((*g)[1]) : 0};
  std::vector<std::string> parts;
  if (auto g = firstMatch("(\\d+\\.\\d+\\.\\d+)", text)) {
    parts = splitAtPoint((*g)[0]);
  } else {
    std::string upper(text);
    upperAscii(upper);
    for (std::size_t at; (at = upper.find("POSTGRESQL ")) != std::string::npos;) upper.erase(at, 11);
    parts = splitAtPoint(upper);
  }
  return PgServerVersion{leadingInt(parts[0]), parts.size() > 1 ? leadingInt(parts[1]) : 0};
}

namespace {

PgsSessionPtr connectWith(const PgsConnectParams& params, bool ahead) {
  std::vector<const char*> keys, values;
  for (const auto& [k, v] : params) {
    keys.push_back(k.c_str());
    values.push_back(v.c_str());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  auto s = std::make_unique<PgsSession>();
  // expand_dbname 0: a database name is only ever a name.
  s->connection = PgConnection(ahead ? PQconnectStartParams(keys.data(), values.data(), 0)
                                     : PQconnectdbParams(keys.data(), values.data(), 0));
  if (s->connection) PQsetNoticeProcessor(s->connection.get(), &discardNotice, nullptr);
  return s;
}

}  // namespace

PgsSessionPtr PGSCONNECT(const PgsConnectParams& params) { return connectWith(params, false); }

PgsSessionPtr PGSCONNECTSTART(const PgsConnectParams& params) { return connectWith(params, true); }

std::string PGSPARAMETER(const PgsSession& s, const char* name) {
  const char* v = s.connection ? PQparameterStatus(s.connection.get(), name) : nullptr;
  return v ? v : "";
}

int PGSSTATUS(const PgsSession* s) { return s && PQstatus(s->connection.get()) == CONNECTION_OK ? 0 : -1; }

int PGSSTATUS2(const PgsSession* s) { return s ? static_cast<int>(PQstatus(s->connection.get())) : CONNECTION_BAD; }

void PGSFINISH(PgsSessionPtr& s) {
  // A streamed result still open keeps the rows it has, not the session.
  if (s) PGSFINISHSTREAM(*s);
  s.reset();
}

const std::string& PGSSENTTEXT(const PgsSession& s, std::string_view command, std::string& buffer) {
  return sentText(command, parameterIs(s, "client_encoding", "UTF8"), buffer);
}

namespace {

// A streamed result's end and whatever comes after it on the wire (the
// results of further statements of the text): read to the session's idle
// state, a failure among them kept as the end.
PgResult readToIdle(PGconn* c, PgResult end) {
  while (PgResult more{PQgetResult(c)})
    if (end.status() == PGRES_TUPLES_OK && more.status() != PGRES_TUPLES_OK && more.status() != PGRES_COMMAND_OK)
      end = std::move(more);
  return end;
}

// The stream's next result off the wire: a row, or its end, after which the
// session is idle and no longer streaming.
PgResult nextOffWire(PgsStream& st) {
  PGconn* c = st.session->connection.get();
  PgResult next(PQgetResult(c));
  if (next.status() == PGRES_SINGLE_TUPLE) return next;
  // No result at all before the end means the session went away.
  st.end = next ? readToIdle(c, std::move(next)) : PgResult();
  st.onWire = false;
  st.session->streaming = nullptr;
  return PgResult();
}

// Before anything else is sent on the session.
void quiet(PgsSession& s) {
  if (s.streaming) PGSFINISHSTREAM(s);
}

}  // namespace

PgsStream::~PgsStream() {
  if (!onWire) return;
  PGconn* c = session->connection.get();
  while (PgResult rest{PQgetResult(c)}) {
  }
  session->streaming = nullptr;
}

void PGSFINISHSTREAM(PgsSession& s) {
  PgsStream* st = s.streaming;
  if (!st) return;
  while (st->onWire)
    if (PgResult row = nextOffWire(*st)) st->kept.push_back(std::move(row));
}

bool PGSSTREAMING(const PgsSession& s) { return s.streaming != nullptr; }

PgsCursor PGSEXEC(PgsSession& s, std::string_view command, bool streamed) {
  quiet(s);
  const bool utf8 = parameterIs(s, "client_encoding", "UTF8");
  std::string text;
  PgsCursor r(s);
  PGconn* c = s.connection.get();
  if (pgsNoteLoss(s)) {
    // Nothing is sent on a lost session: the statement fails for the loss.
  } else if (!streamed) {
    r.result = PgResult(PQexec(c, sentText(command, utf8, text).c_str()));
  } else if (PQsendQuery(c, sentText(command, utf8, text).c_str()) == 1) {
    PQsetSingleRowMode(c);
    PgResult first(PQgetResult(c));
    if (first.status() == PGRES_SINGLE_TUPLE) {
      r.result = std::move(first);
      r.stream = std::make_unique<PgsStream>(s);
    } else {
      // No row, a failure, or a statement whose rows came whole (single-row
      // mode was refused): read as a stored result.
      r.result = first ? readToIdle(c, std::move(first)) : PgResult();
    }
  }
  r.utf8Rows = utf8;
  r.rowPosition = -1;
  r.columnCount = r.result ? PQnfields(r.result.get()) : 0;
  s.affectedRows = r.result.status() == PGRES_COMMAND_OK ? std::atoi(PQcmdTuples(r.result.get())) : 0;
  return r;
}

int PGSRESULTSTATUS(const PgsCursor& r) {
  const ExecStatusType st = r.result.status();
  switch (st) {
    case PGRES_EMPTY_QUERY:
      return -1;
    case PGRES_COMMAND_OK:
    case PGRES_TUPLES_OK:
    case PGRES_SINGLE_TUPLE:
      return 0;
    case PGRES_BAD_RESPONSE:
      return -1;
    case PGRES_NONFATAL_ERROR:
      return 1;
    case PGRES_FATAL_ERROR:
      return -1;
    default:
      return static_cast<int>(st);  // copy states and later ones
  }
}

namespace {

// The next row of a streamed result: the first one came with the statement;
// the others are taken from those kept, or off the wire. At the end the
// result holds how the rows ended and reads on as a stored one without rows.
int fetchStreamed(PgsCursor& r) {
  r.readWithoutEmptyText = nullptr;
  if (r.rowPosition == -1) {
    r.rowPosition = 0;
    return 0;
  }
  ++r.rowPosition;
  PgsStream& st = *r.stream;
  PgResult next;
  if (!st.kept.empty()) {
    next = std::move(st.kept.front());
    st.kept.pop_front();
  } else if (st.onWire) {
    next = nextOffWire(st);
  }
  if (next) {
    r.result = std::move(next);
    return 0;
  }
  r.result = std::move(st.end);
  r.stream.reset();
  return r.result.status() == PGRES_TUPLES_OK ? 100 : -2;
}

// The index in r.result of the row the cursor stands on; -1 outside a row.
// A streamed result holds its current row alone.
int currentRow(const PgsCursor& r) {
  if (!r.result || r.rowPosition < 0) return -1;
  const int at = r.stream ? 0 : r.rowPosition;
  return at < PQntuples(r.result.get()) ? at : -1;
}

}  // namespace

int PGSFETCH(PgsCursor& r) {
  if (r.stream && r.rowPosition >= -1) {
    if (r.session) r.session->affectedRows = 0;
    return fetchStreamed(r);
  }
  int affected = 0;
  const int code = [&] {
    if (r.result.status() != PGRES_TUPLES_OK) return -2;
    if (r.rowPosition < -1) return -2;
    r.readWithoutEmptyText = nullptr;
    ++r.rowPosition;
    const int rows = PQntuples(r.result.get());
    if (rows - 1 < r.rowPosition) return 100;
    affected = rows - 1;
    return 0;
  }();
  if (r.session) r.session->affectedRows = affected;
  return code;
}

bool PGSISNULL(const PgsCursor& r, int p) {
  PGresult* res = r.result.get();
  const int row = currentRow(r);
  return row >= 0 && p > 0 && p <= PQnfields(res) && PQgetisnull(res, row, p - 1);
}

void PGSNULLS(const PgsCursor& r, const Fields& fields, NullFlags& out) {
  out.assign(fields.size(), 0);
  if (r.readWithoutEmptyText == &fields) return;
  PGresult* res = r.result.get();
  const int row = currentRow(r);
  if (row < 0) return;
  const int columns = PQnfields(res);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const int p = fields[i].position;
    if (fields[i].nullable && p > 0 && p <= columns && PQgetisnull(res, row, p - 1)) out[i] = 1;
  }
}

void PGSLINEPROCESSED(PgsCursor& r, int /*bufferSize*/, const Fields& fields, bool /*queryOnly*/, int /*systemId*/,
                      bool translate, platform::ArrayData& line, const MemoDecoder* memo) {
  if (line.size() < fields.size()) line.resize(fields.size());
  PGresult* res = r.result.get();
  const int row = currentRow(r);
  const bool onRow = row >= 0;
  const int columns = res ? PQnfields(res) : 0;
  bool emptyText = false;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const int p = fields[i].position;
    if (onRow && p > 0 && p <= columns) {
      std::string_view text(PQgetvalue(res, row, p - 1), static_cast<std::size_t>(PQgetlength(res, row, p - 1)));
      emptyText = emptyText || text.empty();
      if (r.utf8Rows && r.session && mayHoldNonAscii(fields[i]) && hasNonAsciiByte(text))
        text = codePageText(*r.session, fields[i], text);
      convertColumnTextInto(line[i], fields[i], text, translate, RowDialect::PostgreSql, memo);
    } else {
      line[i] = Value();
    }
  }
  r.readWithoutEmptyText = onRow && !emptyText ? &fields : nullptr;
}

int PGSCOLS(const PgsCursor& r) { return r.result ? PQnfields(r.result.get()) : 0; }

ColumnDescription pgsColumnDescription(std::string name, unsigned oid, int m, bool fromCatalogue, int unknownLength) {
  ColumnDescription d;
  d.name = std::move(name);
  // A name beyond ASCII keeps its bytes, as the column was made.
  d.name = platform::fieldNameCase(d.name);
  auto set = [&d](const char* type, int length, int decimals, int code) {
    d.type = type;
    d.length = length;
    d.decimals = decimals;
    d.sqlType = code;
  };
  switch (oid) {
    case kBool:
      set("L", 1, 0, sqltype::Bit);
      break;
    case kBytea:
    case kChar:
    case kName:
    case kCidr:
    case kAbstime:
    case kReltime:
    case kTinterval:
    case kMoney:
    case kMacaddr:
    case kInet:
    case kBpchar:
    case kVarchar:
    case kTimetz:
      // Types without a length of their own (varchar without a limit, bytea,
      // inet...) have no usable modifier: they are read whole, as long text.
      if (m - 4 > 0)
        set("C", m - 4, 0, sqltype::Char);
      else
        set("M", 10, 0, sqltype::Memo);
      break;
    case kUnknown:
      if (!fromCatalogue) set("C", unknownLength, 0, sqltype::Char);
      break;
    case kInt8:
    case kOid:
      set("N", 20, 0, sqltype::Numeric);
      break;
    case kInt2:
      set("N", 6, 0, sqltype::Numeric);
      break;
    case kInt4:
      set("N", 11, 0, sqltype::Numeric);
      break;
    case kFloat4:
      set("N", 18, 2, sqltype::Numeric);
      d.floating = true;
      break;
    case kFloat8:
      set("N", 18, 6, sqltype::Numeric);
      d.floating = true;
      break;
    case kNumeric:
      if (m <= 0) {
        set("N", 18, 6, sqltype::Numeric);
      } else {
        set("N", (m - 4) >> 16, (m - 4) & 65535, sqltype::Numeric);
        d.integerDigits = std::max(0, d.length - d.decimals);
      }
      break;
    case kText:
      set("M", 10, 0, sqltype::Memo);
      break;
    case kXml:
      // A memo field is 10 bytes wide (its block number); 4 is refused by
      // the DBF writer.
      set("M", 10, 0, sqltype::Xml);
      break;
    case kDate:
      set("D", 8, 0, sqltype::Date);
      break;
    case kTime:
      if (fromCatalogue) set("T", 4, 0, sqltype::Time);
      break;
    case kTimestamp:
    case kTimestamptz:
      set("T", 8, 0, sqltype::Timestamp);
      break;
    default:
      break;
  }
  if (!d.known()) d.serverType = std::to_string(oid);
  if (!d.known())
    appendDriverLog(RowDialect::PostgreSql,
                    (fromCatalogue ? "Strange data type returned: " : "Strange data type returned in query: ") +
                        std::to_string(oid));
  return d;
}

Fields PGSQUERYATTR(const PgsCursor& r) {
  Fields rows;
  PGresult* res = r.result.get();
  if (!res) return rows;
  const int n = PQnfields(res);
  rows.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    int m = PQfmod(res, i);
    if (m < 0) m = PQfsize(res, i);
    const int unknownLength = PQntuples(res) > 0 ? PQgetlength(res, 0, i) : 0;
    rows.push_back(
        pgsColumnDescription(nameBytes(r.utf8Rows, PQfname(res, i)), PQftype(res, i), m, false, unknownLength));
    rows.back().nullable = false;
    rows.back().position = i + 1;
  }
  return rows;
}

Fields PGSTABLEATTR(PgsSession& s, std::string_view table, std::string_view schema, bool oldBehavior) {
  // The names travel as bound parameters: no quoting, no length limit.
  static constexpr const char* sql =
      "select a.attname, a.atttypid, a.atttypmod, a.attnotnull from pg_attribute a left join pg_class b on "
      "a.attrelid = b.oid left join pg_namespace c on b.relnamespace = c.oid where a.attisdropped IS FALSE and "
      "a.attnum > 0 and b.relname = $1 and c.nspname = $2 order by attnum";
  const bool utf8 = parameterIs(s, "client_encoding", "UTF8");
  std::string t, sc;
  sentText(table, utf8, t);
  sentText(schema, utf8, sc);
  const char* params[] = {t.c_str(), sc.c_str()};
  quiet(s);
  PgResult res(PQexecParams(s.connection.get(), sql, 2, nullptr, params, nullptr, nullptr, 0));
  Fields rows;
  if (res.status() != PGRES_TUPLES_OK) {
    appendDriverLog(RowDialect::PostgreSql, "Query error : " + std::to_string(static_cast<int>(res.status())) + " - " +
                                                PQresStatus(res.status()));
    return rows;
  }
  const int n = PQntuples(res.get());
  rows.reserve(static_cast<std::size_t>(n));
  for (int r = 0; r < n; ++r) {
    const auto oid = static_cast<unsigned>(std::strtoul(PQgetvalue(res.get(), r, 1), nullptr, 10));
    const int m = std::atoi(PQgetvalue(res.get(), r, 2));
    rows.push_back(pgsColumnDescription(nameBytes(utf8, PQgetvalue(res.get(), r, 0)), oid, m, true));
    rows.back().nullable = PQgetvalue(res.get(), r, 3)[0] == 'f' && !oldBehavior;
    rows.back().position = r + 1;
  }
  return rows;
}

void PGSNAMETYPES(PgsSession& s, Fields& columns) {
  quiet(s);
  for (ColumnDescription& c : columns) {
    if (c.known() || c.serverType.empty()) continue;
    const char* params[] = {c.serverType.c_str()};
    PgResult res(
        PQexecParams(s.connection.get(), "select format_type($1::oid, NULL)", 1, nullptr, params, nullptr, nullptr, 0));
    if (res.status() == PGRES_TUPLES_OK && PQntuples(res.get()) == 1)
      c.serverType = PQgetvalue(res.get(), 0, 0);
    else
      c.serverType = "oid " + c.serverType;
  }
}

void PGSCLEAR(PgsCursor& r) {
  r.stream.reset();
  if (r.result) {
    r.result.reset();
    r.rowPosition = -2;
    r.readWithoutEmptyText = nullptr;
  }
}

std::string PGSRESSTATUS(const PgsCursor& r) { return PQresStatus(r.result.status()); }

bool pgsResultConflict(const PGresult* r) {
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  if (!state) return false;
  const std::string_view code(state);
  return code == "40001" || code == "40P01";
}

bool PGSCONFLICT(const PgsCursor& r) { return pgsResultConflict(r.result.get()); }

FailureKind pgsFailureKind(std::string_view state) {
  if (state.size() != 5) return FailureKind::Other;
  if (state == "23505") return FailureKind::DuplicateKey;
  if (state.substr(0, 2) == "23") return FailureKind::RuleBroken;
  if (state.substr(0, 2) == "22") return FailureKind::InvalidValue;
  if (state == "42P01" || state == "3F000") return FailureKind::MissingRelation;
  if (state == "55P03") return FailureKind::LockTimeout;
  return FailureKind::Other;
}

FailureKind pgsResultKind(const PGresult* r) {
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  // A failure without a state is the connection's own (the server went away).
  return state ? pgsFailureKind(state) : FailureKind::Other;
}

FailureKind PGSFAILUREKIND(const PgsCursor& r) { return pgsResultKind(r.result.get()); }

// The server writes its messages in the client encoding; a text that is not
// UTF-8 is taken as the code page's already.
bool pgsNoteLoss(PgsSession& s) {
  if (PQstatus(s.connection.get()) == CONNECTION_OK) return false;
  if (s.lostCause.empty()) {
    s.lostCause = latin1ShownText(PQerrorMessage(s.connection.get()));
    if (s.lostCause.empty()) s.lostCause = "no connection to the server";
  }
  return true;
}

std::string PGSERRMSG(const PgsSession& s) {
  const std::string now = latin1ShownText(PQerrorMessage(s.connection.get()));
  if (PQstatus(s.connection.get()) == CONNECTION_OK) return now;
  return "sessao perdida: " + (s.lostCause.empty() ? now : s.lostCause);
}

namespace {
int runCompletion(PgsSession& s, const char* command) {
  // A lost session is asked nothing: its failure is the loss.
  if (pgsNoteLoss(s)) return -1;
  quiet(s);
  PgResult r(PQexec(s.connection.get(), command));
  return r.status() == PGRES_COMMAND_OK ? 0 : -1;
}
}  // namespace

int PGSCOMMIT(PgsSession& s) { return runCompletion(s, "COMMIT"); }

int PGSROLLBACK(PgsSession& s) { return runCompletion(s, "ROLLBACK"); }

int PGSCONTROL(PgsSession& s, const std::string& command) { return runCompletion(s, command.c_str()); }

int PGSSOCKET(const PgsSession& s) { return PQsocket(s.connection.get()); }

bool PGSINTRANSACTION(const PgsSession& s) { return PQtransactionStatus(s.connection.get()) == PQTRANS_INTRANS; }

int PGSAFFECTEDROWS(const PgsSession* s) { return s ? s->affectedRows : 0; }

std::optional<std::string> PGSFIRSTTEXT(const PgsCursor* r) {
  if (!r || !r->result || PQntuples(r->result.get()) < 1 || PQnfields(r->result.get()) < 1 ||
      PQgetisnull(r->result.get(), 0, 0))
    return std::nullopt;
  return std::string(PQgetvalue(r->result.get(), 0, 0));
}

}  // namespace vorel::sql
