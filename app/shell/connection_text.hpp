#pragma once
// The connection text of the start-up connection:
// "HST=" host ";DTB=" database ";UID=" user [";PWD=" password].

#include <optional>
#include <string>

namespace vorel::app {

// Each value is taken without its surrounding blanks; ";PWD=" only follows
// when the password is not blank. The text has no quoting. Host, database and
// user are names the installation chooses, and a host may carry further keys
// on purpose ("db1;PRT=5433"); a password is arbitrary text, and one holding a
// ";" or a "=" would be read as further keys ("x;HST=elsewhere" would
// redirect the connection), so such a password gives no text; whyNot then
// says why (never showing the password).
std::optional<std::string> connectionText(const std::string& host, const std::string& database, const std::string& user,
                                          const std::string& password, std::string* whyNot = nullptr);

}  // namespace vorel::app
