#include "source/sql/pgsql/pgs_pipeline.hpp"

#include <cstdlib>
#include <deque>

#include "platform/compiler/false_positives.hpp"
#include "source/sql/latin1_text.hpp"

namespace vorel::sql {

namespace {

// Each unit is its INSERT and a Sync. The Sync ends the implicit transaction
// the INSERT runs in: committed when it went through, rolled back when the
// INSERT or the commit failed, so a refused unit takes only itself. A BEGIN
// and a COMMIT inside the segment would not do: a refusal between them
// leaves the session in an aborted block past the Sync, and every unit
// after it would be refused too.
//
// The connection is non-blocking while in pipeline mode: the units go out
// as they are queued and the answers are read as they come, so neither side
// waits for the other to read; libpq flushes and waits only when an outcome
// is asked for that has not come.
class PgsPipeline final : public PipelineDriver {
 public:
  PgsPipeline(PgsSession& s, SentStatement sent) : s_(s), sent_(std::move(sent)) {}
  ~PgsPipeline() override { quiesce(); }

  void send(SharedText insert) override;
  bool ready() override;
  UnitOutcome take() override;
  void quiesce() override;
  bool busy() const override { return inPipeline_; }

 private:
  struct Segment {
    bool unit = true;       // false: the pipeline's own COMMIT of the block it found
    bool notSent = false;   // the client library refused to queue it: no answer will come
    bool done = false;      // its sync point came (or never will)
    bool answered = false;  // its INSERT's result came
    UnitOutcome outcome;
  };

  PGconn* conn() const { return s_.connection.get(); }
  bool lost() const { return PQstatus(conn()) != CONNECTION_OK; }
  void enter();
  void queue(const std::string& text, bool unit);
  // Reads the results that have come (wait false), or until every segment
  // up to `upTo` (a count) is done.
  void read(bool wait, std::size_t upTo);
  void handle(PGresult* r);
  void fail(Segment& seg, int code, const std::string& status, const std::string& message, FailureKind kind,
            bool conflict);
  // The session ended: no segment not done will be answered.
  void failRest(const std::string& why);
  void dropDoneControls();

  PgsSession& s_;
  SentStatement sent_;
  std::deque<Segment> segments_;  // sent and not taken, oldest first
  std::size_t done_ = 0;          // the leading segments that are done
  bool inPipeline_ = false;
  std::string buffer_;  // the statement's bytes as sent
};

void PgsPipeline::enter() {
  if (inPipeline_) return;
  const PGTransactionStatusType state = PQtransactionStatus(conn());
  if (PQenterPipelineMode(conn()) != 1) return;
  PQsetnonblocking(conn(), 1);
  inPipeline_ = true;
  // The driver keeps its session inside an open block, empty here: the
  // units run outside it, each in a transaction of its own.
  if (state == PQTRANS_INTRANS) queue("COMMIT", false);
  if (state == PQTRANS_INERROR) queue("ROLLBACK", false);
}

void PgsPipeline::queue(const std::string& text, bool unit) {
  Segment& seg = segments_.emplace_back();
  seg.unit = unit;
  sent_(text);
  const std::string& bytes = PGSSENTTEXT(s_, text, buffer_);
  if (!inPipeline_ || PQsendQueryParams(conn(), bytes.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) != 1 ||
      PQpipelineSync(conn()) != 1) {
    seg.notSent = true;
    fail(seg, -1, PQresStatus(PGRES_FATAL_ERROR), latin1ShownText(PQerrorMessage(conn())), FailureKind::Other, false);
    return;
  }
  // Whatever the socket takes now; the rest goes with the next call.
  PQflush(conn());
}

void PgsPipeline::send(SharedText insert) {
  enter();
  queue(*insert, true);
}

void PgsPipeline::fail(Segment& seg, int code, const std::string& status, const std::string& message, FailureKind kind,
                       bool conflict) {
  if (seg.outcome.failed != UnitOutcome::Failed::No) return;
  seg.outcome.failed = seg.answered ? UnitOutcome::Failed::AtCommit : UnitOutcome::Failed::AtInsert;
  seg.outcome.resultCode = code;
  // As the driver's LastError words a failure.
  VOREL_GCC12_STRING_COPY_RESTRICT_OFF
  seg.outcome.lastError = "(" + std::to_string(code) + ") " + status + " - " + message;
  VOREL_GCC12_WARNING_ON
  seg.outcome.kind = kind;
  seg.outcome.conflict = conflict;
}

void PgsPipeline::failRest(const std::string& why) {
  for (std::size_t i = done_; i < segments_.size(); ++i) {
    fail(segments_[i], -1, PQresStatus(PGRES_FATAL_ERROR), why, FailureKind::Other, false);
    segments_[i].done = true;
  }
  done_ = segments_.size();
}

void PgsPipeline::handle(PGresult* r) {
  Segment& seg = segments_[done_];
  const ExecStatusType status = PQresultStatus(r);
  switch (status) {
    case PGRES_PIPELINE_SYNC:
      seg.done = true;
      ++done_;
      break;
    case PGRES_TUPLES_OK:
    case PGRES_COMMAND_OK:
      if (!seg.answered) {
        seg.answered = true;
        // The RETURNING clause's record number.
        if (PQntuples(r) > 0 && PQnfields(r) > 0 && !PQgetisnull(r, 0, 0))
          seg.outcome.number = std::strtoll(PQgetvalue(r, 0, 0), nullptr, 10);
      }
      break;
    case PGRES_PIPELINE_ABORTED:  // the rest of a failed segment
    case PGRES_NONFATAL_ERROR:
      break;
    default:
      fail(seg, -1, PQresStatus(status), latin1ShownText(PQresultErrorMessage(r)), pgsResultKind(r),
           pgsResultConflict(r));
      break;
  }
}

void PgsPipeline::read(bool wait, std::size_t upTo) {
  if (upTo > segments_.size()) upTo = segments_.size();
  bool lastWasEnd = false;
  while (done_ < upTo) {
    if (segments_[done_].notSent) {
      segments_[done_].done = true;
      ++done_;
      continue;
    }
    if (!inPipeline_) return failRest("the pipeline was left with answers outstanding");
    if (!wait) {
      if (PQconsumeInput(conn()) == 0 || PQisBusy(conn())) break;
    }
    PgResult r(PQgetResult(conn()));
    if (r) {
      lastWasEnd = false;
      handle(r.get());
      continue;
    }
    // The end of one query's results; twice in a row, or on a broken
    // session, nothing more is coming.
    if (lost()) return failRest(latin1ShownText(PQerrorMessage(conn())));
    if (lastWasEnd) return failRest("no answer came for a statement of the pipeline");
    lastWasEnd = true;
  }
}

void PgsPipeline::dropDoneControls() {
  while (!segments_.empty() && !segments_.front().unit && segments_.front().done) {
    segments_.pop_front();
    --done_;
  }
}

bool PgsPipeline::ready() {
  dropDoneControls();
  if (!segments_.empty() && !segments_.front().done && inPipeline_) {
    PQflush(conn());
    read(false, segments_.size());
    dropDoneControls();
  }
  return !segments_.empty() && segments_.front().done;
}

UnitOutcome PgsPipeline::take() {
  for (dropDoneControls(); !segments_.empty() && !segments_.front().done; dropDoneControls()) read(true, 1);
  if (segments_.empty()) return UnitOutcome{UnitOutcome::Failed::AtInsert, 0, -1, "no unit was sent"};
  UnitOutcome outcome = std::move(segments_.front().outcome);
  segments_.pop_front();
  --done_;
  return outcome;
}

void PgsPipeline::quiesce() {
  if (!inPipeline_) return;
  read(true, segments_.size());
  inPipeline_ = false;
  if (lost()) return;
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

std::unique_ptr<PipelineDriver> PGSPIPELINE(PgsSession& s, SentStatement sent) {
  if (PGSSTATUS(&s) != 0) return nullptr;
  return std::make_unique<PgsPipeline>(s, std::move(sent));
}

}  // namespace vorel::sql
