#include "source/sql/seconds_setting.hpp"

#include "platform/value/text.hpp"
#include "source/sql/connection_string.hpp"
#include "source/sql/text_form.hpp"

namespace vorel::sql {

std::optional<int> wholeSeconds(std::string_view value) {
  value = platform::alltrimView(value);
  if (value.empty()) return std::nullopt;
  long long seconds = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    seconds = seconds * 10 + (c - '0');
    // Past the bound already: the rest of a long number cannot bring it back.
    if (seconds > kMaxSettingSeconds) return std::nullopt;
  }
  if (seconds < 1) return std::nullopt;
  return static_cast<int>(seconds);
}

int secondsOf(const SecondsSetting& setting, std::string_view value) {
  return wholeSeconds(value).value_or(setting.fallback);
}

std::vector<std::string> refusedSecondsSettings(std::string_view connectionText) {
  std::vector<std::string> lines;
  for (const ConnectionPair& pair : splitConnectionString(connectionText)) {
    const std::string key = textform::upper(textform::trim(pair.key));
    for (const SecondsSetting* s : {&kLockWaitSetting, &kConnectTimeoutSetting}) {
      if (key != s->key || wholeSeconds(pair.value)) continue;
      // What matters comes first, as a status line cuts a long one: a value
      // of any length is shown by its first characters.
      const std::string value = pair.value.size() > 20 ? pair.value.substr(0, 20) + "..." : pair.value;
      lines.push_back(std::string(s->key) + "=" + value + ": usados " + std::to_string(s->fallback) +
                      " segundos (o valor deve ser um numero inteiro de 1 a " + std::to_string(kMaxSettingSeconds) +
                      ")");
    }
  }
  return lines;
}

}  // namespace vorel::sql
