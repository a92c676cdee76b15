/*
 * Cuts the statement into tokens for the grammar, one for each call. scanToken wraps the state in
 * a short-lived Scanner, whose next skips blanks, notes where the token starts and picks a reader
 * by the first character: number, quoted text, date, word or operator. All progress sits in the
 * state, so a call goes on where the last one stopped. The readers for numbers, quotes, dates and
 * words move scanPos past their token only on success; a failure is recorded and leaves scanPos at
 * the token's start.
 */
#include "source/sql/parser/scanner.hpp"

#include <array>
#include <charconv>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/value/date.hpp"
#include "source/sql/parser/opcodes.hpp"
#include "source/sql/parser/tokens.hpp"

namespace vorel::sql::parser {

namespace {

using platform::Value;

struct Keyword {
  std::string_view word;
  int token;
};

// Words recognised in any letter case when a non-word character follows.
constexpr std::array<Keyword, 32> kKeywords{{
    {"NULL", tok::Null}, {"IS", 273},       {"AND", 274},      {"OR", 275},
    {"IN", 276},         {"INSERT", 277},   {"UPDATE", 278},   {"SELECT", 279},
    {"DELETE", 280},     {"ALL", 281},      {"DISTINCT", 282}, {"WHERE", 283},
    {"ORDER", 284},      {"LIMIT", 285},    {"ASC", 286},      {"DESC", 287},
    {"FROM", 288},       {"INTO", 289},     {"BY", 290},       {"VALUES", 291},
    {"SET", 292},        {"NOT", tok::Not}, {"AS", 294},       {"UNION", 295},
    {"LEFT", 296},       {"OUTER", 297},    {"JOIN", 298},     {"GROUP", 299},
    {"RIGHT", 300},      {"LOCK", 301},     {"LIKE", 302},     {"CONCAT", tok::Arith},
}};

// Words recognised only when "(" follows at once; the "(" is part of the token.
constexpr std::array<Keyword, 12> kFunctions{{
    {"COUNT", tok::FuncCount},
    {"MAX", 304},
    {"MIN", 305},
    {"ISNULL", 306},
    {"SUBSTR", 307},
    {"ABS", 308},
    {"POWER", 309},
    {"ROUND", 310},
    {"TRIM", 311},
    {"SUM", 312},
    {"AVG", 313},
    {"DATE", 314},
}};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isWordChar(char c) { return isLetter(c) || isDigit(c) || c == '_'; }
bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The longest keyword has 8 letters; a longer word is a name.
template <std::size_t N>
int lookUp(const std::array<Keyword, N>& table, std::string_view upperWord) {
  for (const Keyword& k : table)
    if (k.word == upperWord) return k.token;
  // 0 marks a miss; it equals tok::End, which neither table holds.
  return 0;
}

class Scanner {
 public:
  explicit Scanner(ParseState& ps) : ps_(ps), t_(ps.text) {}

  int next(int* value) {
    while (pos() < t_.size() && isBlank(t_[pos()])) ++ps_.scanPos;
    ps_.tokenStart = pos();
    if (pos() >= t_.size()) {
      // The terminating zero is read too, so an error at the end reports one past the text.
      ps_.scanPos = ps_.length;
      return tok::End;
    }
    const char c = t_[pos()];
    const char n = peek(1);
    // Tested before the operators, so a minus directly before a digit is read as a sign: -5 is one
    // Integer, while - 5 is an operator and an Integer.
    if (isDigit(c) || ((c == '-' || c == '.') && isDigit(n))) return number(value);
    if (c == '\'') return quoted(value, '\'', tok::String, 10);
    if (c == '"') return quoted(value, '"', tok::QuotedName, 11);
    if (c == '[') return date(value);
    if (isLetter(c) || c == '_') return word(value);
    // Steps over the first character for every case below; n was read before this, so a
    // two-character operator only has to step over its second.
    ++ps_.scanPos;
    switch (c) {
      case ':':
        return tok::BindMark;
      case '+':
        return oper(value, tok::Arith, SQL_PCODE_OPERATOR_PLUS);
      case '-':
        return oper(value, tok::Arith, SQL_PCODE_OPERATOR_MINUS);
      case '/':
        return oper(value, tok::Arith, SQL_PCODE_OPERATOR_DIV);
      case '*':
        return oper(value, tok::Asterisk, SQL_PCODE_OPERATOR_MULT);
      case '=':
        if (n == '=') ++ps_.scanPos;
        return oper(value, tok::Equals, SQL_PCODE_OPERATOR_EQ);
      case '>':
        if (n == '=') return twoChars(value, tok::Compare, SQL_PCODE_OPERATOR_GE);
        return oper(value, tok::Compare, SQL_PCODE_OPERATOR_GT);
      case '<':
        if (n == '=') return twoChars(value, tok::Compare, SQL_PCODE_OPERATOR_LE);
        if (n == '>') return twoChars(value, tok::Compare, SQL_PCODE_OPERATOR_NE);
        return oper(value, tok::Compare, SQL_PCODE_OPERATOR_LT);
      case '!':
        if (n == '=') return twoChars(value, tok::Compare, SQL_PCODE_OPERATOR_NE);
        return tok::Not;
      case '?':
        if (n == '?') {
          ++ps_.scanPos;
          *value = ps_.addToken(Value(ps_.parameterCounter++));
          return tok::ParamNotNull;
        }
        *value = ps_.addToken(Value(ps_.parameterCounter++));
        return tok::Param;
      default:
        // Bytes above 127 stay positive, so they never alias the end or a token code.
        return static_cast<unsigned char>(c);
    }
  }

 private:
  std::size_t pos() const { return ps_.scanPos; }
  // Answers NUL past the end; the text itself holds none, since the state cuts it at the first
  // one.
  char peek(std::size_t ahead) const { return pos() + ahead < t_.size() ? t_[pos() + ahead] : '\0'; }

  static int oper(int* value, int token, int opcode) {
    *value = opcode;
    return token;
  }
  int twoChars(int* value, int token, int opcode) {
    ++ps_.scanPos;
    return oper(value, token, opcode);
  }

  int invalid(int code, std::size_t at) {
    ps_.fail(code, at);
    return tok::Invalid;
  }

  // The first run of digits is scanned by hand only to choose the conversion; from_chars then
  // decides how far the number goes. 12e3 becomes the Real 12000, 12 before a comma the Integer
  // 12.
  int number(int* value) {
    const std::size_t start = pos();
    std::size_t p = start;
    if (t_[p] == '-') ++p;
    while (p < t_.size() && isDigit(t_[p])) ++p;
    const char after = p < t_.size() ? t_[p] : '\0';
    const char* first = t_.data() + start;
    const char* last = t_.data() + t_.size();
    if (after == '.' || after == 'E' || after == 'e') {
      double d = 0;
      const auto [end, ec] = std::from_chars(first, last, d);
      if (ec != std::errc()) return invalid(6, start);
      // p stopped at the point or the exponent letter, so the new place comes from end: for 1.5
      // that is start + 3.
      ps_.scanPos = start + static_cast<std::size_t>(end - first);
      *value = ps_.addToken(Value(d));
      return tok::Real;
    }
    // Integers are read 64 bits wide; beyond that the conversion fails.
    long long i = 0;
    const auto [end, ec] = std::from_chars(first, last, i);
    // 9223372036854775807 is the largest value that passes; one more gives code 5.
    if (ec != std::errc()) return invalid(5, start);
    ps_.scanPos = start + static_cast<std::size_t>(end - first);
    *value = ps_.addToken(Value(i));
    return tok::Integer;
  }

  // The value is the raw text between the quotes, so a backslash stays in it: 'a\'b' gives the
  // four characters a\'b.
  int quoted(int* value, char quote, int token, int unterminated) {
    const std::size_t open = pos();
    std::size_t p = open + 1;
    while (p < t_.size() && t_[p] != quote) {
      // Only text literals know the backslash: it keeps the next byte in, a quote too.
      if (quote == '\'' && t_[p] == '\\') ++p;
      ++p;
    }
    // A backslash as the last byte of the text carries p one beyond the size, hence >= and not ==.
    if (p >= t_.size()) return invalid(unterminated, open);
    *value = ps_.addToken(Value(t_.substr(open + 1, p - open - 1)));
    ps_.scanPos = p + 1;
    return token;
  }

  int date(int* value) {
    const std::size_t open = pos();
    // With [ at 0, eight characters fill 1 to 8 and ] must stand at 9. The length test comes first
    // to keep that index within the text.
    if (open + 9 >= t_.size() || t_[open + 9] != ']') return invalid(12, open);
    *value = ps_.addToken(Value(platform::stod(t_.substr(open + 1, 8))));
    ps_.scanPos = open + 10;
    return tok::DateLiteral;
  }

  int word(int* value) {
    const std::size_t start = pos();
    std::size_t p = start;
    while (p < t_.size() && isWordChar(t_[p])) ++p;
    const std::size_t len = p - start;
    if (len <= 8) {
      // Only this copy is upper-cased; a Name keeps its letters as written.
      char upper[8];
      for (std::size_t i = 0; i < len; ++i) {
        const char c = t_[start + i];
        upper[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
      }
      const std::string_view w(upper, len);
      // COUNT( is one token and scanning goes on after the parenthesis, but COUNT ( matches
      // neither table and gives the Name COUNT.
      if (p < t_.size() && t_[p] == '(') {
        if (const int f = lookUp(kFunctions, w)) {
          ps_.scanPos = p + 1;
          return f;
        }
      }
      if (const int k = lookUp(kKeywords, w)) {
        ps_.scanPos = p;
        // CONCAT shares its token with +, - and /, so only the opcode tells them apart; the other
        // keywords leave *value untouched.
        if (k == tok::Arith) *value = SQL_PCODE_OPERATOR_CONCAT;
        return k;
      }
    }
    *value = ps_.addToken(Value(t_.substr(start, len)));
    ps_.scanPos = p;
    return tok::Name;
  }

  ParseState& ps_;
  std::string_view t_;
};

}  // namespace

int scanToken(int* value, ParseState& ps) { return Scanner(ps).next(value); }

}  // namespace vorel::sql::parser
