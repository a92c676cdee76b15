#include "source/sql/pgsql/pgs_pipeline.hpp"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <string>

#include "platform/compiler/false_positives.hpp"
#include "source/sql/latin1_text.hpp"
#include "source/sql/pgsql/pgs_insert_parameters.hpp"

namespace vorel::sql {

namespace {

const std::string kBegin = "BEGIN";
const std::string kCommit = "COMMIT";

// Each unit is its own transaction, "BEGIN", the INSERT and "COMMIT", and no
// sync point stands between units. A unit that fails makes the server skip
// everything sent after it up to the next sync point: the units behind it
// are not run, so none of them commits once a record failed. That is what a
// stop needs (no record after the one named stays in the table), and a
// refusal of the record's own costs only the units behind it being sent
// again, in their order, once the caller has taken the refused one. Should
// the caller stop there, they are never sent. A sync point after each unit
// would end its transaction by itself, but the units after a failure would
// then run and commit before the failure was read.
//
// After a failure the pipeline sends a sync point, and a ROLLBACK where the
// failure left the unit's block open (a refused INSERT; a refused COMMIT
// has ended it already), so that what is sent afterwards runs again.
//
// A unit's INSERT goes as the values of a statement made once for the
// table (pgs_insert_parameters.hpp), so that the server parses and plans
// it once, not once a record; the traces still show each INSERT's own text.
// The statement is made in the pipeline, just before the first unit that
// uses it: should the server refuse to make it, the units sent after it are
// skipped as after any failure and go again as their texts. The statements
// of a pipeline live as long as its session does, or until the next
// pipeline on the session closes them before its first unit.
//
// The connection is non-blocking while in pipeline mode: the units go out
// in the client library's buffers as they fill, and the server keeps its
// answers until its own buffer fills, so that both sides read and write
// many units to a system call, not one. Only when an outcome is waited for
// is the server asked to send what it holds, and libpq flushes what is
// queued; answers that came are read as they come, so neither side waits
// for the other to read.
class PgsPipeline final : public PipelineDriver {
 public:
  PgsPipeline(PgsSession& s, SentStatement sent, std::size_t units)
      : s_(s), sent_(std::move(sent)), most_(std::max<std::size_t>(1, units)), limit_(most_) {}
  ~PgsPipeline() override;

  void send(SharedInsert insert) override;
  bool ready() override;
  UnitOutcome take() override;
  void quiesce() override;
  bool busy() const override { return inPipeline_; }
  bool bindsValues() const override { return true; }
  void halt() override { halted_ = true; }

 private:
  // A statement made for the units' INSERTs: their head and tail with $1 ...
  // $n for the values, of parameters typed as `types` says.
  struct InsertStatement {
    enum class State { Unmade, Asked, Made, Refused };
    std::string name;
    std::string head;
    std::string tail;
    std::string types;
    State state = State::Unmade;
  };
  // A pipeline rarely needs more than one: a table's INSERTs differ only
  // where a value's kind does (NULL fits every statement).
  static constexpr std::size_t kMostStatements = 8;

  struct Segment {
    enum class Kind { Unit, Control, Sync };
    Kind kind = Kind::Unit;
    SharedInsert insert;    // a unit's INSERT, kept to be sent again
    int statement = -1;     // the statement a control makes
    int statements = 0;     // sent for it: 3 for a unit, 1 for a control, 0 for a sync point
    int at = 0;             // the statement whose answer comes next
    bool notSent = false;   // the client library refused to queue it: no answer will come
    bool done = false;      // every answer of it came (or never will)
    bool answered = false;  // a unit's INSERT answered
    bool skipped = false;   // the server skipped the unit after an earlier failure
    UnitOutcome outcome;
  };

  PGconn* conn() const { return s_.connection.get(); }
  bool lost() const { return PQstatus(conn()) != CONNECTION_OK; }
  // Why the session went, as first seen.
  std::string lossText() {
    pgsNoteLoss(s_);
    return s_.lostCause;
  }
  void enter();
  // Sends the units waiting to go, unless a failure holds them: the units
  // behind a failure not yet taken wait to know whether the run goes on, and
  // go in their order, those the server skipped first.
  void pump();
  // The statement the unit's INSERT goes through (its values' types into
  // params_), made here when it is new; -1: the INSERT goes as its text.
  int statementFor(const PipelinedInsert& insert);
  bool queueStatement(int index);
  void sendUnit(Segment& seg, int statement);
  bool sendStatement(const std::string& text);
  bool sendValues(const PipelinedInsert& insert, const InsertStatement& statement);
  void queueControl(const std::string& text);
  void queueSync();
  // Reads one answer (wait: waiting for it); false when none is to come.
  bool readOne(bool wait);
  // True when the result ends its statement: a failure has no end of its
  // own after it.
  bool handle(PGresult* r);
  // The current statement of the oldest segment not done has all its answers.
  void endStatement();
  void fail(Segment& seg, int code, const std::string& status, const std::string& message, FailureKind kind,
            bool conflict);
  // The session ended: no segment not done will be answered.
  void failRest(const std::string& why);
  void dropDoneControls();

  PgsSession& s_;
  SentStatement sent_;
  std::deque<Segment> segments_;  // sent and not taken, oldest first
  std::size_t done_ = 0;          // the leading segments that are done
  std::deque<Segment> waiting_;   // units to send, oldest first, after every segment sent
  std::size_t again_ = 0;         // the leading units of waiting_ that go again after a failure
  std::size_t failures_ = 0;      // failed units not taken
  // A failure was read and the sync point after it not yet: units still on
  // the wire behind it may yet come back skipped, to go again before any
  // other.
  bool skipping_ = false;
  // The units on the wire at most: the window, halved at each failure (the
  // units behind a failure go twice) and grown again by one for each unit
  // written, so that a file whose records are often refused does not send
  // most of them twice.
  std::size_t most_;
  std::size_t limit_;
  std::size_t onWire_ = 0;  // units sent and not taken, skipped ones apart
  bool inPipeline_ = false;
  bool halted_ = false;
  bool lastWasEnd_ = false;
  bool flushAsked_ = true;  // the server was asked to send its answers since the last statement queued
  std::string buffer_;      // the statement's bytes as sent
  std::vector<InsertStatement> statements_;
  std::vector<PgParameterType> params_;     // the types of the values of the unit being sent
  std::vector<std::string> paramBytes_;     // the same as sent
  std::vector<const char*> paramPointers_;  // into paramBytes_; null for NULL
};

PgsPipeline::~PgsPipeline() {
  quiesce();
  for (const InsertStatement& st : statements_)
    if (st.state == InsertStatement::State::Made) s_.insertStatementsToClose.push_back(st.name);
}

void PgsPipeline::enter() {
  if (inPipeline_) return;
  const PGTransactionStatusType state = PQtransactionStatus(conn());
  if (PQenterPipelineMode(conn()) != 1) return;
  PQsetnonblocking(conn(), 1);
  inPipeline_ = true;
  lastWasEnd_ = false;
  // The driver keeps its session inside an open block, empty here: the
  // units run outside it, each in a transaction of its own.
  if (state == PQTRANS_INTRANS) queueControl("COMMIT");
  if (state == PQTRANS_INERROR) queueControl("ROLLBACK");
  for (const std::string& name : s_.insertStatementsToClose) queueControl("DEALLOCATE " + name);
  s_.insertStatementsToClose.clear();
}

bool PgsPipeline::sendStatement(const std::string& text) {
  sent_(text);
  flushAsked_ = false;
  const std::string& bytes = PGSSENTTEXT(s_, text, buffer_);
  return inPipeline_ && PQsendQueryParams(conn(), bytes.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
}

void PgsPipeline::queueControl(const std::string& text) {
  Segment& seg = segments_.emplace_back();
  seg.kind = Segment::Kind::Control;
  if (sendStatement(text))
    seg.statements = 1;
  else
    seg.notSent = true;
}

void PgsPipeline::queueSync() {
  Segment& seg = segments_.emplace_back();
  seg.kind = Segment::Kind::Sync;
  if (!inPipeline_ || PQpipelineSync(conn()) != 1) seg.notSent = true;
}

int PgsPipeline::statementFor(const PipelinedInsert& insert) {
  params_.clear();
  if (insert.bound.size() != insert.values.size()) return -1;
  for (const StatementValue& value : insert.bound) {
    const std::optional<PgParameterType> type = pgsParameterType(value);
    if (!type) return -1;
    params_.push_back(*type);
  }
  for (std::size_t i = 0; i < statements_.size(); ++i) {
    InsertStatement& st = statements_[i];
    if (st.head != insert.head || st.tail != insert.tail || !pgsParametersFit(st.types, params_)) continue;
    if (st.state == InsertStatement::State::Refused) return -1;
    // Made again where its making was skipped after a failure.
    if (st.state == InsertStatement::State::Unmade && !queueStatement(static_cast<int>(i))) return -1;
    return static_cast<int>(i);
  }
  if (statements_.size() >= kMostStatements) return -1;
  InsertStatement& st = statements_.emplace_back();
  st.name = "vorel_insert_" + std::to_string(++s_.insertStatementsMade);
  st.head = insert.head;
  st.tail = insert.tail;
  st.types = pgsParameterTypes(params_);
  const int index = static_cast<int>(statements_.size() - 1);
  return queueStatement(index) ? index : -1;
}

bool PgsPipeline::queueStatement(int index) {
  InsertStatement& st = statements_[static_cast<std::size_t>(index)];
  const std::string text = pgsParameterisedInsert(st.head, st.types.size(), st.tail);
  sent_("PREPARE " + st.name + " AS " + text);
  flushAsked_ = false;
  const std::string& bytes = PGSSENTTEXT(s_, text, buffer_);
  const std::vector<Oid> types = pgsParameterOids(st.types);
  const bool queued = inPipeline_ && PQsendPrepare(conn(), st.name.c_str(), bytes.c_str(),
                                                   static_cast<int>(types.size()), types.data()) == 1;
  if (!queued) {
    st.state = InsertStatement::State::Refused;
    return false;
  }
  Segment& seg = segments_.emplace_back();
  seg.kind = Segment::Kind::Control;
  seg.statement = index;
  seg.statements = 1;
  st.state = InsertStatement::State::Asked;
  return true;
}

bool PgsPipeline::sendValues(const PipelinedInsert& insert, const InsertStatement& statement) {
  sent_(insert.text);
  flushAsked_ = false;
  paramBytes_.resize(params_.size());
  paramPointers_.resize(params_.size());
  for (std::size_t i = 0; i < params_.size(); ++i) {
    if (params_[i] == PgParameterType::Null) {
      paramPointers_[i] = nullptr;
      continue;
    }
    // A text's bytes go as its statement's would (UTF-8 on a UTF8 session).
    paramPointers_[i] = PGSSENTTEXT(s_, insert.bound[i].text, paramBytes_[i]).c_str();
  }
  return inPipeline_ && PQsendQueryPrepared(conn(), statement.name.c_str(), static_cast<int>(paramPointers_.size()),
                                            paramPointers_.data(), nullptr, nullptr, 0) == 1;
}

void PgsPipeline::sendUnit(Segment& seg, int statement) {
  for (int k = 0; k < 3; ++k) {
    const bool sent = k == 0           ? sendStatement(kBegin)
                      : k == 2         ? sendStatement(kCommit)
                      : statement >= 0 ? sendValues(*seg.insert, statements_[static_cast<std::size_t>(statement)])
                                       : sendStatement(seg.insert->text);
    if (!sent) break;
    ++seg.statements;
  }
  if (seg.statements < 3) {
    // What did go is answered as usual; the unit fails all the same.
    if (seg.statements == 0) seg.notSent = true;
    fail(seg, -1, PQresStatus(PGRES_FATAL_ERROR), latin1ShownText(PQerrorMessage(conn())), FailureKind::Other, false);
  }
}

void PgsPipeline::pump() {
  if (halted_ || failures_ > 0 || skipping_ || waiting_.empty()) return;
  enter();
  again_ = 0;
  while (!waiting_.empty() && onWire_ < limit_) {
    Segment seg = std::move(waiting_.front());
    waiting_.pop_front();
    // A statement made for it is answered before it.
    const int statement = statementFor(*seg.insert);
    segments_.push_back(std::move(seg));
    ++onWire_;
    sendUnit(segments_.back(), statement);
  }
}

void PgsPipeline::send(SharedInsert insert) {
  Segment seg;
  seg.insert = std::move(insert);
  waiting_.push_back(std::move(seg));
  pump();
}

void PgsPipeline::fail(Segment& seg, int code, const std::string& status, const std::string& message, FailureKind kind,
                       bool conflict) {
  if (seg.kind != Segment::Kind::Unit || seg.outcome.failed != UnitOutcome::Failed::No) return;
  seg.outcome.failed = seg.answered ? UnitOutcome::Failed::AtCommit : UnitOutcome::Failed::AtInsert;
  seg.outcome.resultCode = code;
  // As the driver's LastError words a failure.
  VOREL_GCC12_STRING_COPY_RESTRICT_OFF
  seg.outcome.lastError = "(" + std::to_string(code) + ") " + status + " - " + message;
  VOREL_GCC12_WARNING_ON
  seg.outcome.kind = kind;
  seg.outcome.conflict = conflict;
  ++failures_;
}

void PgsPipeline::failRest(const std::string& why) {
  for (std::size_t i = done_; i < segments_.size(); ++i) {
    fail(segments_[i], -1, PQresStatus(PGRES_FATAL_ERROR), why, FailureKind::Other, false);
    segments_[i].done = true;
  }
  done_ = segments_.size();
  skipping_ = false;
}

bool PgsPipeline::handle(PGresult* r) {
  Segment& seg = segments_[done_];
  const ExecStatusType status = PQresultStatus(r);
  if ((status == PGRES_PIPELINE_SYNC) != (seg.kind == Segment::Kind::Sync)) {
    failRest(lost() ? lossText() : "the answers of the pipeline came out of step");
    return false;
  }
  switch (status) {
    case PGRES_PIPELINE_SYNC:
      seg.done = true;
      ++done_;
      skipping_ = false;
      break;
    case PGRES_TUPLES_OK:
    case PGRES_COMMAND_OK:
      if (seg.statement >= 0) statements_[static_cast<std::size_t>(seg.statement)].state = InsertStatement::State::Made;
      if (seg.kind == Segment::Kind::Unit && seg.at == 1 && !seg.answered) {
        seg.answered = true;
        // The RETURNING clause's record number.
        if (PQntuples(r) > 0 && PQnfields(r) > 0 && !PQgetisnull(r, 0, 0))
          seg.outcome.number = std::strtoll(PQgetvalue(r, 0, 0), nullptr, 10);
      }
      break;
    case PGRES_PIPELINE_ABORTED:
      // Skipped after an earlier unit's failure (the rest of a failed unit
      // is skipped too, but it failed already).
      if (seg.kind == Segment::Kind::Unit && seg.at == 0) seg.skipped = true;
      // Never made: the next unit that needs it makes it.
      if (seg.statement >= 0)
        statements_[static_cast<std::size_t>(seg.statement)].state = InsertStatement::State::Unmade;
      break;
    case PGRES_NONFATAL_ERROR:
      break;
    default: {
      // The units sent through it are skipped and go again as their texts.
      if (seg.statement >= 0)
        statements_[static_cast<std::size_t>(seg.statement)].state = InsertStatement::State::Refused;
      fail(seg, -1, PQresStatus(status), latin1ShownText(PQresultErrorMessage(r)), pgsResultKind(r),
           pgsResultConflict(r));
      // Everything after it is skipped up to a sync point; a refused INSERT
      // leaves its block open, in error, which only a ROLLBACK ends.
      const bool blockOpen = seg.kind == Segment::Kind::Unit && seg.at == 1;
      if (seg.kind == Segment::Kind::Unit) limit_ = std::max<std::size_t>(1, limit_ / 2);
      skipping_ = true;
      queueSync();
      if (blockOpen) queueControl("ROLLBACK");
      PQflush(conn());
      return true;
    }
  }
  return false;
}

void PgsPipeline::endStatement() {
  Segment& seg = segments_[done_];
  if (++seg.at < seg.statements) return;
  seg.done = true;
  if (!seg.skipped || seg.outcome.failed != UnitOutcome::Failed::No) {
    ++done_;
    return;
  }
  // Never run: it goes again, before the units that waited behind it.
  Segment again;
  again.insert = std::move(seg.insert);
  waiting_.insert(waiting_.begin() + static_cast<std::ptrdiff_t>(again_++), std::move(again));
  segments_.erase(segments_.begin() + static_cast<std::ptrdiff_t>(done_));
  --onWire_;
}

bool PgsPipeline::readOne(bool wait) {
  if (done_ >= segments_.size()) return false;
  Segment& seg = segments_[done_];
  if (seg.notSent || (seg.kind != Segment::Kind::Sync && seg.statements == 0)) {
    seg.done = true;
    ++done_;
    if (seg.kind == Segment::Kind::Sync) skipping_ = false;
    return true;
  }
  if (!inPipeline_) {
    failRest("the pipeline was left with answers outstanding");
    return false;
  }
  // About to wait: the server sends what it holds for us (a sync point
  // would, but a statement queued after the last one, such as the ROLLBACK
  // after a failure read while the pipeline closes, has none behind it).
  if (wait && !flushAsked_) {
    PQsendFlushRequest(conn());
    flushAsked_ = true;
  }
  // Input is read only when what came is used up (a session found ended
  // here is met by the waiting read, in order).
  if (!wait && PQisBusy(conn()) && (PQconsumeInput(conn()) == 0 || PQisBusy(conn()))) return false;
  PgResult r(PQgetResult(conn()));
  if (r) {
    lastWasEnd_ = handle(r.get());
    if (lastWasEnd_) endStatement();
    return true;
  }
  // The end of one statement's results; twice in a row nothing more is
  // coming. A session found ended is no end yet: the client library may
  // still hold answers the server sent before it went, of units it did
  // commit, and gives them first, then the failure of the statement it
  // stood on.
  if (lastWasEnd_ || seg.kind == Segment::Kind::Sync) {
    failRest(lost() ? lossText() : "no answer came for a statement of the pipeline");
    return false;
  }
  lastWasEnd_ = true;
  endStatement();
  return true;
}

void PgsPipeline::dropDoneControls() {
  while (!segments_.empty() && segments_.front().kind != Segment::Kind::Unit && segments_.front().done) {
    segments_.pop_front();
    --done_;
  }
}

bool PgsPipeline::ready() {
  dropDoneControls();
  pump();
  while (!segments_.empty() && !segments_.front().done && readOne(false)) dropDoneControls();
  dropDoneControls();
  return !segments_.empty() && segments_.front().kind == Segment::Kind::Unit && segments_.front().done;
}

UnitOutcome PgsPipeline::take() {
  for (;;) {
    dropDoneControls();
    pump();
    if (segments_.empty() && halted_ && !waiting_.empty()) {
      // Held back, or skipped by the server after a failure: never run.
      waiting_.pop_front();
      if (again_ > 0) --again_;
      return neverSentOutcome();
    }
    if (segments_.empty()) return UnitOutcome{UnitOutcome::Failed::AtInsert, 0, -1, "no unit was sent"};
    if (segments_.front().done) break;
    if (!readOne(true) && !segments_.front().done) failRest("no answer came for a statement of the pipeline");
  }
  UnitOutcome outcome = std::move(segments_.front().outcome);
  segments_.pop_front();
  --done_;
  --onWire_;
  if (outcome.failed != UnitOutcome::Failed::No)
    --failures_;
  else if (limit_ < most_)
    ++limit_;
  return outcome;
}

void PgsPipeline::quiesce() {
  if (!inPipeline_) return;
  // A sync point closes what was sent, so that the pipeline can be left.
  queueSync();
  while (done_ < segments_.size() && readOne(true)) {
  }
  inPipeline_ = false;
  if (lost()) {
    // Nothing more will be answered; out of pipeline mode all the same, so
    // that what the session is asked next fails for its loss, not for the
    // mode.
    pgsNoteLoss(s_);
    for (int i = 0; i < 64 && PQexitPipelineMode(conn()) != 1; ++i)
      if (PGresult* r = PQgetResult(conn())) PQclear(r);
    return;
  }
  if (PQexitPipelineMode(conn()) != 1) {
    while (PGresult* r = PQgetResult(conn())) PQclear(r);
    PQexitPipelineMode(conn());
  }
  PQsetnonblocking(conn(), 0);
  // Back inside a block, as the driver keeps its session.
  sent_("BEGIN");
  PgResult begun(PQexec(conn(), "BEGIN"));
}

}  // namespace

std::unique_ptr<PipelineDriver> PGSPIPELINE(PgsSession& s, SentStatement sent, const PipelineWindow& window) {
  if (PGSSTATUS(&s) != 0) return nullptr;
  return std::make_unique<PgsPipeline>(s, std::move(sent), window.units);
}

}  // namespace vorel::sql
