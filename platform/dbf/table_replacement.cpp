#include "platform/dbf/table_replacement.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/dbf/temporary_files.hpp"
#include "platform/table/table_error.hpp"

namespace vorel::platform::dbf {

namespace {

const char* const kDriver = "DBFNTX";

bool existsAt(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0;
}

std::string lowerText(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

[[noreturn]] void inUse(const std::string& file) {
  raiseTableError(gen::Lock, tableErr::SubLockRequired, kDriver, "File in use by another program", "REPLACE", file,
                  EWOULDBLOCK);
}

[[noreturn]] void writeFailed(const std::string& what, const std::string& file, int os) {
  raiseTableError(gen::Write, tableErr::SubWrite, kDriver, what + ": " + std::strerror(os), "REPLACE", file, os);
}

// Puts a file that was written through other descriptors on the disk.
void syncFile(const std::string& path) {
  TableFile f;
  if (!f.open(path, true)) writeFailed("Write error", path, errno);
  f.sync();
}

void syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the renames stand; only their durability is unconfirmed
  const int rc = ::fsync(fd);
  const int os = errno;
  ::close(fd);
  if (rc != 0) writeFailed("Write error", folder, os);
}

// Gives a new file the owner, group and permission bits of the file it
// replaces: the stations that wrote the old one must write the new one too,
// whoever ran the copy. Only a privileged run can give a file away; any other
// keeps the group where it may, and the bits always.
void takeOwnership(const std::string& path, const struct stat& of) {
  if (::chown(path.c_str(), of.st_uid, of.st_gid) != 0) (void)!::chown(path.c_str(), static_cast<uid_t>(-1), of.st_gid);
  if (::chmod(path.c_str(), of.st_mode & 07777) != 0) writeFailed("Write error", path, errno);
}

}  // namespace

TableReplacement::TableReplacement(const std::string& name) {
  std::string path = withDefaultExtension(name, ".dbf");
  for (auto& c : path)
    if (c == '\\') c = '/';
  target_ = findFileIgnoringCase(path);
  const std::size_t slash = target_.find_last_of('/');
  folder_ = slash == std::string::npos ? "." : target_.substr(0, slash == 0 ? 1 : slash);
  prefix_ = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  targetMemo_ = memoPathFor(target_);
  tempDbf_ = prefix_ + "~" + file;
  tempMemo_ = memoPathFor(tempDbf_);

  if (existsAt(target_)) {
    if (!held_.open(target_, false))
      raiseTableError(gen::Open, tableErr::SubOpen, kDriver, std::string("Open error: ") + std::strerror(errno),
                      "REPLACE", target_, errno);
    if (!held_.lockRange(kOpenLockOffset, 1, true)) inUse(target_);
  }
  // The temporary is only opened here, never emptied: it may be another
  // replacement's, which its file lock then shows.
  const int fd = ::open(tempDbf_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) writeFailed("Create error", tempDbf_, errno);
  ::close(fd);
  if (!tempHeld_.open(tempDbf_, false))
    raiseTableError(gen::Create, tableErr::SubCreate, kDriver, std::string("Create error: ") + std::strerror(errno),
                    "REPLACE", tempDbf_, errno);
  if (!tempHeld_.lockRange(kLockBase, kLockSpan, true)) inUse(target_);
  // From here on the temporaries are this replacement's to remove.
  listed_ = listTemporary(tempDbf_);
  if (listed_ && !listTemporary(tempMemo_)) {
    unlistTemporary(tempDbf_);
    listed_ = false;
  }
  if (!listed_) {
    removeTemporaries();
    writeFailed("Create error", tempDbf_, ENFILE);
  }
}

TableReplacement::~TableReplacement() {
  if (!committed_ && tempHeld_.isOpen()) removeTemporaries();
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

void TableReplacement::commit() {
  const bool newMemo = existsAt(tempMemo_);
  syncFile(tempDbf_);
  if (newMemo) syncFile(tempMemo_);

  // Every memo of the table's name, whatever its letter case: a stale one
  // beside the new pair would be found by readers that ignore case.
  std::vector<std::string> oldMemos;
  {
    const std::string wanted = lowerText(targetMemo_.substr(prefix_.size()));
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder_.c_str()), ::closedir);
    if (dir)
      while (dirent* e = ::readdir(dir.get()))
        if (lowerText(e->d_name) == wanted && prefix_ + e->d_name != targetMemo_)
          oldMemos.push_back(prefix_ + e->d_name);
  }

  // Owner, group and mode of the old pair: the old memo's for the new memo
  // (the DBF's when the old table had none).
  struct stat oldDbf {};
  if (::stat(target_.c_str(), &oldDbf) == 0) {
    takeOwnership(tempDbf_, oldDbf);
    if (newMemo) {
      struct stat oldMemo {};
      const bool hadMemo = ::stat(targetMemo_.c_str(), &oldMemo) == 0 ||
                           (!oldMemos.empty() && ::stat(oldMemos.front().c_str(), &oldMemo) == 0);
      takeOwnership(tempMemo_, hadMemo ? oldMemo : oldDbf);
    }
  }

  SignalHold hold;
  if (newMemo && std::rename(tempMemo_.c_str(), targetMemo_.c_str()) != 0)
    writeFailed("Rename error", targetMemo_, errno);
  if (!newMemo) ::unlink(targetMemo_.c_str());
  for (const std::string& m : oldMemos) ::unlink(m.c_str());
  if (std::rename(tempDbf_.c_str(), target_.c_str()) != 0) writeFailed("Rename error", target_, errno);
  committed_ = true;
  unlistTemporary(tempDbf_);
  unlistTemporary(tempMemo_);
  listed_ = false;
  syncFolder(folder_);
}

}  // namespace vorel::platform::dbf
