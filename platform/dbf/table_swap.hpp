#pragma once
// The renames that put a new copy of a table, its DBF and its memo, in the
// place of the old one, ordered so that the table's names never hold a DBF
// of one generation with a memo of another: not when a rename fails, not
// when the program is killed between any two steps, not after the system
// stops with only what was synced on the disk.
//
// The old table is moved aside first, its DBF and then its memos, to names
// of the replacement's own ("~" before the name, ".old" after it:
// m206.dbf -> ~m206.dbf.old); the new DBF is renamed in, then its memo; the
// old files are removed, the memos and then the DBF. A failure before the
// new pair is whole puts the old files back, the memos before the DBF. So a
// memo aside never stands without its DBF aside, and a kill leaves names
// from which the next replacement of the table tells which way to go
// (finishInterrupted):
//   the old DBF aside while the new copy's DBF still has its temporary
//   name: nothing new is in place, and the old files come back;
//   the old DBF aside and the new DBF in place: its memo follows where it
//   has not, and the old files go;
//   memos aside alone: left by a removal of the old files, they go.
// The folder is synced between two steps wherever a recovery relies on
// their order: after a crash of the system the names are then as a kill
// would have left them (the file system may put renames on the disk in
// another order than they were made between two syncs). Where no
// table stood, the new memo is renamed in before its DBF: a kill between
// them leaves a memo with no DBF, which pairs with nothing.

#include <functional>
#include <string>
#include <vector>

struct stat;

namespace vorel::platform::dbf {

// One change of a name on the disk: `from` renamed to `to`, or removed when
// `to` is empty. Answers 0 or the errno of its failure. The file system's
// own (changeName) unless a test puts its own in, to fail a chosen step or
// to end the program there.
using NameStep = std::function<int(const std::string& from, const std::string& to)>;
int changeName(const std::string& from, const std::string& to);

// The name an old file is kept under while the new copy takes its place.
std::string asideName(const std::string& path);

class SwapSteps;  // the steps of one swap, as table_swap.cpp takes them

class TableSwap {
 public:
  // oldTable: an old DBF, a regular file under this replacement's lock,
  // stands under dbf. newMemo is empty when the new copy has no memo.
  // oldMemos: whatever stands under a name of the table's memo, in any
  // letter case.
  TableSwap(std::string folder, std::string dbf, std::string memo, std::string newDbf, std::string newMemo,
            std::vector<std::string> oldMemos, bool oldTable);

  // Raises the rename or sync error that stopped it; the old files are then
  // back in place unless settled() is false.
  void run(const NameStep& step);
  // The new pair is whole under the table's names (a failure after that,
  // removing the old files or syncing the folder, leaves them to the next
  // replacement).
  bool committed() const { return committed_; }
  // False when putting the old files back failed as well: the names left,
  // temporaries included, are then finishInterrupted's.
  bool settled() const { return settled_; }

 private:
  void replaceOld(SwapSteps& s);
  void placeNew(SwapSteps& s);

  std::string folder_, dbf_, memo_, newDbf_, newMemo_;
  std::vector<std::string> oldMemos_;
  bool oldTable_;
  bool committed_ = false;
  bool settled_ = true;
};

// Before a replacement touches the table at dbfPath (its folder and file in
// any letter case): finishes what a killed swap, or one whose failure could
// not be undone, left, under the old DBF's lock. Raises the engine's lock
// error when a running replacement holds it, its rename or write error
// when a name cannot be changed.
void finishInterrupted(const std::string& dbfPath, const NameStep& step);

// The names in folder equal to name when letter case is ignored, each with
// prefix (the folder as the table's path spells it) before it.
std::vector<std::string> namesIgnoringCase(const std::string& folder, const std::string& prefix,
                                           const std::string& name);
// A regular file stands under the name itself (a link is not followed).
bool regularFileAt(const std::string& path, struct stat* st = nullptr);

// The replacement's errors: the file in use by another program, and a
// create, write or rename that failed (what: "Rename error" ...).
[[noreturn]] void raiseInUse(const std::string& file);
[[noreturn]] void raiseReplaceFailure(const std::string& what, const std::string& file, int os);

}  // namespace vorel::platform::dbf
