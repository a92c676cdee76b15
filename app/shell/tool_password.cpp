#include "app/shell/tool_password.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/error/error.hpp"
#include "platform/os/process.hpp"

namespace vorel::app {

std::vector<std::string> postgresPasswordEnvironment(const std::string& trimmedPassword) {
  if (trimmedPassword.empty()) return {};
  return {"PGPASSWORD=" + trimmedPassword};
}

std::string ClientOptionFile::text(const std::string& password) {
  std::string quoted;
  for (char c : password) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return "[client]\npassword=\"" + quoted + "\"\n";
}

namespace {

[[noreturn]] void refuse(const std::string& path) {
  platform::Error e(platform::gen::Create, 0, "VOREL", "Create error", "option file of the tools");
  e.fileName = path;
  e.osCode = errno;
  throw e;
}

}  // namespace

ClientOptionFile::ClientOptionFile(const std::string& trimmedPassword) {
  std::string base = platform::getEnv("TMPDIR");
  if (base.empty()) base = "/tmp";
  std::string pattern = base + "/vorel-tool-XXXXXX";
  // mkdtemp makes the folder mode 0700: nobody else may even look inside.
  if (::mkdtemp(pattern.data()) == nullptr) refuse(pattern);
  folder_ = pattern;
  file_ = folder_ + "/client.cnf";
  const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    ::rmdir(folder_.c_str());
    refuse(file_);
  }
  const std::string bytes = text(trimmedPassword);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (done != bytes.size()) {
    ::unlink(file_.c_str());
    ::rmdir(folder_.c_str());
    refuse(file_);
  }
}

ClientOptionFile::~ClientOptionFile() {
  ::unlink(file_.c_str());
  ::rmdir(folder_.c_str());
}

}  // namespace vorel::app
