// The connection's pipeline of one-INSERT transactions: it reads the
// connection's state, so it is built on the connection's side of the header.
#include "source/sql/connection.hpp"
#include "source/sql/transaction_pipeline.hpp"

namespace vorel::sql {

TransactionPipeline::TransactionPipeline(SR_CONNECTION& c, std::unique_ptr<PipelineDriver> driver,
                                         PipelineWindow window)
    : c_(c), driver_(std::move(driver)), window_(window) {
  c_.pipeline_ = this;
}

TransactionPipeline::~TransactionPipeline() {
  driver_->quiesce();
  c_.pipeline_ = nullptr;
  // What the units left is theirs to end; whatever is open now (a unit's
  // failed INSERT on MySQL) is ended by the next commit, which must be sent.
  c_.workPending_ = true;
}

void TransactionPipeline::send(PipelinedInsert insert) {
  // The units end their own transactions: what the session did before the
  // first of them is committed first, as a record's transaction begins.
  if (!driver_->busy() && c_.workPending_) {
    c_.Commit();
    c_.forgetConflict();
    c_.forgetFailure();
  }
  auto unit = std::make_shared<const PipelinedInsert>(std::move(insert));
  bytes_ += unit->text.size();
  units_.push_back(unit);
  c_.cLastComm = unit->text;
  driver_->send(std::move(unit));
}

UnitOutcome TransactionPipeline::take(std::string& insert) {
  UnitOutcome outcome = driver_->take();
  bytes_ -= units_.front()->text.size();
  insert = units_.front()->text;
  units_.pop_front();
  return outcome;
}

std::unique_ptr<TransactionPipeline> SR_CONNECTION::openPipeline(const PipelineWindow& window) {
  dropRowsAhead();
  if (lFreezed || nLogMode != 0 || nTransacCount != 0 || pipeline_ || rowsStreaming()) return nullptr;
  std::unique_ptr<PipelineDriver> driver = makePipeline(window, [this](const std::string& text) {
    trace(text);
    ++statementSerial_;
  });
  if (!driver) return nullptr;
  return std::make_unique<TransactionPipeline>(*this, std::move(driver), window);
}

void SR_CONNECTION::settlePipeline() {
  if (!pipeline_) return;
  if (pipeline_->pending() > 0) ++pipeline_->interruptions_;
  if (pipeline_->busy()) pipeline_->quiesce();
}

void SR_CONNECTION::notePipelinedFailure(const UnitOutcome& o) {
  refusedForConflict_ = o.conflict;
  lastFailure_ = o.kind;
  nRetCode = o.resultCode;
}

}  // namespace vorel::sql
