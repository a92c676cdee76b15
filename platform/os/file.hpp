#pragma once
// Files: whole-file read and write, case-insensitive lookup, byte-level handles.
//
// The ERP names its files in any letter case ("m001.dbf" for M001.DBF) and
// writes paths with "\" as the separator; on this system both have to be
// mended before the file system sees the name: erpPath() turns "\" into "/",
// and findFile() finds the entry whose name matches ignoring case, component
// by component.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorel::platform {

// "\" -> "/".
std::string erpPath(std::string_view path);

// The existing path that matches path ignoring letter case (after erpPath);
// an exact match wins over a case-folded one. nullopt when none exists.
std::optional<std::string> findFile(std::string_view path);
// A regular file (or directory) exists under that name, ignoring case.
bool fileExists(std::string_view path);
// A name that holds a folder is looked up as given; a bare name in the
// default folder (setting Default; the current folder when empty), then in
// each folder of the search path (setting Path, separated by ";" or ",").
std::optional<std::string> findFileOnPath(std::string_view name);

// The whole file; raises the platform's open or read error (gen::Open /
// gen::Read, osCode errno, fileName set) when it cannot be read.
std::string readFile(std::string_view path);
// The whole file, or nullopt when it is missing or unreadable.
std::optional<std::string> tryReadFile(std::string_view path);
// Replaces / appends to a file; raise the platform's create / write error.
// Neither follows a symbolic link under the name: the link is replaced by a
// file of its own (an appended log then starts anew there).
void writeFile(std::string_view path, std::string_view bytes);
void appendFile(std::string_view path, std::string_view bytes);
// Deletes a file (found ignoring case); false when there was none.
bool removeFile(std::string_view path);

// A byte-level file handle (RAII). Open modes follow the table engine's needs.
class File {
 public:
  enum class Mode { Read, ReadWrite, Create /* truncate or make, read-write */ };

  File() = default;
  // Opens path (found ignoring case; Create makes it under the name given
  // when no match exists, and replaces a symbolic link under the name by a
  // file, never following it). Raises gen::Open / gen::Create with errno.
  File(std::string_view path, Mode mode);
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

  // Reads up to n bytes at the current position; returns the count read
  // (short at the end of the file). Raises gen::Read on an I/O error.
  std::size_t read(void* buf, std::size_t n);
  // Reads exactly n bytes at offset; false when the file ends first.
  bool readAt(std::uint64_t offset, void* buf, std::size_t n);
  void write(const void* buf, std::size_t n);  // all of it, or gen::Write
  void writeAt(std::uint64_t offset, const void* buf, std::size_t n);
  void seek(std::uint64_t offset);
  std::uint64_t size() const;
  void truncate(std::uint64_t size);
  void flush();
  void close();

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace vorel::platform
