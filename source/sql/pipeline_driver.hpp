#pragma once
// What a driver's side of a transaction pipeline is (transaction_pipeline.hpp
// says what the pipeline does): its window, the outcome of a unit, and the
// operations each driver fills in.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "source/sql/failure_kind.hpp"
#include "source/sql/literals.hpp"

namespace vorel::sql {

// How much may be in flight at once: the units sent whose outcome has not
// been taken, and their statements' bytes. A unit larger than the byte
// bound goes alone.
struct PipelineWindow {
  std::size_t units = 128;
  std::size_t bytes = std::size_t{1} << 20;
};

// What became of one unit.
struct UnitOutcome {
  enum class Failed { No, AtInsert, AtCommit };
  Failed failed = Failed::No;
  long long number = 0;   // what the INSERT numbered its row; 0 when it never answered
  int resultCode = 0;     // the failure's ResultCode
  std::string lastError;  // the failure as the driver's LastError words it
  FailureKind kind = FailureKind::None;
  bool conflict = false;  // refused for a conflict with another transaction
  // Never given to the server (the pipeline was halted first): the unit is
  // certainly not in the table.
  bool neverSent = false;
};

// A unit a halted pipeline held back, or had queued again behind a failure.
inline UnitOutcome neverSentOutcome() {
  UnitOutcome o{UnitOutcome::Failed::AtInsert, 0, -1, "(-1) not sent: the run stopped before it"};
  o.neverSent = true;
  return o;
}

// The statements a driver sends, told to the connection's traces.
using SentStatement = std::function<void(const std::string&)>;

// One unit's INSERT: its whole text, which the traces and the logs show,
// and the same text cut at its value list, so that a driver may send the
// values apart from a statement the server plans once for the table. The
// text is head + "( " + the values joined by ", " + " ) " + tail.
struct PipelinedInsert {
  std::string text;
  std::string head;                 // "INSERT INTO t ( a, b ) VALUES "
  std::vector<std::string> values;  // each value's literal, as the text carries it
  std::string tail;                 // what follows the value list ("RETURNING ...")
  // Each value as what its literal stands for, given by the writer beside
  // the literal for a driver that binds values (bindsValues); empty for the
  // others.
  std::vector<StatementValue> bound;
};
using SharedInsert = std::shared_ptr<const PipelinedInsert>;

// A driver's side of the pipeline (pgs_pipeline.cpp, mys_pipeline.cpp).
class PipelineDriver {
 public:
  virtual ~PipelineDriver() = default;
  // Whether it sends the INSERTs' values apart from their texts: then the
  // writer gives them (PipelinedInsert::bound).
  virtual bool bindsValues() const { return false; }
  // Queues a unit; may send it now and read the answers that have come.
  virtual void send(SharedInsert insert) = 0;
  // Whether the oldest unit's outcome is known without waiting.
  virtual bool ready() = 0;
  // The oldest unit's outcome, waiting for it when needed; the unit is then
  // no longer counted.
  virtual UnitOutcome take() = 0;
  // Reads every answer outstanding; the outcomes stay to be taken.
  virtual void quiesce() = 0;
  // Answers are outstanding: the session can take nothing else.
  virtual bool busy() const = 0;
  // Sends nothing more, not even again: the units not on the wire come back
  // as never sent, those on it as the server answered them. After a stop.
  virtual void halt() = 0;
};

}  // namespace vorel::sql
