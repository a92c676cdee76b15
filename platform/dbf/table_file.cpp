#include "platform/dbf/table_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/table/table_error.hpp"

namespace vorel::platform::dbf {

namespace {

// A table file is a regular file: a folder, a FIFO or a device opened under
// its name is closed again. Its errno says which (EISDIR for a folder, EINVAL
// for the others); notRegular tells the caller.
bool keepOnlyRegular(int& fd, bool& notRegular) {
  notRegular = false;
  if (fd < 0) return false;
  struct stat st {};
  const bool known = ::fstat(fd, &st) == 0;
  if (known && S_ISREG(st.st_mode)) return true;
  const int why = !known ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  ::close(fd);
  fd = -1;
  notRegular = known;
  errno = why;
  return false;
}

// Reads and writes of a file known to be a regular one wait again: false
// with errno set when its flags cannot be changed.
bool blockingAgain(int fd) {
  const int now = ::fcntl(fd, F_GETFL);
  return now >= 0 && ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK) == 0;
}

// Opens without waiting: the open of a FIFO for reading waits for a writer
// (for ever, in an unattended run) and a device's may wait for the device.
// The flag goes once the file is known to be a regular one.
bool openRegular(int& fd, const std::string& path, int flags, bool& notRegular) {
  fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
  if (!keepOnlyRegular(fd, notRegular)) {
    notRegular = notRegular || errno == EISDIR;  // a folder is refused by the open itself for writing
    return false;
  }
  (void)blockingAgain(fd);
  return true;
}

}  // namespace

TableFile::~TableFile() { close(); }

TableFile::TableFile(TableFile&& o) noexcept : fd_(o.fd_), readOnly_(o.readOnly_), path_(std::move(o.path_)) {
  o.fd_ = -1;
}

TableFile& TableFile::operator=(TableFile&& o) noexcept {
  if (this != &o) {
    close();
    fd_ = o.fd_;
    readOnly_ = o.readOnly_;
    path_ = std::move(o.path_);
    o.fd_ = -1;
  }
  return *this;
}

bool TableFile::open(const std::string& path, bool readOnly) {
  close();
  if (!openRegular(fd_, path, readOnly ? O_RDONLY : O_RDWR, notRegular_)) return false;
  readOnly_ = readOnly;
  path_ = path;
  return true;
}

bool TableFile::openUnlinked(const std::string& path) {
  close();
  if (!openRegular(fd_, path, O_RDWR | O_NOFOLLOW, notRegular_)) return false;
  readOnly_ = false;
  path_ = path;
  return true;
}

bool TableFile::createNew(const std::string& path) {
  close();
  notRegular_ = false;
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd_ < 0) return false;
  readOnly_ = false;
  path_ = path;
  return true;
}

bool TableFile::create(const std::string& path) {
  close();
  notRegular_ = false;
  // The folders of the tables are shared: whoever may write there may put a
  // link under a table's name, and a create that followed it would empty and
  // write the file it points to (any file, for a run as root). Nor does it
  // wait on a device or FIFO that stands under the name.
  const int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  fd_ = ::open(path.c_str(), flags, 0666);
  if (fd_ < 0 && errno == ELOOP) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return false;
    fd_ = ::open(path.c_str(), flags | O_EXCL, 0666);
  }
  if (fd_ < 0) {
    notRegular_ = errno == EISDIR;
    return false;
  }
  readOnly_ = false;
  path_ = path;
  // Another program may have the file open: its bytes are emptied only once
  // this open holds the file alone, so a create that loses the race leaves
  // the other program's table as it was.
  int failure = 0;
  if (!keepOnlyRegular(fd_, notRegular_))
    failure = errno;
  else if (!blockingAgain(fd_))
    failure = errno;
  else if (!lockRange(kOpenLockOffset, 1, true))
    failure = EWOULDBLOCK;
  else if (::ftruncate(fd_, 0) != 0)
    failure = errno;
  if (failure != 0) {
    close();
    errno = failure;
    return false;
  }
  return true;
}

int TableFile::openSubCode() const { return notRegular_ ? tableErr::SubNotRegular : tableErr::SubOpen; }

std::string TableFile::failureText(int os) const { return notRegular_ ? "not a regular file" : std::strerror(os); }

void TableFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::uint64_t TableFile::size() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

std::size_t TableFile::readAt(std::uint64_t offset, void* buf, std::size_t n) const {
  std::size_t done = 0;
  auto* p = static_cast<char*>(buf);
  while (done < n) {
    ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      raiseTableError(gen::Read, tableErr::SubRead, "DBFNTX", std::string("Read error: ") + std::strerror(errno),
                      "READ", path_, errno);
    }
    if (r == 0) break;
    done += static_cast<std::size_t>(r);
  }
  return done;
}

void TableFile::writeAt(std::uint64_t offset, const void* buf, std::size_t n) {
  if (readOnly_)
    raiseTableError(gen::Write, tableErr::SubReadOnly, "DBFNTX", "Write to a table opened read-only", "WRITE", path_);
  std::size_t done = 0;
  auto* p = static_cast<const char*>(buf);
  while (done < n) {
    ssize_t r = ::pwrite(fd_, p + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      raiseTableError(gen::Write, tableErr::SubWrite, "DBFNTX", std::string("Write error: ") + std::strerror(errno),
                      "WRITE", path_, errno);
    }
    done += static_cast<std::size_t>(r);
  }
}

void TableFile::truncate(std::uint64_t size) {
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
    raiseTableError(gen::Write, tableErr::SubWrite, "DBFNTX", std::string("Write error: ") + std::strerror(errno),
                    "TRUNCATE", path_, errno);
}

void TableFile::sync() {
  if (fd_ >= 0 && ::fdatasync(fd_) != 0)
    raiseTableError(gen::Write, tableErr::SubWrite, "DBFNTX", std::string("Write error: ") + std::strerror(errno),
                    "SYNC", path_, errno);
}

namespace {

struct flock rangeOf(short type, std::uint64_t offset, std::uint64_t length) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;  // required for open-file-description locks
  return fl;
}

}  // namespace

bool TableFile::lockRange(std::uint64_t offset, std::uint64_t length, bool exclusive) {
  // A read-only descriptor cannot hold a write lock; the open mode lock of a
  // read-only exclusive open falls back to a read lock.
  short type = exclusive && !readOnly_ ? F_WRLCK : F_RDLCK;
  struct flock fl = rangeOf(type, offset, length);
  while (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) {
    if (errno == EINTR) continue;
    return false;
  }
  return true;
}

void TableFile::unlockRange(std::uint64_t offset, std::uint64_t length) {
  struct flock fl = rangeOf(F_UNLCK, offset, length);
  ::fcntl(fd_, F_OFD_SETLK, &fl);
}

void TableFile::lockRangeWait(std::uint64_t offset, std::uint64_t length) {
  struct flock fl = rangeOf(readOnly_ ? F_RDLCK : F_WRLCK, offset, length);
  while (::fcntl(fd_, F_OFD_SETLKW, &fl) != 0) {
    if (errno == EINTR) continue;
    raiseTableError(gen::Lock, tableErr::SubLockRequired, "DBFNTX", std::string("Lock error: ") + std::strerror(errno),
                    "LOCK", path_, errno);
  }
}

// --- names ---

namespace {

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool exists(const std::string& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0;
}

}  // namespace

std::string findFileIgnoringCase(const std::string& in) {
  std::string path = in;
  for (auto& c : path)
    if (c == '\\') c = '/';
  if (path.empty() || exists(path)) return path;
  // Walk the components, matching each one against its directory.
  std::string built = path[0] == '/' ? "/" : "";
  std::size_t pos = path[0] == '/' ? 1 : 0;
  while (pos <= path.size()) {
    std::size_t slash = path.find('/', pos);
    std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    pos = slash == std::string::npos ? path.size() + 1 : slash + 1;
    if (part.empty() || part == "." || part == "..") {
      if (!part.empty()) built += part + "/";
      continue;
    }
    std::string candidate = built + part;
    if (!exists(candidate)) {
      std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(built.empty() ? "." : built.c_str()), ::closedir);
      if (!dir) return path;
      bool matched = false;
      while (dirent* e = ::readdir(dir.get())) {
        if (equalIgnoringCase(e->d_name, part)) {
          candidate = built + e->d_name;
          matched = true;
          break;
        }
      }
      if (!matched) return path;
    }
    built = candidate;
    if (pos <= path.size()) built += "/";
  }
  return built;
}

std::string withDefaultExtension(const std::string& path, const std::string& ext) {
  std::size_t slash = path.find_last_of("/\\");
  std::size_t dot = path.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return path;
  return path + ext;
}

std::string memoPathFor(const std::string& dbfPath) {
  std::size_t slash = dbfPath.find_last_of("/\\");
  std::size_t dot = dbfPath.find_last_of('.');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  bool upperExt = hasExt && dot + 1 < dbfPath.size();
  if (hasExt)
    for (std::size_t i = dot + 1; i < dbfPath.size(); ++i)
      if (std::islower(static_cast<unsigned char>(dbfPath[i]))) upperExt = false;
  return replaceExtension(dbfPath, upperExt ? ".DBT" : ".dbt");
}

std::string replaceExtension(const std::string& path, const std::string& ext) {
  std::size_t slash = path.find_last_of("/\\");
  std::size_t dot = path.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return path.substr(0, dot) + ext;
  return path + ext;
}

}  // namespace vorel::platform::dbf
