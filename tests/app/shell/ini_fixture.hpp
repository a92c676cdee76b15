#pragma once
// Writes vorel.ini fixtures the way the ERP does: the plain text enciphered
// with the platform's cipher and the configuration key.

#include <string>

#include "app/shell/vorel_ini.hpp"
#include "platform/cipher/cipher.hpp"
#include "platform/os/file.hpp"

namespace vorel::test {

// The record of the file: type, then user, password and database in 20
// columns each and the host in 120, each padded with blanks.
inline std::string iniRecord(const std::string& type, const std::string& user, const std::string& password,
                             const std::string& database, const std::string& host) {
  auto pad = [](std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
  };
  return type + pad(user, 20) + pad(password, 20) + pad(database, 20) + pad(host, 120);
}

// The record for a test server. The record has no port, so it rides in the
// host text ("127.0.0.1;PRT=55432"); a password too long for its 20 columns
// rides there as well, which leaves the password field blank.
inline std::string iniRecordFor(const std::string& type, const std::string& host, int port, const std::string& user,
                                const std::string& password, const std::string& database) {
  std::string hostText = host + ";PRT=" + std::to_string(port);
  if (password.size() <= 20) return iniRecord(type, user, password, database, hostText);
  return iniRecord(type, user, "", database, hostText + ";PWD=" + password);
}

// Writes `plain` enciphered into vorel.ini of the current folder, with the
// end-of-file byte some editors add when asked for.
inline void writeVorelIni(const std::string& plain, const std::string& key = app::iniKey(), bool eofByte = false) {
  std::string bytes = platform::cipher(plain, key);
  if (eofByte) bytes += '\x1a';
  platform::writeFile(app::kVorelIniFile, bytes);
}

}  // namespace vorel::test
