/*
 * Both functions scan a written name once, remembering the closing quote they wait for, so that
 * only dots outside quotes separate parts.
 */
#include "source/sql/mgmt/written_names.hpp"

namespace vorel::sql {

std::vector<NamePart> splitName(const std::string& written) {
  std::vector<NamePart> parts(1);
  char quote = 0;
  for (std::size_t i = 0; i < written.size(); ++i) {
    const char ch = written[i];
    if (quote) {
      if (ch == quote && i + 1 < written.size() && written[i + 1] == quote)
        parts.back().text += written[++i];
      else if (ch == quote)
        quote = 0;
      else
        parts.back().text += ch;
    } else if (ch == '`' || ch == '"' || ch == '[') {
      quote = ch == '[' ? ']' : ch;
      parts.back().quoted = true;
    } else if (ch == '.') {
      // A trailing dot leaves an empty last part: "erp." gives erp and an empty name.
      parts.emplace_back();
    } else if (ch != ' ') {
      // Blanks outside quotes are dropped.
      parts.back().text += ch;
    }
  }
  return parts;
}

std::string ownerPartOf(const std::string& written) {
  char quote = 0;
  std::size_t dot = std::string::npos;
  for (std::size_t i = 0; i < written.size(); ++i) {
    const char ch = written[i];
    if (quote) {
      if (ch == quote) quote = 0;
    } else if (ch == '`' || ch == '"' || ch == '[') {
      quote = ch == '[' ? ']' : ch;
    } else if (ch == '.') {
      dot = i;
    }
  }
  // The last unquoted dot wins, so a.b.c gives "a.b.", with quotes and blanks kept as written.
  return dot == std::string::npos ? std::string() : written.substr(0, dot + 1);
}

}  // namespace vorel::sql
