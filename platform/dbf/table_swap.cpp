#include "platform/dbf/table_swap.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/dbf/table_file.hpp"
#include "platform/dbf/temporary_files.hpp"
#include "platform/table/table_error.hpp"

namespace vorel::platform::dbf {

namespace {

const char* const kDriver = "DBFNTX";
const std::string kAsideMark = ".old";

std::string lowerText(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool namePresent(const std::string& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0;
}

std::size_t fileStart(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

// The name an aside was made from.
std::string originalName(const std::string& aside) {
  const std::size_t at = fileStart(aside);
  return aside.substr(0, at) + aside.substr(at + 1, aside.size() - at - 1 - kAsideMark.size());
}

// The new copy's DBF beside a table's DBF.
std::string temporaryOf(const std::string& dbf) {
  const std::size_t at = fileStart(dbf);
  return dbf.substr(0, at) + "~" + dbf.substr(at);
}

}  // namespace

int changeName(const std::string& from, const std::string& to) {
  const int rc = to.empty() ? ::unlink(from.c_str()) : std::rename(from.c_str(), to.c_str());
  return rc == 0 ? 0 : errno;
}

std::string asideName(const std::string& path) { return temporaryOf(path) + kAsideMark; }

bool regularFileAt(const std::string& p, struct stat* st) {
  struct stat own {};
  if (!st) st = &own;
  return ::lstat(p.c_str(), st) == 0 && S_ISREG(st->st_mode);
}

std::vector<std::string> namesIgnoringCase(const std::string& folder, const std::string& prefix,
                                           const std::string& name) {
  std::vector<std::string> out;
  const std::string wanted = lowerText(name);
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (dir)
    while (dirent* e = ::readdir(dir.get()))
      if (lowerText(e->d_name) == wanted) out.push_back(prefix + e->d_name);
  return out;
}

void raiseInUse(const std::string& file) {
  raiseTableError(gen::Lock, tableErr::SubLockRequired, kDriver, "File in use by another program", "REPLACE", file,
                  EWOULDBLOCK);
}

void raiseReplaceFailure(const std::string& what, const std::string& file, int os) {
  raiseTableError(gen::Write, tableErr::SubWrite, kDriver, what + ": " + std::strerror(os), "REPLACE", file, os);
}

// The steps of one swap or recovery, through the step given; the first
// failure is kept, to be named when what failed is a sequence of steps.
class SwapSteps {
 public:
  SwapSteps(const std::string& folder, const NameStep& step) : folder_(folder), step_(step) {}

  int rename(const std::string& from, const std::string& to) { return note(from, change(from, to)); }
  // A name already gone counts as removed.
  int remove(const std::string& name) {
    const int os = change(name, {});
    return note(name, os == ENOENT ? 0 : os);
  }
  // Puts the renames so far on the disk before any that follows. A folder
  // that cannot be opened gives nothing to sync.
  int sync() {
    const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    const int os = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return note(folder_, os);
  }
  [[noreturn]] void raiseFirst(const char* what) const { raiseReplaceFailure(what, failedFile_, failedOs_); }

  // Puts the old files back: the new DBF, if it came in, back under its
  // temporary name, the old memos, and once they are on the disk the old
  // DBF. A memo aside thus never outlives the DBF aside that tells it is
  // old, and the table's DBF never stands with a memo of another copy.
  // False when a step failed, what is left being the next recovery's.
  bool putBack(const std::string& dbf, const std::string& dbfAside, const std::vector<std::string>& memoAsides,
               bool newIn) {
    if (newIn && (rename(dbf, temporaryOf(dbf)) != 0 || sync() != 0)) return false;
    bool back = true;
    for (const std::string& a : memoAsides) back = rename(a, originalName(a)) == 0 && back;
    if (!back || sync() != 0) return false;
    return rename(dbfAside, dbf) == 0 && sync() == 0;
  }
  // The old files go once the new pair is whole: the memos, once the new
  // DBF is on the disk (synced: its rename is, else a recovery would put
  // the old DBF back without them), and the DBF once all that came before
  // is on the disk, since memos aside without their DBF aside are taken for
  // leftovers. What cannot be removed is left for the next replacement to
  // finish; a failed sync raises.
  void removeOld(const std::string& dbfAside, const std::vector<std::string>& memoAsides, bool synced) {
    bool gone = true;
    if (!memoAsides.empty()) {
      if (!synced && sync() != 0) raiseFirst("Write error");
      for (const std::string& a : memoAsides) gone = remove(a) == 0 && gone;
    }
    if (!gone) return;
    if (sync() != 0) raiseFirst("Write error");
    (void)remove(dbfAside);
  }

 private:
  int change(const std::string& from, const std::string& to) const {
    return step_ ? step_(from, to) : changeName(from, to);
  }
  int note(const std::string& file, int os) {
    if (os != 0 && failedOs_ == 0) {
      failedOs_ = os;
      failedFile_ = file;
    }
    return os;
  }
  const std::string& folder_;
  const NameStep& step_;
  std::string failedFile_;
  int failedOs_ = 0;
};

TableSwap::TableSwap(std::string folder, std::string dbf, std::string memo, std::string newDbf, std::string newMemo,
                     std::vector<std::string> oldMemos, bool oldTable)
    : folder_(std::move(folder)),
      dbf_(std::move(dbf)),
      memo_(std::move(memo)),
      newDbf_(std::move(newDbf)),
      newMemo_(std::move(newMemo)),
      oldMemos_(std::move(oldMemos)),
      oldTable_(oldTable) {}

void TableSwap::run(const NameStep& step) {
  SwapSteps s(folder_, step);
  if (oldTable_)
    replaceOld(s);
  else
    placeNew(s);
  if (s.sync() != 0) s.raiseFirst("Write error");
}

void TableSwap::replaceOld(SwapSteps& s) {
  // A name of the memo that holds no file (a link) is no memo of the old
  // table: it is replaced or removed with the new pair in place, as a
  // leftover.
  std::vector<std::string> memos, leftovers;
  for (const std::string& m : oldMemos_) (regularFileAt(m) ? memos : leftovers).push_back(m);

  // Each group of steps is on the disk before the next begins: a recovery
  // after a crash then finds them as a kill would have left them.
  const std::string dbfAside = asideName(dbf_);
  if (const int os = s.rename(dbf_, dbfAside)) raiseReplaceFailure("Rename error", dbf_, os);
  std::vector<std::string> memoAsides;
  bool newIn = false;
  const auto failed = [&](const char* what, const std::string& file, int os) {
    settled_ = s.putBack(dbf_, dbfAside, memoAsides, newIn);
    raiseReplaceFailure(what, file, os);
  };
  // A memo aside on the disk without its DBF aside would be taken for a
  // leftover.
  if (!memos.empty())
    if (const int os = s.sync()) failed("Write error", folder_, os);
  for (const std::string& m : memos) {
    if (const int os = s.rename(m, asideName(m))) failed("Rename error", m, os);
    memoAsides.push_back(asideName(m));
  }
  if (const int os = s.sync()) failed("Write error", folder_, os);
  if (const int os = s.rename(newDbf_, dbf_)) failed("Rename error", dbf_, os);
  newIn = true;
  if (!newMemo_.empty()) {
    // Without the sync the memo's rename could reach the disk before the
    // DBF's, and a recovery take the new memo for the old table's.
    if (const int os = s.sync()) failed("Write error", folder_, os);
    if (const int os = s.rename(newMemo_, memo_)) failed("Rename error", memo_, os);
  }
  committed_ = true;
  for (const std::string& l : leftovers)
    if (newMemo_.empty() || l != memo_) (void)s.remove(l);
  s.removeOld(dbfAside, memoAsides, !newMemo_.empty());
}

void TableSwap::placeNew(SwapSteps& s) {
  // The memo on the disk first: a DBF that came in without it would have
  // its memo taken for a stale temporary.
  if (!newMemo_.empty()) {
    if (const int os = s.rename(newMemo_, memo_)) raiseReplaceFailure("Rename error", memo_, os);
    if (const int os = s.sync()) {
      (void)s.rename(memo_, newMemo_);
      raiseReplaceFailure("Write error", folder_, os);
    }
  }
  if (const int os = s.rename(newDbf_, dbf_)) {
    // Back under its temporary name, the new memo goes with the copy.
    if (!newMemo_.empty()) (void)s.rename(memo_, newMemo_);
    raiseReplaceFailure("Rename error", dbf_, os);
  }
  committed_ = true;
  // Every other memo of the table's name, whatever its letter case: a stale
  // one beside the new pair would be found by readers that ignore case.
  for (const std::string& m : oldMemos_)
    if (newMemo_.empty() || m != memo_) (void)s.remove(m);
}

void finishInterrupted(const std::string& dbfPath, const NameStep& step) {
  const std::size_t slash = dbfPath.find_last_of('/');
  const std::string file = dbfPath.substr(fileStart(dbfPath));
  const std::string folder =
      slash == std::string::npos ? "." : findFileIgnoringCase(slash == 0 ? "/" : dbfPath.substr(0, slash));
  const std::string prefix = slash == std::string::npos ? std::string() : folder == "/" ? folder : folder + "/";
  // The memos first: a memo aside is made after its DBF aside and removed
  // before it, so that a running swap whose memos are seen here has its
  // DBF aside seen too, and its lock met.
  std::vector<std::string> memoAsides = namesIgnoringCase(folder, prefix, asideName(memoPathFor(file)));
  const std::vector<std::string> dbfAsides = namesIgnoringCase(folder, prefix, asideName(file));
  if (dbfAsides.empty() && memoAsides.empty()) return;

  SignalHold hold;
  SwapSteps s(folder, step);
  // Only files are put back or taken for old ones; anything else under
  // those names (a link someone put there) is no table's, and its name goes.
  for (auto it = memoAsides.begin(); it != memoAsides.end();)
    if (regularFileAt(*it)) {
      ++it;
    } else {
      if (s.remove(*it) != 0) s.raiseFirst("Rename error");
      it = memoAsides.erase(it);
    }

  for (const std::string& aside : dbfAsides) {
    const std::string dbf = originalName(aside);
    // A swap still running holds the old DBF, under whichever name.
    TableFile held;
    if (!held.openUnlinked(aside)) {
      if (errno == ENOENT) continue;
      if (errno != ELOOP && errno != EISDIR)
        raiseTableError(gen::Open, tableErr::SubOpen, kDriver, std::string("Open error: ") + std::strerror(errno),
                        "REPLACE", aside, errno);
      if (s.remove(aside) != 0) s.raiseFirst("Rename error");
      continue;
    }
    if (!held.lockRange(kOpenLockOffset, 1, true)) raiseInUse(dbf);
    const std::string newDbf = temporaryOf(dbf);
    if (namePresent(newDbf) || !regularFileAt(dbf)) {
      // Nothing new came in: the old pair comes back, and the killed
      // swap's copy goes (its lock, held here, keeps any other swap out).
      if (!s.putBack(dbf, aside, memoAsides, false)) s.raiseFirst("Rename error");
      (void)s.remove(memoPathFor(newDbf));
      (void)s.remove(newDbf);
    } else {
      // The new DBF is in: its memo follows if it has not, the old files go.
      const std::string newMemo = memoPathFor(newDbf);
      if (regularFileAt(newMemo) && s.rename(newMemo, memoPathFor(dbf)) != 0) s.raiseFirst("Rename error");
      // What the killed swap renamed may not be on the disk yet.
      s.removeOld(aside, memoAsides, false);
      if (s.sync() != 0) s.raiseFirst("Write error");
    }
    memoAsides.clear();
  }
  if (memoAsides.empty()) return;
  // Memos aside without their DBF aside are what a removal of the old files
  // left, or were put there by someone else: no swap puts them back. A
  // replacement of the table that is under way (it holds the table's DBF)
  // is not disturbed.
  const std::string dbf = findFileIgnoringCase(dbfPath);
  TableFile held;
  if (held.openUnlinked(dbf) && !held.lockRange(kOpenLockOffset, 1, true)) raiseInUse(dbf);
  for (const std::string& a : memoAsides)
    if (s.remove(a) != 0) s.raiseFirst("Rename error");
}

}  // namespace vorel::platform::dbf
