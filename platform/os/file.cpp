/*
 * Maps names written in any letter case and with either separator to real files, and wraps POSIX
 * descriptors so that failures are raised as Error. Names go through erpPath and findFile first;
 * creating and appending fall back to the name as given when nothing matches, and open it through
 * openUnfollowed. File owns one descriptor and keeps the resolved path for its error messages.
 * Reads and writes carry on after short or interrupted calls.
 */
#include "platform/os/file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/error/error.hpp"
#include "platform/settings/settings.hpp"
#include "platform/value/text.hpp"

namespace vorel::platform {
namespace {

// The caller passes errno as a value straight after the failed call, because the string building
// here could change it.
[[noreturn]] void raiseOs(int genCode, const char* what, std::string_view path, int err) {
  Error e(genCode, 0, "BASE", std::string(what) + ": " + std::strerror(err), what);
  e.fileName = std::string(path);
  e.osCode = err;
  throw e;
}

// stat follows links, so a link whose target is gone counts as not existing.
bool exists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

// The entry of dir whose name equals name ignoring case; "" when none.
std::string matchInDir(const std::string& dir, std::string_view name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string found;
  while (dirent* e = ::readdir(d)) {
    if (equalsNoCase(e->d_name, name)) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

// Opens a file that is made or written by name (a log, a run's file) in a
// folder others may write to: a symbolic link put under the name is never
// followed, or the run would write wherever it points (any file, for a run
// as root), nor is a FIFO or a device waited on (a FIFO's open for writing
// waits for a reader, for ever in an unattended run). Such a name is
// removed and a file of the name made in its place.
int openUnfollowed(const std::string& path, int flags) {
  flags |= O_NOFOLLOW | O_NONBLOCK;
  int fd = ::open(path.c_str(), flags, 0644);
  // ENXIO: a FIFO no one reads.
  bool replace = fd < 0 && (errno == ELOOP || errno == ENXIO);
  if (fd >= 0) {
    // A FIFO opened for reading and writing, as File does in Create mode, opens on Linux even
    // without a reader. The kind is therefore checked on the descriptor just opened, not on the
    // name.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
      ::close(fd);
      fd = -1;
      replace = true;
    }
  }
  // O_EXCL makes the second open fail if the name was taken again after the unlink. A failed
  // unlink leaves fd at -1 and its errno for the caller's message. ENOENT means the name is
  // already gone, which serves as well.
  if (replace && (::unlink(path.c_str()) == 0 || errno == ENOENT))
    fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0644);
  if (fd >= 0) {
    // O_NONBLOCK was wanted for the open alone; the caller gets an ordinary blocking descriptor.
    const int now = ::fcntl(fd, F_GETFL);
    if (now >= 0) ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
  }
  return fd;
}

void writeAll(int fd, const void* buf, std::size_t n, std::string_view path) {
  auto p = static_cast<const char*>(buf);
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      raiseOs(gen::Write, "write error", path, errno);
    }
    // write may take fewer bytes than asked, so the next turn sends the rest.
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

}  // namespace

std::string erpPath(std::string_view path) {
  std::string p(path);
  for (auto& c : p)
    if (c == '\\') c = '/';
  return p;
}

std::optional<std::string> findFile(std::string_view path) {
  std::string p = erpPath(path);
  if (p.empty()) return std::nullopt;
  if (exists(p)) return p;
  // Walk the components, mending the case of each one that does not exist.
  std::string built;
  std::size_t i = 0;
  if (p[0] == '/') {
    built = "/";
    i = 1;
  }
  // For "Data/m001.dbf" stored as DATA/M001.DBF, the first turn makes built "DATA/" and the second
  // "DATA/M001.DBF". A doubled or trailing slash yields an empty component, which is skipped.
  while (i <= p.size()) {
    std::size_t slash = p.find('/', i);
    if (slash == std::string::npos) slash = p.size();
    std::string_view comp = std::string_view(p).substr(i, slash - i);
    if (!comp.empty()) {
      std::string candidate = built + std::string(comp);
      if (comp != "." && comp != ".." && !exists(candidate)) {
        std::string match = matchInDir(built.empty() ? "." : built, comp);
        if (match.empty()) return std::nullopt;
        candidate = built + match;
      }
      built = candidate;
      if (slash < p.size()) built += '/';
    }
    i = slash + 1;
  }
  return exists(built) ? std::optional<std::string>(built) : std::nullopt;
}

bool fileExists(std::string_view path) { return findFile(path).has_value(); }

std::optional<std::string> findFileOnPath(std::string_view name) {
  std::string n = erpPath(name);
  if (n.find('/') != std::string::npos) return findFile(n);
  auto in = [&n](std::string_view folder) -> std::optional<std::string> {
    std::string f = erpPath(alltrimView(folder));
    if (f.empty()) return findFile(n);
    if (f.back() != '/') f += '/';
    return findFile(f + n);
  };
  if (auto found = in(setting(Set::Default).textOr(""))) return found;
  std::string path = setting(Set::Path).textOr("");
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of(";,", start);
    if (end == std::string::npos) end = path.size();
    std::string_view folder = std::string_view(path).substr(start, end - start);
    // Blank entries are skipped because the lambda would take them as the current folder:
    // "DATA;;LIBS" tries DATA and LIBS only.
    if (!alltrimView(folder).empty())
      if (auto found = in(folder)) return found;
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<std::string> tryReadFile(std::string_view path) {
  auto found = findFile(path);
  if (!found) return std::nullopt;
  int fd = ::open(found->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string out;
  char buf[65536];
  // Reads until read returns 0 instead of relying on a size. A folder can pass findFile and the
  // open, but its read then fails and gives nullopt.
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

std::string readFile(std::string_view path) {
  File f(path, File::Mode::Read);
  std::string out(f.size(), '\0');
  // The count read falls short of the size if the file shrank in between; resize then cuts the
  // zero bytes that were not filled.
  out.resize(f.read(out.data(), out.size()));
  return out;
}

void writeFile(std::string_view path, std::string_view bytes) {
  File f(path, File::Mode::Create);
  f.write(bytes.data(), bytes.size());
}

void appendFile(std::string_view path, std::string_view bytes) {
  auto found = findFile(path);
  std::string p = found ? *found : erpPath(path);
  int fd = openUnfollowed(p, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC);
  if (fd < 0) raiseOs(gen::Create, "create error", p, errno);
  // The descriptor is a plain int here, so it has to be closed by hand before the error travels
  // on.
  try {
    writeAll(fd, bytes.data(), bytes.size(), p);
  } catch (...) {
    ::close(fd);
    throw;
  }
  ::close(fd);
}

bool removeFile(std::string_view path) {
  auto found = findFile(path);
  // findFile also finds folders; unlink refuses them on Linux, so a folder gives false and stays.
  return found && ::unlink(found->c_str()) == 0;
}

File::File(std::string_view path, Mode mode) {
  auto found = findFile(path);
  // Read and ReadWrite need an existing file. ENOENT is supplied by hand because findFile reports
  // no errno.
  if (mode != Mode::Create && !found) raiseOs(gen::Open, "open error", path, ENOENT);
  path_ = found ? *found : erpPath(path);
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::Read:
      flags |= O_RDONLY;
      break;
    case Mode::ReadWrite:
      flags |= O_RDWR;
      break;
    case Mode::Create:
      flags |= O_RDWR | O_CREAT | O_TRUNC;
      break;
  }
  fd_ = mode == Mode::Create ? openUnfollowed(path_, flags) : ::open(path_.c_str(), flags, 0644);
  if (fd_ < 0)
    raiseOs(mode == Mode::Create ? gen::Create : gen::Open, mode == Mode::Create ? "create error" : "open error", path_,
            errno);
}

File::~File() { close(); }

// The source is marked closed with -1, or its destructor would close the descriptor now owned
// here.
File::File(File&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) { other.fd_ = -1; }

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    // The descriptor held so far is closed first, since overwriting fd_ would leak it. The self
    // check keeps a move onto itself from closing its own file.
    close();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

std::size_t File::read(void* buf, std::size_t n) {
  auto p = static_cast<char*>(buf);
  std::size_t done = 0;
  while (done < n) {
    ssize_t r = ::read(fd_, p + done, n - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      raiseOs(gen::Read, "read error", path_, errno);
    }
    if (r == 0) break;
    done += static_cast<std::size_t>(r);
  }
  return done;
}

bool File::readAt(std::uint64_t offset, void* buf, std::size_t n) {
  auto p = static_cast<char*>(buf);
  std::size_t done = 0;
  while (done < n) {
    // pread leaves the file position alone, so readAt can be mixed with read. When false is
    // returned, buf may already be partly filled.
    ssize_t r = ::pread(fd_, p + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      raiseOs(gen::Read, "read error", path_, errno);
    }
    if (r == 0) return false;
    done += static_cast<std::size_t>(r);
  }
  return true;
}

void File::write(const void* buf, std::size_t n) { writeAll(fd_, buf, n, path_); }

void File::writeAt(std::uint64_t offset, const void* buf, std::size_t n) {
  auto p = static_cast<const char*>(buf);
  while (n > 0) {
    ssize_t w = ::pwrite(fd_, p, n, static_cast<off_t>(offset));
    if (w < 0) {
      if (errno == EINTR) continue;
      raiseOs(gen::Write, "write error", path_, errno);
    }
    p += w;
    offset += static_cast<std::uint64_t>(w);
    n -= static_cast<std::size_t>(w);
  }
}

void File::seek(std::uint64_t offset) {
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) raiseOs(gen::Read, "seek error", path_, errno);
}

std::uint64_t File::size() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) raiseOs(gen::Read, "read error", path_, errno);
  return static_cast<std::uint64_t>(st.st_size);
}

void File::truncate(std::uint64_t size) {
  // ftruncate works both ways: a larger size extends the file with zero bytes. The file position
  // does not move.
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) raiseOs(gen::Write, "write error", path_, errno);
}

void File::flush() {
  if (fd_ >= 0) ::fsync(fd_);
}

void File::close() {
  // With fd_ back at -1, a second close, or the destructor after it, does nothing.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace vorel::platform
