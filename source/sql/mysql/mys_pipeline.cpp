#include "source/sql/mysql/mys_pipeline.hpp"

#include <algorithm>
#include <deque>
#include <optional>

namespace vorel::sql {

namespace {

// Each unit is "INSERT ...;COMMIT" (the session runs without automatic
// commit, so the INSERT begins the transaction its COMMIT ends), and a batch
// is up to half the window of units in one text. The server runs a batch's
// statements in order and stops at the first that fails: the units before
// it are written, the failed one's INSERT or COMMIT is refused (its
// transaction left for the caller to roll back), and the units after it
// never ran, so they go again in the next batch.
//
// One batch is on the wire while the next one fills: its answers are read
// only when an outcome of it is asked for, and the next batch goes out
// right after, so that the server works while the caller settles the
// outcomes and builds more units.
class MysPipeline final : public PipelineDriver {
 public:
  MysPipeline(MysSession& s, SentStatement sent, const PipelineWindow& window)
      : s_(s),
        sent_(std::move(sent)),
        batchUnits_(std::max<std::size_t>(1, window.units / 2)),
        batchBytes_(std::max<std::size_t>(1, window.bytes / 2)) {}
  ~MysPipeline() override { quiesce(); }

  void send(SharedText insert) override;
  bool ready() override { return !units_.empty() && units_.front().outcome.has_value(); }
  UnitOutcome take() override;
  void quiesce() override;
  bool busy() const override { return onWire_ > 0; }

 private:
  struct Unit {
    SharedText insert;
    std::optional<UnitOutcome> outcome;
  };

  MYSQL* client() const { return s_.client.get(); }
  // Units after the outcomes known and the batch on the wire.
  std::size_t queuedFrom() const { return known_ + onWire_; }
  bool batchFull() const;
  // An untaken failure holds the batches back: its rollback comes first.
  bool failureUntaken() const;
  void sendBatch();
  void readBatch();
  UnitOutcome failure(const Unit& unit, bool atCommit, long long number) const;

  MysSession& s_;
  SentStatement sent_;
  std::size_t batchUnits_;
  std::size_t batchBytes_;
  std::deque<Unit> units_;  // not taken: [known | on the wire | queued]
  std::size_t known_ = 0;   // leading units whose outcome is known
  std::size_t onWire_ = 0;  // units of the batch sent and not yet read
  std::string text_;        // the batch being sent
};

bool MysPipeline::batchFull() const {
  std::size_t bytes = 0;
  for (std::size_t i = queuedFrom(); i < units_.size(); ++i) bytes += units_[i].insert->size();
  return units_.size() - queuedFrom() >= batchUnits_ || bytes >= batchBytes_;
}

bool MysPipeline::failureUntaken() const {
  for (std::size_t i = 0; i < known_; ++i)
    if (units_[i].outcome->failed != UnitOutcome::Failed::No) return true;
  return false;
}

void MysPipeline::send(SharedText insert) {
  units_.push_back({std::move(insert), std::nullopt});
  if (onWire_ == 0 && !failureUntaken() && batchFull()) sendBatch();
}

void MysPipeline::sendBatch() {
  const std::size_t first = queuedFrom();
  if (first >= units_.size()) return;
  text_.clear();
  std::size_t n = 0;
  for (std::size_t i = first; i < units_.size() && n < batchUnits_; ++i, ++n) {
    // A unit larger than the byte bound goes alone.
    if (n > 0 && text_.size() + units_[i].insert->size() > batchBytes_) break;
    if (n > 0) text_ += ';';
    text_ += *units_[i].insert;
    text_ += ";COMMIT";
    sent_(*units_[i].insert);
    sent_("COMMIT");
  }
  onWire_ = n;
  if (mysql_send_query(client(), text_.data(), static_cast<unsigned long>(text_.size())) != 0) {
    // Nothing went: the first unit carries the failure, the others wait.
    s_.lastErrorNumber = mysql_errno(client());
    units_[first].outcome = failure(units_[first], false, 0);
    ++known_;
    onWire_ = 0;
  }
}

UnitOutcome MysPipeline::failure(const Unit&, bool atCommit, long long number) const {
  UnitOutcome o;
  o.failed = atCommit ? UnitOutcome::Failed::AtCommit : UnitOutcome::Failed::AtInsert;
  o.number = number;
  o.resultCode = MYSRESULTSTATUS(s_);
  // As the driver's LastError words the failure of a statement without rows.
  o.lastError = "(" + std::to_string(o.resultCode) + ") " + MYSERRMSG(s_);
  o.kind = MYSFAILUREKIND(s_);
  o.conflict = MYSCONFLICT(s_);
  return o;
}

void MysPipeline::readBatch() {
  MYSQL* h = client();
  const std::size_t first = known_;
  const std::size_t count = onWire_;
  onWire_ = 0;
  // Result r answers statement r: unit r / 2, its INSERT when r is even.
  std::size_t r = 0;
  long long number = 0;
  bool failed = mysql_read_query_result(h) != 0;
  while (!failed) {
    Unit& unit = units_[first + r / 2];
    if (r % 2 == 0) {
      number = static_cast<long long>(mysql_insert_id(h));
    } else {
      UnitOutcome written;
      written.number = number;
      unit.outcome = written;
      ++known_;
    }
    ++r;
    if (r == 2 * count || !mysql_more_results(h)) break;
    const int next = mysql_next_result(h);
    if (next != 0) failed = next > 0;
    if (next < 0) break;
  }
  s_.lastErrorNumber = mysql_errno(h);
  if (failed && r / 2 < count) {
    Unit& unit = units_[first + r / 2];
    unit.outcome = failure(unit, r % 2 == 1, r % 2 == 1 ? number : 0);
    ++known_;
  } else if (!failed && r < 2 * count) {
    // The answers stopped short of the batch without a failure: the session
    // is out of step with it, and the first unit unanswered says so.
    Unit& unit = units_[first + r / 2];
    unit.outcome = failure(unit, r % 2 == 1, r % 2 == 1 ? number : 0);
    ++known_;
  }
  // The units after a failure never ran: they are queued again.
}

UnitOutcome MysPipeline::take() {
  if (!ready()) {
    if (onWire_ == 0 && !failureUntaken()) sendBatch();
    if (onWire_ > 0) readBatch();
    if (onWire_ == 0 && !failureUntaken() && queuedFrom() < units_.size()) sendBatch();
  }
  if (!ready()) {
    // Not sent and not sendable: the session refused the batch.
    UnitOutcome o;
    o.failed = UnitOutcome::Failed::AtInsert;
    o.resultCode = -1;
    o.lastError = "(-1) " + MYSERRMSG(s_);
    o.kind = FailureKind::Other;
    units_.pop_front();
    return o;
  }
  UnitOutcome outcome = std::move(*units_.front().outcome);
  units_.pop_front();
  --known_;
  return outcome;
}

void MysPipeline::quiesce() {
  if (onWire_ > 0) readBatch();
}

}  // namespace

std::unique_ptr<PipelineDriver> MYSPIPELINE(MysSession& s, SentStatement sent, const PipelineWindow& window) {
  if (MYSSTATUS(&s) != 0 || MYSSTREAMING(s)) return nullptr;
  return std::make_unique<MysPipeline>(s, std::move(sent), window);
}

}  // namespace vorel::sql
