#include "source/sql/statement_kind.hpp"

#include <string>

#include "source/sql/result_codes.hpp"
#include "source/sql/text_form.hpp"

namespace vorel::sql {

namespace tf = textform;

namespace {
std::string firstChars(std::string_view s, std::size_t n) { return tf::upper(s.substr(0, std::min(n, s.size()))); }
}  // namespace

bool beginsWithWord(std::string_view command, std::string_view word) {
  const std::size_t i = command.find_first_not_of(' ');
  if (i == std::string_view::npos || command.size() - i < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    char c = command[i + k];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != word[k]) return false;
  }
  return true;
}

bool isNotQuery(std::string_view command) {
  std::string head = firstChars(tf::ltrim(command), 6);
  return std::string("SELECT,").find(head) == std::string::npos;
}

bool isChangeStatement(std::string_view command) {
  // The whole first word: a command of fewer than six letters ("DATE", or
  // nothing at all) is a part of "UPDATE" and must not count as one.
  const std::string text = tf::upper(tf::ltrim(command));
  std::size_t n = 0;
  while (n < text.size() && text[n] >= 'A' && text[n] <= 'Z') ++n;
  const std::string_view word(text.data(), n);
  return word == "UPDATE" || word == "INSERT" || word == "DELETE";
}

bool isFailure(int resultCode, std::string_view command) {
  if (succeeded(resultCode)) return false;
  if (resultCode == rc::NoMoreRows) {
    // A DELETE or UPDATE that touched no row succeeded.
    if (tf::upper(command).find("DELETE FROM ") != std::string::npos) return false;
    if (firstChars(command, 7).find("UPDATE ") != std::string::npos) return false;
  }
  return true;
}

}  // namespace vorel::sql
