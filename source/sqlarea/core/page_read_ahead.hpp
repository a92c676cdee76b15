#pragma once
// Reading the pages of a long scan ahead on MySQL and MariaDB.
//
// There a page costs the server a fixed price (parse, plan, the round trip)
// on top of its rows, and a scan pays it every 500 rows. Once a scan has
// grown its pages to the largest size, and while nothing else uses the
// session between its pages, one statement asks for several pages' rows at
// once. They come whole into the client library's memory, not streamed: a
// stream left half read would hold the session, and a server that waits
// too long for its reader ends the session. The ring takes one page of the
// rows as usual; the next page reads take theirs from the rest instead of
// sending the page's statement, as long as that statement would read
// exactly those rows:
//   - nothing was done on the session in between (the connection drops the
//     rows before any statement, commit or rollback, so no write of this or
//     another area is missed, and no row is older than the session's last
//     statement);
//   - the area stands on the last row of the page it read, and the page's
//     statement has the same columns, order, direction, restrictions and
//     size;
//   - the keyset predicate admits exactly the rows after the row it starts
//     from in the page's order (NULL the lowest key, the record number
//     last), which are the rows waiting.

#include <cstdint>
#include <string>

#include "source/sqlarea/core/row.hpp"

namespace vorel::sqlarea {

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
  // The connection's count of session uses after this area's last page
  // statement (see SR_CONNECTION::sessionUses).
  std::uint64_t quietSince = 0;

  void forget() {
    held = false;
    shape.clear();
  }
};

}  // namespace vorel::sqlarea
