#include "app/shell/vorel_ini.hpp"

#include <optional>

#include "platform/cipher/cipher.hpp"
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

}  // namespace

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
  type = "M";
  user = password = database = std::string(20, ' ');
  host = std::string(120, ' ');
  if (!platform::fileExists(kVorelIniFile)) return false;
  // An unreadable file counts as an empty one.
  std::string bytes = platform::tryReadFile(kVorelIniFile).value_or(std::string());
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
