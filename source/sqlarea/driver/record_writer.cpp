#include "source/sqlarea/driver/record_writer.hpp"

#include <algorithm>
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
  lastNumber_ = static_cast<long long>(a->aInfo.INFO_LAST_RECNO);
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
    lastNumber_ = std::max(lastNumber_, outcome.number);
    // The unit committed itself: whatever the connection's own commit meets
    // now is no failure of the record's, which is in the table.
    try {
      record.commit(operation_);
    } catch (const platform::Error& e) {
      halt(e);
    }
    return;
  }
  // The rollback and the questions about the session need it to
  // themselves.
  pipeline_->quiesce();
  c_->notePipelinedFailure(outcome);
  c_->cLastComm = insert;
  unanswered_ = outcome;
  if (committing) record.commitRefused(operation_, outcome.lastError);
  area_->insertRefused(insert, outcome.lastError);
}

bool RecordWriter::foreign(const platform::Error& e) const {
  // 99: a statement the layer sent failed.
  return e.genCode == 99 || sessionsLost(c_);
}

sql::SR_CONNECTION* RecordWriter::probe() const {
  if (!c_ || !c_->oSqlTransact || c_->oSqlTransact->sessionLost()) return nullptr;
  return c_->oSqlTransact.get();
}

// Whether the record written as row `inserted` (0: its number never came
// back) is in the table, as the transaction session sees it; empty when no
// session can tell. A record whose number never came back is the first the
// server numbered after the last one known written, when it wrote it.
std::optional<bool> RecordWriter::present(long long inserted) {
  sql::SR_CONNECTION* p = probe();
  if (!p) return std::nullopt;
  if (inserted > 0) return rowPresent(*p, target_, inserted);
  const std::optional<long long> after = rowsAfter(*p, target_, lastNumber_);
  if (!after) return std::nullopt;
  return *after > 0;
}

void RecordWriter::halt(const platform::Error& e) {
  if (halt_) return;
  halt_ = e;
  haltStop_ = sessionsLost(c_) ? RecordOutcome::Stop::SessionLost : RecordOutcome::Stop::Server;
  if (haltStop_ == RecordOutcome::Stop::SessionLost && e.genCode == 99) {
    // The statement that met the loss says only that it failed: the stop
    // line says which session went.
    const bool main = c_ && c_->sessionLost();
    halt_->description = main ? "a sessao principal" : "a sessao de transacoes";
  }
}

void RecordWriter::stopAtHalt(RecordOutcome& out, bool inTableKnown) {
  assert(halt_ && "a record stops at a halt only once the writer is halted");
  out.kind = RecordOutcome::Kind::Stopped;
  out.error = halt_ ? *halt_ : platform::Error(99, 0, "EXPORTAR", "the run stopped before this record", "EXPORTAR");
  out.stop = haltStop_;
  if (inTableKnown) out.inTable = false;
}

void RecordWriter::addStopAtHalt(long long record) {
  RecordOutcome& out = outcomes_.emplace_back();
  out.record = record;
  stopAtHalt(out, true);
}

void RecordWriter::settleHalted(std::optional<Taken> first) {
  if (pipeline_) pipeline_->halt();
  // Asked once, at the first record whose fate the session took with it:
  // how many of the records from there on the server wrote. They are the
  // first ones: it runs the records in the order they went and none after
  // one that failed.
  std::optional<long long> wrote;
  bool asked = false;
  // Asked once too: on a PostgreSQL session that still stands, the
  // question is a statement of its own.
  std::optional<bool> gone;
  Taken t;
  const auto next = [&] {
    if (first) {
      t = std::move(*first);
      first.reset();
      return true;
    }
    if (!pipeline_ || sent_.empty()) return false;
    t.unit = pipeline_->take(t.insert);
    outcomes_.emplace_back().record = sent_.front();
    sent_.pop_front();
    t.index = outcomes_.size() - 1;
    return true;
  };
  while (next()) {
    RecordOutcome& out = outcomes_[t.index];
    const sql::UnitOutcome& unit = t.unit;
    if (unit.failed == sql::UnitOutcome::Failed::No) {
      out.kind = RecordOutcome::Kind::Written;
      lastNumber_ = std::max(lastNumber_, unit.number);
      continue;
    }
    if (unit.neverSent) {
      stopAtHalt(out, true);
      break;
    }
    platform::Error error;
    try {
      area_->insertRefused(t.insert, unit.lastError);
    } catch (const platform::Error& e) {
      error = e;
    }
    const std::optional<RecordOutcome::Refusal> refusal = unit.conflict ? std::nullopt : ownRefusal(unit.kind, error);
    if (refusal && unit.failed == sql::UnitOutcome::Failed::AtInsert) {
      // The server's own answer: refused, and rolled back with its statement.
      out.kind = RecordOutcome::Kind::Refused;
      out.refusal = *refusal;
      out.error = std::move(error);
      continue;
    }
    out.kind = RecordOutcome::Kind::Stopped;
    out.error = std::move(error);
    out.atCommit = unit.failed == sql::UnitOutcome::Failed::AtCommit;
    if (!gone) gone = sessionsLost(c_);
    if (!*gone) {
      // Answered: the server refused it for a reason that is not its own.
      out.stop = RecordOutcome::Stop::Server;
      out.inTable = false;
      break;
    }
    out.stop = RecordOutcome::Stop::SessionLost;
    if (!asked) {
      asked = true;
      if (sql::SR_CONNECTION* p = probe()) wrote = rowsAfter(*p, target_, lastNumber_);
    }
    if (wrote && *wrote > 0) {
      // Written, though its answer went with the session.
      --*wrote;
      const long long record = out.record;
      out = RecordOutcome{};
      out.record = record;
      continue;
    }
    if (wrote)
      out.inTable = false;
    else
      out.unanswered = true;
    break;
  }
}

void RecordWriter::conclude(long long recno, Way way, const platform::Error* early, const std::vector<Value>& values) {
  checkUninterrupted();
  const std::size_t index = outcomes_.size();
  outcomes_.emplace_back().record = recno;
  const auto out = [&]() -> RecordOutcome& { return outcomes_[index]; };
  again_.clear();
  unanswered_.reset();
  std::optional<platform::Error> failure;
  sql::FailureKind kind = sql::FailureKind::None;
  bool conflict = false;
  bool taken = way != Way::Pipelined;  // the pipeline's word on the record was taken
  bool handOver = false;               // the record's fate went with the session: settled with the window's
  try {
    // Each record goes to the database in a transaction of its own: one
    // held back to the next one's would be blamed on it when refused. One
    // the server refused for a conflict with another transaction is
    // written again from its append (the server rolled all of it back).
    out().tries = RecordTransaction::run(connection_, [&](RecordTransaction& record, int attempt) {
      // The record's own transaction may have sent a statement to begin.
      noteOwnStatements();
      if (attempt > 1 && retrying_) retrying_(recno, attempt);
      bool committing = false;
      long long inserted = 0;  // the row's number in the table, once sent
      try {
        if (attempt == 1 && way == Way::Early) throw *early;
        if (attempt == 1 && way == Way::Pipelined) {
          taken = true;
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
          lastNumber_ = std::max(lastNumber_, inserted);
        }
        failure.reset();
        return false;
      } catch (const platform::Error& e) {
        sql::SR_CONNECTION* c = record.connection();
        // Read before the rollback sends anything.
        kind = c ? c->lastFailure() : sql::FailureKind::Other;
        conflict = c && c->refusedForConflict();
        failure = e;
        // A lost session answers every statement with an error: nothing
        // more is sent on it. A record the server refused for its own values
        // before it went stays refused; the run stops at the next one.
        if (record.sessionLost()) {
          if (!conflict && !committing && ownRefusal(kind, e)) {
            halt(platform::Error(99, 0, "EXPORTAR", "", "EXPORTAR"));
            return false;  // refused: the failure stands
          }
          failure.reset();
          if (way == Way::Pipelined && attempt == 1 && unanswered_) {
            handOver = true;
            return false;
          }
          // After a COMMIT it never answered the record may be in the
          // table or not; the transaction session, when it still answers,
          // tells which.
          out().kind = RecordOutcome::Kind::Stopped;
          out().stop = RecordOutcome::Stop::SessionLost;
          out().error = e;
          out().atCommit = committing;
          if (committing) out().inTable = present(inserted);
          return false;
        }
        try {
          record.rollBack();
        } catch (const platform::Error& again) {
          // The re-read after the rollback: the record's failure stands,
          // the run stops after it.
          halt(again);
        }
        return conflict && !halt_;
      }
    });
  } catch (const platform::Error& e) {
    // The record transaction's own statements, before or between the
    // record's tries.
    halt(e);
    if (!taken) {
      outcomes_.pop_back();
      settleHalted();
      return;
    }
    if (out().kind != RecordOutcome::Kind::Stopped) {
      failure.reset();
      stopAtHalt(out(), false);
    }
  }
  noteOwnStatements();
  if (handOver) {
    halt(platform::Error(99, 0, "EXPORTAR", "", "EXPORTAR"));
    Taken t;
    t.index = index;
    t.insert = c_ ? c_->cLastComm : std::string();
    t.unit = *unanswered_;
    settleHalted(std::move(t));
    return;
  }
  if (out().kind != RecordOutcome::Kind::Stopped && failure) {
    out().error = std::move(failure);
    const std::optional<RecordOutcome::Refusal> refusal =
        conflict ? RecordOutcome::Refusal::Conflict : ownRefusal(kind, *out().error);
    if (refusal) {
      out().kind = RecordOutcome::Kind::Refused;
      out().refusal = *refusal;
    } else {
      out().kind = RecordOutcome::Kind::Stopped;
      out().stop = kind == sql::FailureKind::None ? RecordOutcome::Stop::Local : RecordOutcome::Stop::Server;
    }
  }
  if (halt_ && !stopped()) settleHalted();
}

void RecordWriter::settleAll() {
  while (!sent_.empty() && !stopped()) conclude(sent_.front(), Way::Pipelined, nullptr, kSentValues);
}

const std::vector<RecordOutcome>& RecordWriter::write(long long recno, const std::vector<Value>& values) {
  outcomes_.clear();
  if (halt_) {
    // Met after the last record sent was settled: the stop is this one's.
    addStopAtHalt(recno);
    return outcomes_;
  }
  if (!pipeline_) {
    conclude(recno, Way::Alone, nullptr, values);
    return outcomes_;
  }
  std::optional<platform::Error> early;
  try {
    checkUninterrupted();
    fill(values);
    pipeline_->send(area_->handOverInsert(pipeline_->bindsValues()));
    sent_.push_back(recno);
    noteOwnStatements();
  } catch (const platform::Error& e) {
    early = e;
  }
  if (early && !ownRefusal(sql::FailureKind::None, *early) && foreign(*early)) {
    // The append met a failure of the server or the session: nothing of
    // this record went, and those sent are settled as the server left them.
    halt(*early);
    settleHalted();
    if (!stopped()) {
      addStopAtHalt(recno);
    }
    return outcomes_;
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
  if (halt_ && !stopped()) {
    // Every record sent is settled; the failure met after the last one
    // stops the run where it stands (record 0).
    addStopAtHalt(0);
  }
  return outcomes_;
}

}  // namespace vorel::sqlarea
