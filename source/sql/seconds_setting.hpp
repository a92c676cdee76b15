#pragma once
// The settings of a connection text that count seconds: LOCKWAIT, how long
// a statement waits for a table another session holds locked, and
// CONNTIMEOUT, how long the handshake with the server may take. Each is a
// whole number of seconds from 1 to a day, a bound both servers take
// (PostgreSQL counts its lock time-out in milliseconds in an int, which a
// day fits many times; MariaDB takes up to a year). Anything else (0, -5,
// "abc", 1e9, a number of twenty digits) keeps the setting's default and is
// said once, so that a typing error never becomes a wait of its own.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorel::sql {

inline constexpr int kMaxSettingSeconds = 86400;

struct SecondsSetting {
  std::string_view key;  // upper case, as in the connection text
  int fallback;          // the seconds when the key is missing or refused
};
inline constexpr SecondsSetting kLockWaitSetting{"LOCKWAIT", 30};
inline constexpr SecondsSetting kConnectTimeoutSetting{"CONNTIMEOUT", 30};

// The seconds a value says: digits alone (blanks around them allowed)
// making 1 to kMaxSettingSeconds; nothing otherwise.
std::optional<int> wholeSeconds(std::string_view value);
// The value's seconds, or the setting's fallback when it says none.
int secondsOf(const SecondsSetting& setting, std::string_view value);

// One line for each LOCKWAIT or CONNTIMEOUT of the connection text whose
// value is refused, naming it and the seconds used instead:
//   LOCKWAIT=abc: usados 30 segundos (o valor deve ser um numero inteiro de 1 a 86400)
std::vector<std::string> refusedSecondsSettings(std::string_view connectionText);

}  // namespace vorel::sql
