#pragma once
// One open table file (DBF, DBT or NTX): an owned descriptor with whole
// reads and writes at an offset, and the byte-range locks that other
// processes honour.
//
// Locks are open-file-description locks (F_OFD_SETLK): they conflict between
// two opens of the same file even inside one process, and closing one
// descriptor never drops the locks of another, as plain POSIX locks would.
// Offsets follow the convention of the DBF tools of this family: record n is
// locked at kLockBase + n, the file lock covers kLockBase .. kLockBase +
// kLockSpan - 1, and the open mode (shared: read lock, exclusive: write lock)
// is held at kOpenLockOffset for as long as the table is open.

#include <cstdint>
#include <string>

namespace vorel::platform::dbf {

inline constexpr std::uint64_t kLockBase = 1000000000ULL;
inline constexpr std::uint64_t kLockSpan = 1000000000ULL;
inline constexpr std::uint64_t kOpenLockOffset = kLockBase - 1;

class TableFile {
 public:
  TableFile() = default;
  ~TableFile();
  TableFile(TableFile&& other) noexcept;
  TableFile& operator=(TableFile&& other) noexcept;
  TableFile(const TableFile&) = delete;
  TableFile& operator=(const TableFile&) = delete;

  // Opens an existing regular file; false with errno set when it cannot.
  // Nothing else is kept open (a folder, a FIFO, a device: openSubCode()
  // then tells so), and no open waits: a FIFO's open for reading would wait for
  // a writer for ever.
  bool open(const std::string& path, bool readOnly);
  // Opens an existing regular file for writing only when path itself names
  // it: a symbolic link there is not followed (false, errno ELOOP), nor is
  // anything but a regular file kept open, as for open.
  bool openUnlinked(const std::string& path);
  // Creates a file, or empties an existing regular one once this open holds
  // its exclusive open lock; false with errno set (EWOULDBLOCK: another program
  // has it open) when it cannot, the file then untouched. A symbolic link
  // under the name is never followed: it is removed and the file made in
  // its place, whatever it pointed to left as it was.
  bool create(const std::string& path);
  // Makes a file that did not exist (O_EXCL, no link followed); false with
  // errno EEXIST when anything stands under the name.
  bool createNew(const std::string& path);
  void close();
  // After an open, openUnlinked or create that failed, for the engine's
  // errors: the sub-code of an open's (tableErr::SubNotRegular when the name
  // held no regular file, else SubOpen) and the reason, "not a regular file"
  // or the system's text for os (the errno of the failure).
  int openSubCode() const;
  std::string failureText(int os) const;
  bool isOpen() const { return fd_ >= 0; }
  // The open descriptor (-1 when closed), for the calls that act on the
  // file itself rather than on whatever its name holds by then.
  int descriptor() const { return fd_; }
  const std::string& path() const { return path_; }

  std::uint64_t size() const;
  // Reads up to n bytes; answers the count read (short at the end of file).
  std::size_t readAt(std::uint64_t offset, void* buf, std::size_t n) const;
  // Writes all n bytes or raises the engine's write error naming the file.
  void writeAt(std::uint64_t offset, const void* buf, std::size_t n);
  void truncate(std::uint64_t size);
  // Puts what was written on the disk; raises the write error when the
  // system cannot.
  void sync();

  // Non-blocking lock attempts: true when granted.
  bool lockRange(std::uint64_t offset, std::uint64_t length, bool exclusive);
  void unlockRange(std::uint64_t offset, std::uint64_t length);
  // Waits for the lock (used for the short header lock of an append).
  void lockRangeWait(std::uint64_t offset, std::uint64_t length);

 private:
  int fd_ = -1;
  bool readOnly_ = false;
  bool notRegular_ = false;
  std::string path_;
};

// The name of the file that exists under path when letter case is ignored in
// every component ("\" counts as "/"); path itself when nothing matches.
std::string findFileIgnoringCase(const std::string& path);
// path with ext appended when its last component has no extension.
std::string withDefaultExtension(const std::string& path, const std::string& ext);
// The memo file of a DBF: ".DBT" beside an upper-case ".DBF", else ".dbt",
// so the pair keeps one letter case.
std::string memoPathFor(const std::string& dbfPath);
// path with its extension replaced by ext.
std::string replaceExtension(const std::string& path, const std::string& ext);

}  // namespace vorel::platform::dbf
