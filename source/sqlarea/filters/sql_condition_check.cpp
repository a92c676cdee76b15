// The single-condition check (see the header).
//
// The servers do not agree on what a backslash inside a literal means
// (MySQL escapes with it, a PostgreSQL standard string does not), and the
// check cannot know which one reads the text; so the text is scanned both
// ways and must pass both.

#include "source/sqlarea/filters/sql_condition_check.hpp"

#include <string>

#include "source/sql/logs.hpp"

namespace vorel::sqlarea {

namespace {

bool passes(std::string_view s, bool backslashEscapes) {
  char quote = 0;  // the quote character of the literal or name we are in
  int depth = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const char next = i + 1 < s.size() ? s[i + 1] : '\0';
    if (c == '\0') return false;
    if (quote) {
      if (backslashEscapes && c == '\\') {
        ++i;
      } else if (c == quote) {
        if (next == quote)
          ++i;  // a doubled quote stands for itself
        else
          quote = 0;
      }
      continue;
    }
    switch (c) {
      case '\'':
      case '"':
      case '`':
        quote = c;
        break;
      case ';':
      case '#':
      case '$':
        return false;
      case '-':
        if (next == '-') return false;
        break;
      case '/':
        if (next == '*') return false;
        break;
      case '*':
        if (next == '/') return false;
        break;
      case '(':
        ++depth;
        break;
      case ')':
        if (--depth < 0) return false;
        break;
      default:
        break;
    }
  }
  return quote == 0 && depth == 0;
}

}  // namespace

bool isSingleCondition(std::string_view text) { return passes(text, true) && passes(text, false); }

void requireSingleCondition(std::string_view text) {
  if (!isSingleCondition(text)) sql::SR_RUNTIMEERR("SQLAREA", "Invalid parameter: " + std::string(text));
}

}  // namespace vorel::sqlarea
