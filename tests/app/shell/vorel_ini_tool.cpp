// Writes vorel.ini into the current folder as the ERP does: the marker and
// the fixed-column record (type, then user, password and database in 20
// columns each and the host in 120), enciphered with the configuration key.
//
//   vorel_ini_tool TYPE USER DATABASE HOST
//
// The password is read from the environment variable VOREL_INI_PASSWORD so
// that it never stands on a command line.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/shell/vorel_ini.hpp"
#include "platform/cipher/cipher.hpp"
#include "platform/error/error.hpp"
#include "platform/os/file.hpp"

namespace {

std::string column(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vorel;
  if (argc != 5) {
    std::fprintf(stderr, "usage: vorel_ini_tool TYPE USER DATABASE HOST (password in VOREL_INI_PASSWORD)\n");
    return 2;
  }
  const char* password = std::getenv("VOREL_INI_PASSWORD");
  const std::string fields[] = {argv[2], password ? password : "", argv[3]};
  for (const std::string& f : fields)
    if (f.size() > 20) {
      std::fprintf(stderr, "vorel_ini_tool: user, password and database have at most 20 characters\n");
      return 2;
    }
  if (std::string(argv[4]).size() > 120) {
    std::fprintf(stderr, "vorel_ini_tool: the host has at most 120 characters\n");
    return 2;
  }
  const std::string record = std::string(argv[1]).substr(0, 1) + column(fields[0], 20) + column(fields[1], 20) +
                             column(fields[2], 20) + column(argv[4], 120);
  try {
    platform::writeFile(app::kVorelIniFile, platform::cipher(app::kVorelIniMarker + record, app::iniKey()));
  } catch (const platform::Error& e) {
    std::fprintf(stderr, "vorel_ini_tool: %s\n", e.description.c_str());
    return 1;
  }
  return 0;
}
