/*
 * Joins the trimmed entries into one text of keys and values, or gives none when the password
 * would break it.
 */
#include "app/shell/connection_text.hpp"

#include "platform/value/text.hpp"

namespace vorel::app {

std::optional<std::string> connectionText(const std::string& host, const std::string& database, const std::string& user,
                                          const std::string& password, std::string* whyNot) {
  const struct {
    const char* key;
    const char* name;
    std::string value;
  } parts[] = {{"HST=", "host", platform::alltrim(host)},
               {";DTB=", "database", platform::alltrim(database)},
               {";UID=", "user", platform::alltrim(user)},
               {";PWD=", "password", platform::alltrim(password)}};
  std::string text;
  for (const auto& p : parts) {
    // The second character singles out ";PWD=": the others have S, D and U there.
    if (p.key[1] == 'P' && p.value.find_first_of(";=") != std::string::npos) {
      if (whyNot) *whyNot = std::string("the ") + p.name + " holds a ';' or a '='";
      return std::nullopt;
    }
    // The password is the last part, so leaving the loop drops nothing else.
    if (p.key[1] == 'P' && p.value.empty()) break;
    text += p.key + p.value;
  }
  return text;
}

}  // namespace vorel::app
