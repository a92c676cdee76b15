#pragma once
// The driver's side of skipping and field reads: the walk through the
// ring of a table area (or the whole result of a query area), one row per
// call, reading the next or previous page when the ring runs out, and the
// field read with its single-column fallback.
//
// The driver calls skipRaw from its skip and skipFilter operations and
// getFieldValue from getValue, after its own ordering rules (pending
// relation, pending go-top, pending write). The flags it moves are the
// area's position, which the table engine reads as its own.

#include <cstddef>
#include <functional>
#include <limits>

#include "source/sqlarea/core/sr_workarea.hpp"

namespace vorel::sqlarea {

// The driver's own go-bottom and go-to-identifier, which a skip falls back
// to (they write a pending change and run the driver's skipFilter). Left
// empty, the object's sqlGoBottom / sqlGoTo run directly.
struct FallbackMoves {
  std::function<void()> goBottom;
  std::function<void(RecNo)> goToId;
};

// Makes a ring slot (a result row of a query area) the current row: its
// first width values, all of them by default.
void loadCachedRow(SR_WORKAREA& wa, int slot, std::size_t width = std::numeric_limits<std::size_t>::max());
// Puts the area on the phantom record after the last row.
void loadPhantomRow(SR_WORKAREA& wa);
// The slot of the ring's range that holds record n; 0 when none does.
int heldSlotOf(const SR_WORKAREA& wa, RecNo n);

// Moves one row forward (n > 0) or backward (n < 0); n = 0 moves nothing.
// afterDeletion: the current row was deleted by this area since the last
// positioning.
void skipRaw(SR_WORKAREA& wa, long long n, bool afterDeletion, const FallbackMoves& moves = {});

// The value of a column (1-based in aFields) of the current row. A column
// that the row read left out is read on its own; the first read of a
// column marks it wanted in later row reads. Arrays are answered as copies.
Value getFieldValue(SR_WORKAREA& wa, int column);
// The same into `into`, whose text or number storage is kept: a copy that
// reads every field of every row into the same slots allocates nothing once
// they have grown.
void getFieldValueInto(SR_WORKAREA& wa, int column, Value& into);

}  // namespace vorel::sqlarea
