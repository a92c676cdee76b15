#pragma once
// Reading the pages of a long scan ahead, on MySQL, MariaDB and PostgreSQL.
//
// A page costs the server a fixed price (parse, plan, the round trip) on
// top of its rows, and a scan pays it every 500 rows. Once a scan has
// grown its pages to the largest size, and while nothing else uses the
// session between its pages, one statement asks for several pages' rows at
// once: as many as leave no more than kWaitingBytes of rows waiting, so
// narrow rows take fewer statements. They are streamed (the MySQL client's
// row-by-row result, libpq's single-row mode), the ring takes one page of
// them as usual, and the rest wait on the wire for the next page reads.
// Read whole instead, they would make the scan wait for the server's every
// row before its first: slower than a statement per page. The next page
// reads take their rows from the waiting ones instead of sending the page's
// statement, as long as that statement would read exactly those rows:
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

#include <cstddef>
#include <cstdint>
#include <string>

#include "source/sqlarea/core/row.hpp"

namespace vorel::sqlarea {

// The most pages one statement read ahead asks for: as many as leave no
// more than kWaitingBytes of rows waiting, and no more than this.
constexpr int kMostReadAheadPages = 32;
// The most the rows left waiting may take (as the ring measures rows): the
// sockets' buffers hold that much, so the server has sent its answer and
// does not wait for a reader that stops between two pages; a server that
// waits too long for its reader ends the session.
constexpr std::size_t kWaitingBytes = std::size_t{1} << 20;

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
