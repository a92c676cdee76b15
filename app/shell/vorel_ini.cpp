#include "app/shell/vorel_ini.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>

#include "platform/cipher/cipher.hpp"
#include "platform/compiler/false_positives.hpp"
#include "platform/os/file.hpp"
#include "platform/os/process.hpp"
#include "platform/value/text.hpp"

namespace vorel::app {

using platform::Value;

namespace {

std::optional<std::string>& keySetting() {
  static std::optional<std::string> key;
  return key;
}

// Characters from..from+length of the record (1-based), as far as it goes.
std::string field(const std::string& record, std::size_t from, std::size_t length) {
  if (record.size() < from) return {};
  return record.substr(from - 1, length);
}

// The file's bytes when it is usable; nothing otherwise. The file is opened
// without waiting (a FIFO would otherwise hold the start until someone
// writes to it) and judged on what was opened, not on an earlier look.
std::optional<std::string> usableIniBytes(bool& present) {
  present = false;
  const int fd = ::open(kVorelIniFile, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    present = errno != ENOENT;
    return std::nullopt;
  }
  present = true;
  struct Close {
    int fd;
    ~Close() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > kVorelIniMaxBytes)
    return std::nullopt;
  std::string bytes(kVorelIniMaxBytes + 1, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  // A file that grew past the limit while it was read is refused as well.
  if (got > kVorelIniMaxBytes) return std::nullopt;
  bytes.resize(got);
  return bytes;
}

}  // namespace

IniFileState vorelIniState() {
  bool present = false;
  if (usableIniBytes(present)) return IniFileState::Usable;
  if (!present) return IniFileState::Missing;
  // A regular file this program may not read counts as an empty one, as it
  // always has; anything else is refused.
  struct stat st {};
  if (::stat(kVorelIniFile, &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<std::uint64_t>(st.st_size) <= kVorelIniMaxBytes)
    return IniFileState::Usable;
  return IniFileState::Refused;
}

std::string iniKey() {
  if (const auto& key = keySetting()) return *key;
  const std::string fromEnv = platform::getEnv("VOREL_INI_KEY");
  return fromEnv.empty() ? std::string(kDefaultIniKey) : fromEnv;
}

void resetIniKey() { keySetting().reset(); }

Value SETINIKEY(const Value& key) {
  Value previous(iniKey());
  if (key.isText() && !key.asText().empty()) keySetting() = key.asText();
  return previous;
}

bool LER_ARQUIVO_INI(std::string& type, std::string& user, std::string& password, std::string& database,
                     std::string& host) {
  VOREL_GCC12_STRING_COPY_RESTRICT_OFF
  type = "M";
  VOREL_GCC12_WARNING_ON
  user = password = database = std::string(20, ' ');
  host = std::string(120, ' ');
  bool present = false;
  // An unreadable or unusable file counts as an empty one.
  std::string bytes = usableIniBytes(present).value_or(std::string());
  if (!present) return false;
  if (!bytes.empty() && bytes.back() == '\x1a') bytes.pop_back();
  const std::string text = platform::cipher(bytes, iniKey());
  const std::size_t at = text.find(kVorelIniMarker);
  if (at == std::string::npos) return false;
  const std::string record = text.substr(at + 7);
  type = field(record, 1, 1);
  user = platform::alltrim(field(record, 2, 20));
  password = platform::alltrim(field(record, 22, 20));
  database = platform::alltrim(field(record, 42, 20));
  host = platform::alltrim(field(record, 62, 120));
  return true;
}

}  // namespace vorel::app
