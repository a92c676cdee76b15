#include "platform/dbf/table_replacement.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/dbf/temporary_files.hpp"
#include "platform/table/table_error.hpp"

namespace vorel::platform::dbf {

namespace {

const char* const kDriver = "DBFNTX";

// Puts a new file that was written through other descriptors on the disk
// and, when `of` is given, gives it the owner, group and permission bits of
// the file it replaces: the stations that wrote the old one must write the
// new one too, whoever ran the copy. Only a privileged run can give a file
// away; any other keeps the group where it may, and the bits always. All of
// it goes through a descriptor of the file itself: a link put under its
// name meanwhile is not followed.
void settleNewFile(const std::string& path, const struct stat* of) {
  TableFile f;
  if (!f.openUnlinked(path)) raiseReplaceFailure("Write error", path, errno);
  f.sync();
  if (!of) return;
  const int fd = f.descriptor();
  if (::fchown(fd, of->st_uid, of->st_gid) != 0) (void)!::fchown(fd, static_cast<uid_t>(-1), of->st_gid);
  if (::fchmod(fd, of->st_mode & 07777) != 0) raiseReplaceFailure("Write error", path, errno);
}

std::string tablePath(const std::string& name) {
  std::string path = withDefaultExtension(name, ".dbf");
  for (auto& c : path)
    if (c == '\\') c = '/';
  return path;
}

}  // namespace

void TableReplacement::recover(const std::string& target, const NameStep& step) {
  finishInterrupted(tablePath(target), step);
}

TableReplacement::TableReplacement(const std::string& name, NameStep step) : step_(std::move(step)) {
  const std::string path = tablePath(name);
  // Under the lock of the old files, before anything here looks at them.
  finishInterrupted(path, step_);
  target_ = findFileIgnoringCase(path);
  const std::size_t slash = target_.find_last_of('/');
  folder_ = slash == std::string::npos ? "." : target_.substr(0, slash == 0 ? 1 : slash);
  prefix_ = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  targetMemo_ = memoPathFor(target_);
  tempDbf_ = prefix_ + "~" + file;
  tempMemo_ = memoPathFor(tempDbf_);

  // The old table is held by the file its name holds, never through a link:
  // a link in the table's place is replaced by the new copy and what it
  // points to is neither locked nor touched.
  if (!held_.openUnlinked(target_) && errno != ENOENT && errno != ELOOP) {
    // A folder, a FIFO or a device under the table's name is nobody's
    // table to replace: it is named and left where it stands.
    const int os = errno;
    raiseTableError(gen::Open, held_.openSubCode(), kDriver, "Open error: " + held_.failureText(os), "REPLACE", target_,
                    os);
  }
  if (held_.isOpen() && !held_.lockRange(kOpenLockOffset, 1, true)) raiseInUse(target_);
  claimTemporary();
  // From here on the temporaries are this replacement's to remove.
  listed_ = listTemporary(tempDbf_);
  if (listed_ && !listTemporary(tempMemo_)) {
    unlistTemporary(tempDbf_);
    listed_ = false;
  }
  if (!listed_) {
    removeTemporaries();
    raiseReplaceFailure("Create error", tempDbf_, ENFILE);
  }
}

void TableReplacement::claimTemporary() {
  // Anyone who can write to the folder can put something under the
  // temporary's name before the run: the temporary is always a file this
  // replacement made itself (O_EXCL, no link followed). What stands there is
  // another replacement's while that one holds its file lock; otherwise it
  // is a stale one (a run that was killed) or was planted, and its name is
  // removed, never followed, before the temporary is made anew.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (tempHeld_.createNew(tempDbf_)) {
      if (!tempHeld_.lockRange(kLockBase, kLockSpan, true)) raiseInUse(target_);
      // The memo is made by the engine's create, under the DBF's lock: what
      // stands under its name now goes first, as it is no one's.
      struct stat st {};
      if (::lstat(tempMemo_.c_str(), &st) == 0 && ::unlink(tempMemo_.c_str()) != 0)
        raiseReplaceFailure("Create error", tempMemo_, errno);
      return;
    }
    if (errno != EEXIST) raiseReplaceFailure("Create error", tempDbf_, errno);
    TableFile standing;
    if (standing.openUnlinked(tempDbf_)) {
      if (!standing.lockRange(kLockBase, kLockSpan, true)) raiseInUse(target_);
      // Removed while held, and only when the name still holds the file
      // held: a replacement that made its own in between keeps it.
      struct stat held {
      }, named{};
      if (::fstat(standing.descriptor(), &held) == 0 && ::lstat(tempDbf_.c_str(), &named) == 0 &&
          held.st_dev == named.st_dev && held.st_ino == named.st_ino && ::unlink(tempDbf_.c_str()) != 0)
        raiseReplaceFailure("Create error", tempDbf_, errno);
      continue;
    }
    if (errno == ENOENT) continue;  // gone meanwhile
    // A link, a folder, a FIFO, a device: its name only is removed.
    if (::unlink(tempDbf_.c_str()) != 0 && errno != ENOENT) raiseReplaceFailure("Create error", tempDbf_, errno);
  }
  raiseReplaceFailure("Create error", tempDbf_, EEXIST);
}

TableReplacement::~TableReplacement() {
  if (!committed_ && settled_ && tempHeld_.isOpen()) removeTemporaries();
}

void TableReplacement::removeTemporaries() {
  ::unlink(tempMemo_.c_str());
  ::unlink(tempDbf_.c_str());
  if (listed_) {
    unlistTemporary(tempDbf_);
    unlistTemporary(tempMemo_);
    listed_ = false;
  }
}

void TableReplacement::startWriteback() {
  if (!tempHeld_.isOpen()) return;
  std::vector<int> files{tempHeld_.descriptor()};
  if (tempMemoSeen_.isOpen() || tempMemoSeen_.openUnlinked(tempMemo_)) files.push_back(tempMemoSeen_.descriptor());
  syncer_.request(files);
}

void TableReplacement::commit() {
  // What the syncs while the copy was written met is this commit's failure:
  // the syncs below may no longer be told of it.
  const BackgroundSync::Outcome early = syncer_.finish();
  const bool memoFailed = early.error != 0 && early.descriptor == tempMemoSeen_.descriptor();
  tempMemoSeen_.close();
  if (early.error != 0) raiseReplaceFailure("Write error", memoFailed ? tempMemo_ : tempDbf_, early.error);
  const bool newMemo = regularFileAt(tempMemo_);

  // Every memo of the table's name, whatever its letter case: a stale one
  // beside the new pair would be found by readers that ignore case.
  const std::vector<std::string> oldMemos = namesIgnoringCase(folder_, prefix_, targetMemo_.substr(prefix_.size()));

  // Owner, group and mode of the old pair, as held (a link in the table's
  // place gives nothing): the old memo's for the new memo (the DBF's when
  // the old table had none).
  struct stat oldDbf {};
  const bool hadDbf = held_.isOpen() && ::fstat(held_.descriptor(), &oldDbf) == 0;
  settleNewFile(tempDbf_, hadDbf ? &oldDbf : nullptr);
  if (newMemo) {
    struct stat oldMemo {};
    bool hadMemo = hadDbf && regularFileAt(targetMemo_, &oldMemo);
    for (std::size_t i = 0; hadDbf && !hadMemo && i < oldMemos.size(); ++i)
      hadMemo = regularFileAt(oldMemos[i], &oldMemo);
    settleNewFile(tempMemo_, hadDbf ? (hadMemo ? &oldMemo : &oldDbf) : nullptr);
  }
  // Once under the table's name the new copy is held as the old one was, so
  // that no station opens it, and no second replacement takes it for an old
  // table, before the swap is through.
  if (!tempHeld_.lockRange(kOpenLockOffset, 1, true)) raiseInUse(target_);

  SignalHold hold;
  TableSwap swap(folder_, target_, targetMemo_, tempDbf_, newMemo ? tempMemo_ : std::string(), oldMemos,
                 held_.isOpen());
  // The temporaries are no longer this replacement's to remove once they
  // are in place, or once a failed swap left them for the next replacement.
  const auto settle = [&] {
    committed_ = swap.committed();
    settled_ = swap.settled();
    if ((committed_ || !settled_) && listed_) {
      unlistTemporary(tempDbf_);
      unlistTemporary(tempMemo_);
      listed_ = false;
    }
  };
  try {
    swap.run(step_);
  } catch (const Error&) {
    settle();
    throw;
  }
  settle();
}

}  // namespace vorel::platform::dbf
