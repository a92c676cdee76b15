#include "source/sqlarea/driver/record_writer.hpp"

#include <cassert>

#include "platform/table/db_functions.hpp"
#include "source/sql/connection.hpp"
#include "source/sql/registry.hpp"
#include "source/sql/transaction_pipeline.hpp"
#include "source/sqlarea/core/sr_workarea.hpp"
#include "source/sqlarea/driver/app_face.hpp"
#include "source/sqlarea/driver/sqlarea_driver.hpp"

namespace vorel::sqlarea {

using platform::Value;

namespace {

// A failure the record is refused for, when it is the record's own: its
// values or the rules of its table. Any other stops the run: the same
// statement with other values would fail the same way (the session, the
// server, the disk, the rights), so every record after it would be lost.
std::optional<RecordOutcome::Refusal> ownRefusal(sql::FailureKind kind, const platform::Error& e) {
  switch (kind) {
    case sql::FailureKind::DuplicateKey:
      return RecordOutcome::Refusal::Duplicate;
    case sql::FailureKind::InvalidValue:
      return RecordOutcome::Refusal::InvalidValue;
    case sql::FailureKind::RuleBroken:
      return RecordOutcome::Refusal::RuleBroken;
    case sql::FailureKind::None:
      // Nothing reached the server: the layer's own check of a value
      // against its column (a number too wide for it).
      if (e.genCode == platform::gen::DataWidth || e.genCode == platform::gen::DataType)
        return RecordOutcome::Refusal::InvalidValue;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// The values of a record that was sent: its settling reads them again only
// where it has to write the record alone.
const std::vector<Value> kSentValues;

}  // namespace

RecordWriter::RecordWriter(int connection, platform::WorkArea& target, std::vector<std::size_t> targetField,
                           std::vector<std::string> names, std::string operation, Reread reread, Retrying retrying,
                           const sql::PipelineWindow& window)
    : connection_(connection),
      c_(sql::SR_GETCONNECTION(Value(connection))),
      target_(target),
      targetField_(std::move(targetField)),
      names_(std::move(names)),
      operation_(std::move(operation)),
      reread_(std::move(reread)),
      retrying_(std::move(retrying)) {
  auto* record = dynamic_cast<SqlWorkAreaRecord*>(&target);
  SR_WORKAREA* a = record ? record->object() : nullptr;
  // Where the area's writes need statements of their own (a change log, a
  // history) the records are written alone.
  if (!c_ || !a || a->oSql != c_ || !a->insertsHandedOver()) return;
  area_ = a;
  pipeline_ = c_->openPipeline(window);
  if (pipeline_) interruptionsSeen_ = pipeline_->interruptions();
}

RecordWriter::~RecordWriter() = default;

void RecordWriter::checkUninterrupted() const {
  assert((!pipeline_ || sent_.empty() || pipeline_->interruptions() == interruptionsSeen_) &&
         "no statement runs on the connection between units of a pipeline");
}

void RecordWriter::noteOwnStatements() {
  if (pipeline_) interruptionsSeen_ = pipeline_->interruptions();
}

void RecordWriter::fill(const std::vector<Value>& values) {
  platform::dbSelectArea(target_.areaNumber());
  target_.append(true);
  for (std::size_t i = 1; i < targetField_.size(); ++i) {
    if (targetField_[i] == 0)
      throw platform::Error(platform::gen::NoVar, 1003, "BASE", "Variable does not exist", names_[i]);
    target_.putValue(targetField_[i], values[i]);
  }
}

void RecordWriter::settleOldest(RecordTransaction& record, bool& committing, long long& inserted) {
  std::string insert;
  const sql::UnitOutcome outcome = pipeline_->take(insert);
  sent_.pop_front();
  inserted = outcome.number;
  committing = outcome.failed == sql::UnitOutcome::Failed::AtCommit;
  if (outcome.failed == sql::UnitOutcome::Failed::No) {
    area_->insertNumbered(outcome.number);
    // Nothing more is sent: the unit committed itself.
    record.commit(operation_);
    return;
  }
  // The rollback and the questions about the session need it to
  // themselves.
  pipeline_->quiesce();
  c_->notePipelinedFailure(outcome);
  c_->cLastComm = insert;
  if (committing) record.commitRefused(operation_, outcome.lastError);
  area_->insertRefused(insert, outcome.lastError);
}

void RecordWriter::conclude(long long recno, Way way, const platform::Error* early, const std::vector<Value>& values) {
  checkUninterrupted();
  RecordOutcome& out = outcomes_.emplace_back();
  out.record = recno;
  again_.clear();
  std::optional<platform::Error> failure;
  sql::FailureKind kind = sql::FailureKind::None;
  bool conflict = false;
  // Each record goes to the database in a transaction of its own: one held
  // back to the next one's would be blamed on it when refused. One the
  // server refused for a conflict with another transaction is written again
  // from its append (the server rolled all of it back).
  out.tries = RecordTransaction::run(connection_, [&](RecordTransaction& record, int attempt) {
    // The record's own transaction may have sent a statement to begin.
    noteOwnStatements();
    if (attempt > 1 && retrying_) retrying_(recno, attempt);
    bool committing = false;
    long long inserted = 0;  // the row's number in the table, once sent
    try {
      if (attempt == 1 && way == Way::Early) throw *early;
      if (attempt == 1 && way == Way::Pipelined) {
        settleOldest(record, committing, inserted);
      } else {
        if (way == Way::Pipelined && again_.empty()) {
          // The source stands on a later record by now.
          again_.resize(targetField_.size());
          reread_(recno, again_);
        }
        fill(again_.empty() ? values : again_);
        record.write(target_);
        inserted = static_cast<long long>(target_.recno());
        committing = true;
        record.commit(operation_);
      }
      failure.reset();
      return false;
    } catch (const platform::Error& e) {
      sql::SR_CONNECTION* c = record.connection();
      // Read before the rollback sends anything.
      kind = c ? c->lastFailure() : sql::FailureKind::Other;
      // A lost session answers every statement with an error: that is no
      // refusal, and nothing more is sent on it. After a COMMIT it never
      // answered the record may be in the table or not; the transaction
      // session, when it still answers, tells which.
      if (record.sessionLost()) {
        out.kind = RecordOutcome::Kind::Stopped;
        out.stop = RecordOutcome::Stop::SessionLost;
        out.error = e;
        out.atCommit = committing;
        if (committing && c && c->oSqlTransact) out.inTable = rowPresent(*c->oSqlTransact, target_, inserted);
        failure.reset();
        return false;
      }
      record.rollBack();
      failure = e;
      conflict = c && c->refusedForConflict();
      return conflict;
    }
  });
  noteOwnStatements();
  if (out.kind == RecordOutcome::Kind::Stopped || !failure) return;
  out.error = std::move(failure);
  const std::optional<RecordOutcome::Refusal> refusal =
      conflict ? RecordOutcome::Refusal::Conflict : ownRefusal(kind, *out.error);
  if (refusal) {
    out.kind = RecordOutcome::Kind::Refused;
    out.refusal = *refusal;
  } else {
    out.kind = RecordOutcome::Kind::Stopped;
    out.stop = kind == sql::FailureKind::None ? RecordOutcome::Stop::Local : RecordOutcome::Stop::Server;
  }
}

void RecordWriter::settleAll() {
  while (!sent_.empty() && !stopped()) conclude(sent_.front(), Way::Pipelined, nullptr, kSentValues);
}

const std::vector<RecordOutcome>& RecordWriter::write(long long recno, const std::vector<Value>& values) {
  outcomes_.clear();
  if (!pipeline_) {
    conclude(recno, Way::Alone, nullptr, values);
    return outcomes_;
  }
  std::optional<platform::Error> early;
  try {
    checkUninterrupted();
    fill(values);
    pipeline_->send(area_->handOverInsert());
    sent_.push_back(recno);
    noteOwnStatements();
  } catch (const platform::Error& e) {
    early = e;
  }
  if (early) {
    // Nothing of it went: the records before it are settled first, then its
    // failure meets it as a record written alone.
    settleAll();
    if (!stopped()) conclude(recno, Way::Early, &*early, values);
    return outcomes_;
  }
  while (!sent_.empty() && !stopped() && (pipeline_->full() || pipeline_->ready()))
    conclude(sent_.front(), Way::Pipelined, nullptr, kSentValues);
  return outcomes_;
}

const std::vector<RecordOutcome>& RecordWriter::finish() {
  outcomes_.clear();
  settleAll();
  return outcomes_;
}

}  // namespace vorel::sqlarea
