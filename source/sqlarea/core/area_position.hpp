#pragma once
// Where an area stands, in the flags the table engine reads back after every
// message (aInfo slots 1-4 and 8): on a row of the current order, on the
// phantom record after the last row (EOF), or at both ends of an empty
// result (BOF and EOF); BOF alone marks a move that ran into the first row,
// which stays the current row. FOUND is the answer of the last seek or
// locate.
//
// The rule the moves keep (checked in the test build): the phantom record is
// the blank row and is never marked deleted.
//
// area_position.cpp is the only code that changes these flags, apart from
// the table engine's base skip and locate, which the driver links to the
// same three bits (engineFlags) and which only clear BOF and EOF after a
// move and set FOUND.

#include "source/sqlarea/core/row.hpp"

namespace vorel::sqlarea {

class AreaPosition {
 public:
  bool INFO_BOF() const { return bof_; }
  bool INFO_EOF() const { return eof_; }
  bool INFO_FOUND() const { return found_; }
  RecNo INFO_RECNO() const { return recno_; }
  bool INFO_DELETED() const { return deleted_; }
  bool atBothEnds() const { return bof_ && eof_; }

  // Onto a row of the table: it is no longer the phantom record.
  void ontoRow(RecNo recno, bool deleted);
  // Onto the phantom record with this number (the highest + 1, or the next
  // record's number while one is appended).
  void toPhantom(RecNo recno);
  // The result is empty: on the phantom record, before the first row too.
  void toBothEnds();
  // A move ran into the first row (or the start of an empty result); the
  // row stays.
  void hitTop();
  // A move that reached a row past the first one.
  void leaveTop();
  // A positioning that found its row.
  void leaveEnds();
  // The current row got its number (an insert, the next record number of a
  // new record, the version row of a historic table).
  void renumber(RecNo recno);
  // The current row was deleted or recalled.
  void markDeleted(bool deleted);
  void setFound(bool found);

  // The engine's base skip, skipFilter and locate read and write BOF, EOF
  // and FOUND as their own: the driver links them to these three.
  struct EngineFlags {
    bool& bof;
    bool& eof;
    bool& found;
  };
  EngineFlags engineFlags() { return {bof_, eof_, found_}; }

 private:
  bool keepsItsRules() const { return !(eof_ && deleted_); }

  bool bof_ = true;       // 1: before the first row
  bool eof_ = true;       // 2: on the phantom record
  bool found_ = false;    // 3: the last seek found a row
  RecNo recno_ = 0;       // 4
  bool deleted_ = false;  // 8
};

}  // namespace vorel::sqlarea
