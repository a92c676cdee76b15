#pragma once
// What the transfer runs ask of the SQL layer, in their own terms: how many
// live rows an open table has, whether a record number repeats, whether a
// row is there, and the transaction one record is written in. They go
// through here rather than into the work-area object or around it to the
// connection below.

#include <optional>
#include <string>

#include "platform/table/work_area.hpp"
#include "source/sql/conflict_retry.hpp"
#include "source/sql/connection.hpp"

namespace vorel::sqlarea {

class SR_WORKAREA;

// The live rows of an open SQL table: every row a copy of it reads, those
// without a record number too. 0 for an area of another driver or without
// a session; empty when the server did not answer the count.
std::optional<long long> liveRowCount(platform::WorkArea& area);

// Whether the area's field (1-based) is a column of a floating type (float,
// real, double): an approximate number, which has no exact decimal digits
// past its precision. False for an area of another driver.
bool floatingField(platform::WorkArea& area, std::size_t field);

// A record number that more than one live row of the table carries: the
// first such, with its column's name and the number of rows.
struct RepeatedRecordNumber {
  std::string column;
  long long recno = 0;
  long long rows = 0;
};
std::optional<RepeatedRecordNumber> repeatedRecordNumber(platform::WorkArea& area);

// Whether the row numbered `recno` is in the area's table as `probe` (a
// session other than the area's) sees it; empty when that cannot be told.
std::optional<bool> rowPresent(sql::SR_CONNECTION& probe, platform::WorkArea& area, long long recno);
// How many rows numbered above `recno` the area's table holds as `probe`
// sees it; empty when that cannot be told. The server numbers the rows it
// writes in the order they come, so this tells how many of the records
// sent after the one numbered `recno` it wrote.
std::optional<long long> rowsAfter(sql::SR_CONNECTION& probe, platform::WorkArea& area, long long recno);

// Whether either session of `c` is gone (the records go on the main one,
// the change log and probes on the transaction session): every statement
// after this would fail. True without a connection.
bool sessionsLost(sql::SR_CONNECTION* c);

// The transaction one record is written in, on a connection's transaction
// level: begun on construction; `write` sends the area's pending row and
// `commit` ends the record with its failure check; an uncommitted record is
// rolled back on destruction, unless its session is lost: nothing more is
// sent there, and the level stays, so that nothing commits on it either. Use it through `run`, which holds the retry of
// a record the server refused for a conflict with another transaction.
class RecordTransaction {
 public:
  explicit RecordTransaction(int connection);
  ~RecordTransaction();
  RecordTransaction(const RecordTransaction&) = delete;
  RecordTransaction& operator=(const RecordTransaction&) = delete;

  // The connection the record goes to; null when it is not open.
  sql::SR_CONNECTION* connection() const { return c_; }
  // Whether either session of the connection is gone (the records go on
  // the main one, the change log and probes on the transaction session):
  // every statement after this would fail.
  bool sessionLost() const;

  // Sends the area's changed row: this area only, whatever else is open.
  void write(platform::WorkArea& area);
  // Commits the record. A commit the server did not take (the session went
  // between the INSERT and the COMMIT) loses the record: it raises under
  // `operation`, as a refused statement does, never passes in silence.
  void commit(const std::string& operation);
  // Rolls the record back now: the caller reads the failure first (a
  // rollback sends statements of its own), then ends the record.
  void rollBack();
  // The record's commit, which the server did not take, as `commit` raises
  // it: the level goes to 0, and the error under `operation` carries
  // `lastError`.
  [[noreturn]] void commitRefused(const std::string& operation, const std::string& lastError);

  // Runs `attempt(transaction, tries)` in a record transaction, and again
  // in a new one while it answers true: the server refused the try for a
  // conflict and rolled all of it back, so it runs again from its start
  // after a pause, as often as sql::kConflictTries allows. Answers the
  // number of the last try.
  template <class Attempt>
  static int run(int connection, Attempt&& attempt) {
    return sql::runRetryingConflicts([&](int tries) {
      RecordTransaction transaction(connection);
      return attempt(transaction, tries);
    });
  }

 private:
  sql::SR_CONNECTION* c_;
  bool open_ = true;
};

}  // namespace vorel::sqlarea
