#pragma once
// Reading the pages of a long scan ahead on MySQL and MariaDB.
//
// There a page costs the server a fixed price (parse, plan, the round trip)
// on top of its rows, and a scan pays it every 500 rows. Once a scan has
// grown its pages to the largest size, one statement asks for several
// pages' rows at once; they are streamed, the ring takes one page of them
// as usual, and the rest wait on the wire for the next page reads. Those
// take their rows from there instead of sending the page's statement, as
// long as that statement would read exactly those rows:
//   - nothing was sent on the session in between (the connection drops the
//     waiting rows before any statement, commit or rollback, so no write of
//     this or another area is missed);
//   - the area stands on the last row of the page it read, and the page's
//     statement has the same columns, order, direction, restrictions and
//     size;
//   - the keyset predicate admits exactly the rows after the row it starts
//     from in the page's order (NULL the lowest key, the record number
//     last), which are the rows waiting.

#include <string>

#include "source/sqlarea/core/row.hpp"

namespace vorel::sqlarea {

class SR_WORKAREA;
struct PageSelect;

// Pages asked for by one statement read ahead.
constexpr int kReadAheadPages = 4;

// What the area keeps of the rows it left waiting: the row a full page read
// one past its range (the next page's first row, read again by every page
// statement), the record number of the page's last row (where the area
// stands when it asks for the next page) and how many rows the statement's
// row limit still lets come.
struct PageReadAhead {
  bool held = false;
  Row nextFirst;
  NullMarks nextFirstNulls;
  RecNo standingOn = 0;
  long long rowsLeft = 0;
  std::string shape;

  void forget() {
    held = false;
    shape.clear();
  }
};

// The page statement's parts that do not depend on the row it starts from.
std::string pageShape(SR_WORKAREA& wa, const PageSelect& select, int direction);

// Whether the page about to be read may ask for kReadAheadPages pages: a
// full-size page of narrow rows on MySQL or MariaDB in an order whose
// predicate is built.
bool mayReadAhead(SR_WORKAREA& wa);

}  // namespace vorel::sqlarea
