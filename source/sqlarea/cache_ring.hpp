#pragma once
// The bookkeeping of a table area's 600-slot ring: which slots hold the rows
// of the current order (begin to end, read forward, wrapping from 600 to 1)
// and how a page read moves that range.

#include "source/sqlarea/sr_workarea.hpp"

namespace vorel::sqlarea {

// True when slot s lies in the range begin..end (wrapped when begin > end).
bool isSlotInRange(const AreaInfo& info, int slot);

// Moves the range for a page of n rows read forward after the current slot
// (begin, end and position as they were before the read). A page stores one
// row more than n; that row lands one slot past the new end and the begin
// keeps a free slot after it, so the range never covers a slot that the
// page has overwritten, also when the new end is exactly slot 600.
void forwardRangeRule(AreaInfo& info, int n);
// The mirror image for a page read backward before the current slot.
void backwardRangeRule(AreaInfo& info, int n);

// True when the slot (1-based) holds a row.
bool slotHoldsRow(const SR_WORKAREA& wa, int slot);
// The record number a cache row carries (0 without a record-number column).
RecNo rowRecno(const SR_WORKAREA& wa, const Row& row);
// A deleted-flag value: "T", or "*" in the compatibility layout.
bool markedDeleted(const Value& flag);

// The page size of the next page read: grows with the distance skipped
// since the last go-top, go-bottom or go-to.
int nextPageSize(int current, long long skipCount);

}  // namespace vorel::sqlarea
