#pragma once
// Replacing a DBF table (and its DBT memo) by a new copy without ever
// leaving a part-written file under the table's name.
//
// The new copy is written under temporary names beside the target ("~" and
// the target's name, DBF and DBT); commit() puts it on the disk and swaps it
// for the old files as one pair (table_swap.hpp): never does the table's DBF
// stand with a memo of another generation, whatever step a failure or a kill
// stops at. Until then the old files are untouched, and a replacement that
// ends without commit (an error, a signal) removes the temporaries. A
// replacement first finishes what a killed one left of the same table.
//
// While the replacement lives it holds the exclusive open lock of the
// existing table, the lock every open of the engine respects: a station that
// has the table open, or a second replacement of the same table, makes the
// constructor fail instead of writing. With no existing table the file lock
// of the temporary DBF stands in, so two replacements of a new table do not
// write the same temporary. From commit on the new copy holds the open lock
// too, until the replacement ends.
//
// No link is followed on the way: the temporaries are files the
// replacement makes itself (a stale or planted one under their names is
// removed first), and a link in the table's own place is replaced by the
// new copy, what it points to untouched.

#include <string>

#include "platform/dbf/background_sync.hpp"
#include "platform/dbf/table_file.hpp"
#include "platform/dbf/table_swap.hpp"

namespace vorel::platform::dbf {

class TableReplacement {
 public:
  // target: the table's DBF name ("\" counts as "/"; an existing file of
  // another letter case is the one replaced). Raises the engine's lock error
  // naming the file when another program holds it, or its open error. step:
  // how the swap changes a name (tests; empty: the file system's own).
  explicit TableReplacement(const std::string& target, NameStep step = {});
  ~TableReplacement();
  TableReplacement(const TableReplacement&) = delete;
  TableReplacement& operator=(const TableReplacement&) = delete;

  // Finishes what a killed replacement of the table left (the old pair put
  // back, or the new one completed), as the constructor does first: for a
  // table that is not to be replaced now. Raises as the constructor does.
  static void recover(const std::string& target, const NameStep& step = {});

  // Where the new copy is to be created (with the engine's create).
  const std::string& temporary() const { return tempDbf_; }
  // The name the table will have.
  const std::string& target() const { return target_; }

  // Starts putting on the disk what the new copy holds so far, without
  // waiting for it, so that commit's sync has little left to wait for. Cheap
  // to call often: it acts once a file has grown by a few megabytes since
  // the last time. A failure is left to commit's sync to report.
  void startWriteback();

  // Syncs the new copy, gives it the owner, group and mode of the old files,
  // swaps it for them (every letter-case variant of the old memo goes, a
  // memo-less copy leaves none), syncs the folder. The new copy's files must
  // be closed. Raises the rename or write error that stopped it, the old
  // files then back in place (or left for the next replacement to put back
  // when even that failed).
  void commit();

 private:
  void claimTemporary();
  void removeTemporaries();

  std::string target_, targetMemo_;
  std::string folder_, prefix_;  // the target's folder, and the target's name up to its file name
  std::string tempDbf_, tempMemo_;
  TableFile held_;          // the existing table, under its open lock
  TableFile tempHeld_;      // the temporary DBF, under its file lock
  TableFile tempMemoSeen_;  // the temporary memo, once the engine made it (for startWriteback)
  NameStep step_;
  BackgroundSync syncer_;  // last: it ends before the descriptors it syncs close
  bool listed_ = false;
  bool committed_ = false;
  bool settled_ = true;  // false: a failed swap left its names for the next replacement
};

}  // namespace vorel::platform::dbf
