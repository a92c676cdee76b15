#pragma once
// What a statement or a commit that the server refused says of itself, read
// from the server's own code for the failure. A caller that goes on after a
// failure (the export run, record by record) must tell a refusal of the
// record it sent from a failure of the session, the server or the table: the
// first costs that record, the others every record after it.

#include <string_view>

namespace vorel::sql {

enum class FailureKind {
  None,             // nothing failed since the connection last forgot its failures
  DuplicateKey,     // a unique key holds the value already
  InvalidValue,     // a value its column cannot take: out of range, too long, no such date...
  RuleBroken,       // a NOT NULL, foreign key or check rule of the table
  MissingRelation,  // the table, or the schema or database it is named in, does not exist
  LockTimeout,      // a lock another session holds was waited for as long as the session waits
  Other,            // anything else: the session, the server, rights, space, locks...
};

// The kinds that refuse the record itself: the same statement with other
// values would have gone in.
inline bool refusesRecord(FailureKind k) {
  return k == FailureKind::DuplicateKey || k == FailureKind::InvalidValue || k == FailureKind::RuleBroken;
}

// PostgreSQL: by the SQLSTATE of the error (classes 22 and 23; 42P01 and
// 3F000 for a missing table or schema; 55P03 for a lock not had in time).
FailureKind pgsFailureKind(std::string_view sqlstate);
// MySQL and MariaDB: by the server's error number.
FailureKind mysFailureKind(unsigned errorNumber);

}  // namespace vorel::sql
