#pragma once
// Transactions sent one after another without waiting for each one's answer.
// A unit is one INSERT in a transaction of its own, which the server ends
// (commits it, or rolls it back when the INSERT or its commit fails); the
// outcomes come back in the order the units were sent. PostgreSQL carries
// them in the client library's pipeline, a sync point per unit; MySQL and
// MariaDB in multi-statement batches, where a failed statement ends its
// batch and the units after it are sent again.
//
// While answers are outstanding the session can take no ordinary statement:
// the connection reads every answer first (quiesce) whenever one is sent, so
// nothing is lost, only the overlap.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "source/sql/pipeline_driver.hpp"

namespace vorel::sql {

class SR_CONNECTION;

// The pipeline of one connection; the connection sends nothing else while
// answers are outstanding (it quiesces first). Made by
// SR_CONNECTION::openPipeline.
class TransactionPipeline {
 public:
  TransactionPipeline(SR_CONNECTION& c, std::unique_ptr<PipelineDriver> driver, PipelineWindow window);
  // Reads what is outstanding, so that the session is left usable.
  ~TransactionPipeline();
  TransactionPipeline(const TransactionPipeline&) = delete;
  TransactionPipeline& operator=(const TransactionPipeline&) = delete;

  // Whether the units' values go apart from their texts: their INSERTs
  // carry them (PipelinedInsert::bound).
  bool bindsValues() const { return driver_->bindsValues(); }
  // Sends `insert` as a unit.
  void send(PipelinedInsert insert);
  // Units sent whose outcome has not been taken.
  std::size_t pending() const { return units_.size(); }
  // The window is full: take an outcome before the next send.
  bool full() const { return units_.size() >= window_.units || bytes_ >= window_.bytes; }
  bool ready() { return !units_.empty() && driver_->ready(); }
  // The oldest unit's outcome and its INSERT.
  UnitOutcome take(std::string& insert);
  void quiesce() { driver_->quiesce(); }
  // After a stop: nothing more goes out (PipelineDriver::halt).
  void halt() { driver_->halt(); }
  bool busy() const { return driver_->busy(); }
  // How often a statement of the connection's own was sent while units were
  // pending: its owner checks that none came between its units.
  std::uint64_t interruptions() const { return interruptions_; }

 private:
  friend class SR_CONNECTION;
  SR_CONNECTION& c_;
  std::unique_ptr<PipelineDriver> driver_;
  PipelineWindow window_;
  std::deque<SharedInsert> units_;  // the units not taken, oldest first
  std::size_t bytes_ = 0;
  std::uint64_t interruptions_ = 0;
};

}  // namespace vorel::sql
