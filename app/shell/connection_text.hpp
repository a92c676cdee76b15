#pragma once
// The connection text of the start-up connection:
// "HST=" host ";DTB=" database ";UID=" user [";PWD=" password].

#include <optional>
#include <string>

namespace vorel::app {

// Each value is taken without its surrounding blanks; ";PWD=" only follows
// when the password is not blank. The text has no quoting: a value holding a
// ";" or a "=" would be read as further keys (a password "x;HST=elsewhere"
// would redirect the connection), so such values give no text; whyNot then
// names the offending parameter (never its value).
std::optional<std::string> connectionText(const std::string& host, const std::string& database,
                                          const std::string& user, const std::string& password,
                                          std::string* whyNot = nullptr);

}  // namespace vorel::app
