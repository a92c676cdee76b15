#pragma once
// Folders of a test's own under the system's temporary folder, and the
// whole-file reads and writes the tests make in them.

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace vorel::test {

// The whole file, empty when it is missing.
inline std::string readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the file with `bytes`, making the folders on its way.
inline void writeBytes(const std::filesystem::path& file, std::string_view bytes) {
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

// A new, empty folder, removed with all it holds when the object goes. The
// name is made by mkdtemp, so tests running at the same time, in one process
// or in many, never share a folder.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "vorel_test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "_XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
      throw std::runtime_error("cannot make a temporary folder " + pattern + ": " + std::strerror(errno));
    path_ = pattern;
  }
  ~TempFolder() {
    // A test that failed half-way may leave read-only files or open handles
    // behind: the folder goes as far as it can, the test's result stands.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The full name of `name` inside the folder.
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  std::string read(const std::string& name) const { return readBytes(path_ / name); }
  void write(const std::string& name, std::string_view bytes) const { writeBytes(path_ / name, bytes); }

 private:
  std::filesystem::path path_;
};

// Makes `folder` the current folder while it lives, then goes back.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~CurrentFolder() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
  }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

// A temporary folder that is the current one while it lives: the code under
// test writes its logs and reads vorel.ini in the current folder.
class TempCwd {
 public:
  explicit TempCwd(const std::string& prefix = "vorel_test") : folder_(prefix), current_(folder_.path()) {}

  const std::filesystem::path& dir() const { return folder_.path(); }
  std::string file(const std::string& name) const { return folder_.file(name); }
  std::string read(const std::string& name) const { return folder_.read(name); }
  void write(const std::string& name, std::string_view bytes) const { folder_.write(name, bytes); }

 private:
  TempFolder folder_;  // goes last: the current folder is left first
  CurrentFolder current_;
};

}  // namespace vorel::test
