// The moves of an area's position: the only code that sets its flags.

#include "source/sqlarea/core/area_position.hpp"

#include <cassert>

namespace vorel::sqlarea {

// BOF stays as it was; leaveTop or leaveEnds clears it.
void AreaPosition::ontoRow(RecNo recno, bool deleted) {
  eof_ = false;
  recno_ = recno;
  deleted_ = deleted;
}

void AreaPosition::toPhantom(RecNo recno) {
  eof_ = true;
  deleted_ = false;
  recno_ = recno;
}

// The record number is kept from the move before.
void AreaPosition::toBothEnds() {
  bof_ = eof_ = true;
  deleted_ = false;
}

void AreaPosition::hitTop() { bof_ = true; }

void AreaPosition::leaveTop() { bof_ = false; }

void AreaPosition::leaveEnds() { bof_ = eof_ = false; }

void AreaPosition::renumber(RecNo recno) { recno_ = recno; }

// The other moves clear one of EOF and the deleted mark when they set the other; here the caller
// must have left the phantom record before passing true.
void AreaPosition::markDeleted(bool deleted) {
  deleted_ = deleted;
  assert(keepsItsRules());
}

void AreaPosition::setFound(bool found) { found_ = found; }

}  // namespace vorel::sqlarea
