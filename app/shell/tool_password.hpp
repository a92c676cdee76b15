#pragma once
// How a password reaches the servers' command-line tools without ever being
// one of their arguments (which anyone on the machine may list).

#include <string>
#include <vector>

namespace vorel::app {

// The PostgreSQL tools: "PGPASSWORD=<password>" for the child's environment
// only; nothing for a blank password (the tool may then ask for it).
std::vector<std::string> postgresPasswordEnvironment(const std::string& trimmedPassword);

// The MariaDB tools: an option file holding the password, readable by this
// user only, in a private temporary folder; both are removed when the object
// goes, however the run ends. The tools read it when it is named as their
// first argument (anywhere else they refuse the option).
class ClientOptionFile {
 public:
  explicit ClientOptionFile(const std::string& trimmedPassword);
  ~ClientOptionFile();
  ClientOptionFile(const ClientOptionFile&) = delete;
  ClientOptionFile& operator=(const ClientOptionFile&) = delete;

  // "--defaults-extra-file=<path>"
  std::string argument() const { return "--defaults-extra-file=" + file_; }
  const std::string& path() const { return file_; }

  // The option file's text for a password: backslash and double quote are
  // escaped inside the quoted value.
  static std::string text(const std::string& password);

 private:
  std::string folder_;
  std::string file_;
};

}  // namespace vorel::app
