#pragma once
// Pieces of the keyset predicates that page reads and seeks share.

#include <string>

namespace vorel::sqlarea {

class SR_WORKAREA;

// The area's restrictions as they follow a key condition (" AND ..."),
// parenthesised when a record-number list inside them is joined by OR;
// empty when there are none.
std::string restrictionsAfterKey(SR_WORKAREA& wa);

// One comparison of a PostgreSQL predicate term: separator + column +
// operator + value. A NULL value has no order of its own, so it is written
// as the test that NULL-first ordering implies: nothing for " >= " (every
// row qualifies), "IS NOT NULL" for " > ", a false term for " < ", and
// "IS NULL" for every other operator.
std::string CATSEP(const std::string& separator, const std::string& column, const std::string& op,
                   const std::string& value);

// The PostgreSQL predicate of the rows from the current one on in the
// ascending order of the current order's index: " WHERE ( columns ) >= (
// values ) " and the restrictions. Empty when there is no valid order or a
// key value of the current row is NULL, whose rows a row comparison cannot
// place; the UNION terms of WherePgsMajor take those.
std::string pgsForwardRowPredicate(SR_WORKAREA& wa);

}  // namespace vorel::sqlarea
