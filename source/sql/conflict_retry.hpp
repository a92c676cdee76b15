#pragma once
// Work the server refused for a conflict with another transaction, tried
// again: the one loop the record writes and the catalogue set-up share.

namespace vorel::sql {

// A transaction the server refused for a conflict with another one (1213 on
// MySQL and MariaDB: an InnoDB deadlock or a cluster node's certification;
// 40P01 or 40001 on PostgreSQL) was rolled back whole by the server, so the
// caller may run it again from its start. A deadlock lets the other party
// through and the second try lands; a certification conflict lasts until the
// other node's write has been applied here, a matter of milliseconds. Five
// tries with pauses doubling from 20 ms span some 300 ms, past both; a record
// still refused after that meets a writer that keeps winning, and is better
// reported than retried without end.
inline constexpr int kConflictTries = 5;

// How often a unit of work is tried that the server refuses for such a
// conflict, and the pause before the second try, doubled before each next.
struct ConflictTries {
  int tries = kConflictTries;
  int firstPauseMs = 20;
};

// Whether try number `tries` (from 1) of a unit that was refused for a
// conflict is followed by another; pauses before it answers true, so that
// the party that won has time to finish.
bool anotherTryAfterConflict(int tries, const ConflictTries& limits = {});

// The one retry loop for work the server may refuse for a conflict: runs
// `attempt(tries)` (tries from 1), which answers true when the server
// refused that try for a conflict, and again from its start while tries are
// left. A try after a refused one starts where the server left it: with the
// refused transaction rolled back, which the attempt sees to (it knows how
// its work is bracketed). Answers the number of the last try.
template <class Attempt>
int runRetryingConflicts(Attempt&& attempt, const ConflictTries& limits = {}) {
  for (int tries = 1;; ++tries)
    if (!attempt(tries) || !anotherTryAfterConflict(tries, limits)) return tries;
}

}  // namespace vorel::sql
