/*
 * Reads, writes and masks connection strings of the form "key=value;key=value". The splitter
 * undoes the braces that connectionValue puts around a value, so a built string splits back into
 * the same values. Keys are written as they are and must not contain ";" or "=". Masking splits
 * the text and writes it again piece by piece.
 */
#include "source/sql/connection_string.hpp"

#include "source/sql/text_form.hpp"

namespace vorel::sql {

std::vector<ConnectionPair> splitConnectionString(std::string_view text) {
  std::vector<ConnectionPair> out;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    std::size_t start = i;
    while (i < n && text[i] != ';' && text[i] != '=') ++i;
    ConnectionPair pair;
    pair.key = std::string(text.substr(start, i - start));
    if (i < n && text[i] == '=') {
      pair.hasValue = true;
      ++i;
      if (i < n && text[i] == '{') {
        ++i;
        while (i < n) {
          // Inside braces a doubled "}" stands for one and a single "}" ends the value: "{a}}b;c}"
          // reads as "a}b;c". Without a closing brace the value runs to the end of the text.
          if (text[i] == '}') {
            if (i + 1 < n && text[i + 1] == '}') {
              pair.value += '}';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          pair.value += text[i++];
        }
        // Anything between the closing brace and the next ";" is not part of the value.
        while (i < n && text[i] != ';') ++i;
      } else {
        std::size_t vstart = i;
        while (i < n && text[i] != ';') ++i;
        pair.value = std::string(text.substr(vstart, i - vstart));
      }
    }
    if (i < n && text[i] == ';') ++i;
    // Drops what ";;" leaves behind, but keeps "=x", a value with an empty key.
    if (pair.key.empty() && !pair.hasValue) continue;  // empty piece
    out.push_back(std::move(pair));
  }
  return out;
}

std::string connectionValue(std::string_view value) {
  // A "}" or "=" alone needs no braces, since an unbraced value is read up to the next ";". "a;b}"
  // becomes "{a;b}}}".
  bool braces = value.find(';') != std::string_view::npos || (!value.empty() && value.front() == '{');
  if (!braces) return std::string(value);
  std::string out = "{";
  for (char c : value) {
    out += c;
    if (c == '}') out += '}';
  }
  out += '}';
  return out;
}

std::string buildConnectionString(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string out;
  for (const auto& [key, value] : pairs) {
    if (!out.empty()) out += ';';
    out += key;
    out += '=';
    out += connectionValue(value);
  }
  return out;
}

std::string redactConnectionString(std::string_view text) {
  std::string out;
  for (const auto& pair : splitConnectionString(text)) {
    if (!out.empty()) out += ';';
    out += pair.key;
    if (!pair.hasValue) continue;
    out += '=';
    // The key is trimmed and uppercased for the comparison only, so " pwd" is masked too and keeps
    // its spelling.
    out += textform::upper(textform::trim(pair.key)) == "PWD" ? std::string("*****") : connectionValue(pair.value);
  }
  return out;
}

}  // namespace vorel::sql
