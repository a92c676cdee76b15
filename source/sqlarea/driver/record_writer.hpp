#pragma once
// The life of each record the export writes, in one owner: values in,
// outcome out. The writer sends a record at once in a window where the
// table allows it (sql::TransactionPipeline) or writes it alone, settles the
// records sent in the order they went, tries again a record the server
// refused for a conflict (read again from its source when the source has
// moved on), and says of each whether it was written, refused for a reason
// of its own, or stopped the run.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/error/error.hpp"
#include "platform/table/work_area.hpp"
#include "source/sql/pipeline_driver.hpp"

namespace vorel::sql {
class SR_CONNECTION;
class TransactionPipeline;
}  // namespace vorel::sql

namespace vorel::sqlarea {

class SR_WORKAREA;
class RecordTransaction;

// What became of one record.
struct RecordOutcome {
  enum class Kind { Written, Refused, Stopped };
  // Why a refused record was refused: its own values, or a conflict with
  // another transaction that every try lost.
  enum class Refusal { Duplicate, InvalidValue, RuleBroken, Conflict };
  // What stopped the run at the record: a check of the layer's own before
  // anything reached the server, a failure of the server that is not the
  // record's own (the same statement with other values would fail the same
  // way), or the session gone.
  enum class Stop { Local, Server, SessionLost };

  Kind kind = Kind::Written;
  long long record = 0;                  // the tag the record was written under
  std::optional<platform::Error> error;  // refused or stopped: the failure
  Refusal refusal = Refusal::Duplicate;  // refused
  int tries = 1;                         // refused for a conflict: the tries it had
  Stop stop = Stop::Local;               // stopped
  // Stopped with the session lost at the record's COMMIT: whether the row is
  // in the table, as the transaction session sees it; empty when it cannot
  // tell.
  bool atCommit = false;
  std::optional<bool> inTable;
  // Stopped with the session lost while the record was on its way, and no
  // session left to tell whether the server wrote it.
  bool unanswered = false;
};

class RecordWriter {
 public:
  // Fills `into` (by source field, from 1) with record `record`'s values
  // again: a record settled after its source moved on that has to be
  // written again.
  using Reread = std::function<void(long long record, std::vector<platform::Value>& into)>;
  // Told before each try after the first of a record the server refused
  // for a conflict.
  using Retrying = std::function<void(long long record, int attempt)>;

  // Records go into `target` on `connection`: source field i into target
  // field targetField[i] (0: the target has no such field, which fails the
  // record under the field's name in names[i]). `operation` names the
  // failures raised.
  RecordWriter(int connection, platform::WorkArea& target, std::vector<std::size_t> targetField,
               std::vector<std::string> names, std::string operation, Reread reread, Retrying retrying = {},
               const sql::PipelineWindow& window = {});
  // What was sent and not settled stays as the server leaves it: after a
  // stop, nothing more is sent.
  ~RecordWriter();
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // Records go out without waiting for each answer.
  bool pipelined() const { return static_cast<bool>(pipeline_); }

  // Writes record `record` with `values` (by source field, from 1). Answers
  // the outcomes known now, oldest first, this record's among them or not;
  // a stop is the last outcome, and the writer writes nothing after it.
  const std::vector<RecordOutcome>& write(long long record, const std::vector<platform::Value>& values);
  // Settles every record sent; answers their outcomes as write does.
  const std::vector<RecordOutcome>& finish();

 private:
  enum class Way { Alone, Pipelined, Early };
  // A record sent, with what the pipeline said of it.
  struct Taken {
    std::size_t index = 0;  // its outcome in outcomes_
    std::string insert;
    sql::UnitOutcome unit;
  };
  void fill(const std::vector<platform::Value>& values);
  // Settles the oldest record sent into `record`; raises its failure.
  void settleOldest(RecordTransaction& record, bool& committing, long long& inserted);
  // A failure that is no record's own met outside the records' own
  // statements (an append's count, the re-read after a rollback, a commit
  // that ends nothing of the record, the session gone after a refusal):
  // the records sent are settled without a statement more and the run
  // stops at the first that is not in the table.
  void halt(const platform::Error& e);
  void settleHalted(std::optional<Taken> first = std::nullopt);
  // The outcome of a record stopped at the failure halt() noted.
  void stopAtHalt(RecordOutcome& out, bool inTableKnown);
  // Adds the outcome of `record`, not sent, stopped at that failure.
  void addStopAtHalt(long long record);
  // Whether a failure of the session's own is behind `e`, which stops the
  // run: the session gone, or a statement the server refused.
  bool foreign(const platform::Error& e) const;
  // The session that can tell what the server wrote, when one can.
  sql::SR_CONNECTION* probe() const;
  std::optional<bool> present(long long inserted);
  // Ends record `record` one way or the other and adds its outcome.
  void conclude(long long record, Way way, const platform::Error* early, const std::vector<platform::Value>& values);
  void settleAll();
  bool stopped() const { return !outcomes_.empty() && outcomes_.back().kind == RecordOutcome::Kind::Stopped; }
  // In the test build: no statement but the writer's own ran on the
  // connection while records were in the window.
  void checkUninterrupted() const;
  void noteOwnStatements();

  int connection_;
  sql::SR_CONNECTION* c_ = nullptr;
  platform::WorkArea& target_;
  SR_WORKAREA* area_ = nullptr;  // the pipeline's area
  std::vector<std::size_t> targetField_;
  std::vector<std::string> names_;
  std::string operation_;
  Reread reread_;
  Retrying retrying_;
  std::unique_ptr<sql::TransactionPipeline> pipeline_;
  std::deque<long long> sent_;  // the records in the window, oldest first
  std::vector<platform::Value> again_;
  std::vector<RecordOutcome> outcomes_;
  std::uint64_t interruptionsSeen_ = 0;
  std::optional<platform::Error> halt_;  // what halted the writer
  RecordOutcome::Stop haltStop_ = RecordOutcome::Stop::Server;
  // The highest number of a row the table holds from before the writer or
  // that the writer knows written: the server numbers what it writes after
  // it above it, in the order it came.
  long long lastNumber_ = 0;
  std::optional<sql::UnitOutcome> unanswered_;  // the oldest record's unit, lost with its session
};

}  // namespace vorel::sqlarea
