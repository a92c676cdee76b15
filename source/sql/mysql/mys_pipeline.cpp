#include "source/sql/mysql/mys_pipeline.hpp"

#include <algorithm>
#include <deque>
#include <optional>
#include <string_view>

#include "platform/compiler/false_positives.hpp"

namespace vorel::sql {

namespace {

constexpr std::string_view kEnterAutocommit = "SET autocommit=1";
constexpr std::string_view kLeaveAutocommit = "SET autocommit=0";

// A batch is up to half the window of units in one text, run with automatic
// commit: "SET autocommit=1;INSERT ...;INSERT ...;SET autocommit=0". Each
// INSERT is then a transaction of its own that the server commits as it
// answers it, one statement and one answer a unit where an INSERT and a
// COMMIT would be two (the server sends the answer of every statement on
// its own, which costs it about as much as parsing the INSERT). The server
// runs a batch's statements in order and stops at the first that fails: the
// units before it are written, the failed one is rolled back whole with its
// statement, and the units after it never ran, so they go again in the next
// batch.
// Between batches the session is as the connection keeps it, without
// automatic commit: a batch that stopped short never reached its last SET,
// which is sent on its own then.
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

  void send(SharedInsert insert) override;
  bool ready() override { return !units_.empty() && units_.front().outcome.has_value(); }
  UnitOutcome take() override;
  void quiesce() override;
  bool busy() const override { return onWire_ > 0; }
  void halt() override { halted_ = true; }

 private:
  struct Unit {
    SharedInsert insert;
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
  // The unit whose INSERT failed or went unanswered; `ran`: the server was
  // given it (its batch's first SET went through).
  UnitOutcome failure(bool ran) const;
  // Back to the session's own mode after a batch that stopped short.
  void leaveAutocommit();

  MysSession& s_;
  SentStatement sent_;
  std::size_t batchUnits_;
  std::size_t batchBytes_;
  std::deque<Unit> units_;  // not taken: [known | on the wire | queued]
  std::size_t known_ = 0;   // leading units whose outcome is known
  std::size_t onWire_ = 0;  // units of the batch sent and not yet read
  std::string text_;        // the batch being sent
  bool halted_ = false;     // nothing more goes out
};

bool MysPipeline::batchFull() const {
  std::size_t bytes = 0;
  for (std::size_t i = queuedFrom(); i < units_.size(); ++i) bytes += units_[i].insert->text.size();
  return units_.size() - queuedFrom() >= batchUnits_ || bytes >= batchBytes_;
}

bool MysPipeline::failureUntaken() const {
  for (std::size_t i = 0; i < known_; ++i)
    if (units_[i].outcome->failed != UnitOutcome::Failed::No) return true;
  return false;
}

void MysPipeline::send(SharedInsert insert) {
  units_.push_back({std::move(insert), std::nullopt});
  if (onWire_ == 0 && !failureUntaken() && batchFull()) sendBatch();
}

void MysPipeline::sendBatch() {
  const std::size_t first = queuedFrom();
  if (halted_ || first >= units_.size()) return;
  text_ = kEnterAutocommit;
  sent_(std::string(kEnterAutocommit));
  std::size_t n = 0;
  for (std::size_t i = first; i < units_.size() && n < batchUnits_; ++i, ++n) {
    // A unit larger than the byte bound goes alone.
    if (n > 0 && text_.size() + units_[i].insert->text.size() > batchBytes_) break;
    text_ += ';';
    text_ += units_[i].insert->text;
    sent_(units_[i].insert->text);
  }
  text_ += ';';
  text_ += kLeaveAutocommit;
  sent_(std::string(kLeaveAutocommit));
  onWire_ = n;
  if (mysql_send_query(client(), text_.data(), static_cast<unsigned long>(text_.size())) != 0) {
    // Nothing went: the first unit carries the failure, the others wait.
    s_.lastErrorNumber = mysql_errno(client());
    units_[first].outcome = failure(false);
    ++known_;
    onWire_ = 0;
  }
}

UnitOutcome MysPipeline::failure(bool ran) const {
  UnitOutcome o;
  // An INSERT under automatic commit that the server refused was rolled
  // back whole; one that the server went without answering may have been
  // committed before it went.
  o.failed = ran && MYSUNANSWERED(s_) ? UnitOutcome::Failed::AtCommit : UnitOutcome::Failed::AtInsert;
  o.resultCode = MYSRESULTSTATUS(s_);
  // As the driver's LastError words the failure of a statement without rows.
  VOREL_GCC12_STRING_COPY_RESTRICT_OFF
  o.lastError = "(" + std::to_string(o.resultCode) + ") " + MYSERRMSG(s_);
  VOREL_GCC12_WARNING_ON
  o.kind = MYSFAILUREKIND(s_);
  o.conflict = MYSCONFLICT(s_);
  return o;
}

void MysPipeline::leaveAutocommit() {
  if (MYSLOSTBYERROR(s_)) return;
  sent_(std::string(kLeaveAutocommit));
  // Should the server not take it, the session is past use: its error stays
  // on the session for the next statement, and the caller's questions about
  // the session (after a failed unit) see it.
  if (mysql_real_query(client(), kLeaveAutocommit.data(), kLeaveAutocommit.size()) == 0) s_.lastErrorNumber = 0;
}

void MysPipeline::readBatch() {
  MYSQL* h = client();
  const std::size_t first = known_;
  const std::size_t count = onWire_;
  onWire_ = 0;
  // Result r answers statement r: the SET that enters automatic commit,
  // then unit r - 1's INSERT, then the SET that leaves it.
  const std::size_t results = count + 2;
  std::size_t r = 0;
  bool failed = mysql_read_query_result(h) != 0;
  while (!failed) {
    if (r >= 1 && r <= count) {
      UnitOutcome written;
      written.number = static_cast<long long>(mysql_insert_id(h));
      units_[first + r - 1].outcome = written;
      ++known_;
    }
    ++r;
    if (r == results || !mysql_more_results(h)) break;
    const int next = mysql_next_result(h);
    if (next != 0) failed = next > 0;
    if (next < 0) break;
  }
  s_.lastErrorNumber = mysql_errno(h);
  if (r == results) return;
  // Stopped short, failed or out of step with the batch (the answers ended
  // without a failure): the first unit unanswered carries it, and those
  // after it never ran, so they are queued again. A failure of the first
  // SET ran no unit; one of the last left every unit written.
  if (r <= count) {
    units_[first + std::max<std::size_t>(r, 1) - 1].outcome = failure(failed && r >= 1);
    ++known_;
  }
  leaveAutocommit();
}

UnitOutcome MysPipeline::take() {
  if (!ready()) {
    if (onWire_ == 0 && !failureUntaken()) sendBatch();
    if (onWire_ > 0) readBatch();
    if (onWire_ == 0 && !failureUntaken() && queuedFrom() < units_.size()) sendBatch();
  }
  if (!ready() && halted_) {
    units_.pop_front();
    return neverSentOutcome();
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
