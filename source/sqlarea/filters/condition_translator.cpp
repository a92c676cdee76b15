// The condition translator (see the header): a tokenizer and a small
// recursive-descent parser that knows the kind of every operand, so that
// nothing reaches the SQL text that the parser did not recognise.
//
// Each token keeps the blanks in front of it, so a translated text reads like
// the condition it came from: CODIGO = "ABC" becomes A."codigo" = 'ABC'.

#include "source/sqlarea/filters/condition_translator.hpp"

#include <cstddef>
#include <vector>

#include "platform/compiler/false_positives.hpp"
#include "platform/value/text.hpp"
#include "platform/value/value.hpp"
#include "source/sql/literals.hpp"

namespace vorel::sqlarea {

namespace {

enum class Tok { Name, Text, Number, Compare, Arith, And, Or, Not, Open, Close, Arrow };

struct Token {
  Tok kind;
  std::string text;  // the name, the literal's content, the number or the operator
  std::string lead;  // the blanks before it
};

// Anything outside the language: the translation gives up.
struct Untranslatable {};

bool nameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool digit(char c) { return c >= '0' && c <= '9'; }
bool nameChar(char c) { return nameStart(c) || digit(c); }
bool blank(char c) { return c == ' ' || c == '\t'; }

std::vector<Token> tokenize(std::string_view s) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t leadStart = i;
    while (i < s.size() && blank(s[i])) ++i;
    if (i == s.size()) break;
    std::string lead(s.substr(leadStart, i - leadStart));
    auto push = [&](Tok kind, std::string text, std::size_t length) {
      out.push_back({kind, std::move(text), std::move(lead)});
      i += length;
    };
    const char c = s[i];
    const char next = i + 1 < s.size() ? s[i + 1] : '\0';
    if (nameStart(c)) {
      std::size_t end = i;
      while (end < s.size() && nameChar(s[end])) ++end;
      push(Tok::Name, std::string(s.substr(i, end - i)), end - i);
    } else if (digit(c)) {
      std::size_t end = i;
      while (end < s.size() && digit(s[end])) ++end;
      // "1.AND." is the number 1 and an operator; only a digit after the
      // point makes a fraction.
      if (end + 1 < s.size() && s[end] == '.' && digit(s[end + 1])) {
        ++end;
        while (end < s.size() && digit(s[end])) ++end;
      }
      push(Tok::Number, std::string(s.substr(i, end - i)), end - i);
    } else if (c == '"' || c == '\'') {
      const std::size_t close = s.find(c, i + 1);
      if (close == std::string_view::npos) throw Untranslatable{};
      push(Tok::Text, std::string(s.substr(i + 1, close - i - 1)), close - i + 1);
    } else if (c == '.') {
      // .AND. .OR. .NOT.; any other dotted word (.T., .F.) is not translated.
      const std::size_t close = s.find('.', i + 1);
      if (close == std::string_view::npos) throw Untranslatable{};
      const std::string word = platform::upper(s.substr(i + 1, close - i - 1));
      const std::size_t length = close - i + 1;
      if (word == "AND")
        push(Tok::And, ".AND.", length);
      else if (word == "OR")
        push(Tok::Or, ".OR.", length);
      else if (word == "NOT")
        push(Tok::Not, ".NOT.", length);
      else
        throw Untranslatable{};
    } else if (c == '-' && next == '>') {
      push(Tok::Arrow, "->", 2);
    } else if (c == '!' && next == '=') {
      push(Tok::Compare, "!=", 2);
    } else if (c == '!') {
      push(Tok::Not, "!", 1);
    } else if (c == '<' && (next == '=' || next == '>')) {
      push(Tok::Compare, std::string{c, next}, 2);
    } else if (c == '>' && next == '=') {
      push(Tok::Compare, ">=", 2);
    } else if (c == '=' && next == '=') {
      throw Untranslatable{};  // exact comparison: no SQL counterpart
    } else if (c == '=' || c == '<' || c == '>') {
      push(Tok::Compare, std::string(1, c), 1);
    } else if (c == '+' || c == '-' || c == '*' || c == '/') {
      if ((c == '*' && next == '*') || (c == '/' && next == '*') || (c == '*' && next == '/')) throw Untranslatable{};
      push(Tok::Arith, std::string(1, c), 1);
    } else if (c == '(') {
      push(Tok::Open, "(", 1);
    } else if (c == ')') {
      push(Tok::Close, ")", 1);
    } else {
      throw Untranslatable{};
    }
  }
  return out;
}

// The kind of a translated piece: conditions combine with AND/OR/NOT, the
// others compare only with their own kind.
enum class Kind { Condition, Number, Text, Date, Timestamp, Logical };

struct Piece {
  std::string sql;
  Kind kind;
  bool single = false;  // one operand or a parenthesised whole: safe after NOT
};

class Parser {
 public:
  Parser(std::vector<Token> tokens, const ConditionTable& table) : tokens_(std::move(tokens)), table_(table) {}

  std::string condition() {
    Piece p = orExpression();
    if (at_ != tokens_.size() || p.kind != Kind::Condition) throw Untranslatable{};
    return p.sql;
  }

 private:
  const Token* peek(std::size_t ahead = 0) const {
    return at_ + ahead < tokens_.size() ? &tokens_[at_ + ahead] : nullptr;
  }
  bool nextIs(Tok kind, std::size_t ahead = 0) const {
    const Token* t = peek(ahead);
    return t && t->kind == kind;
  }
  const Token& take() {
    if (at_ >= tokens_.size()) throw Untranslatable{};
    return tokens_[at_++];
  }
  static void needKind(const Piece& p, Kind kind) {
    if (p.kind != kind) throw Untranslatable{};
  }

  Piece orExpression() { return joined(Tok::Or, " OR ", &Parser::andExpression); }
  Piece andExpression() { return joined(Tok::And, " AND ", &Parser::notExpression); }

  // Conditions joined by one logical operator.
  Piece joined(Tok op, const char* word, Piece (Parser::*operand)()) {
    Piece left = (this->*operand)();
    while (nextIs(op)) {
      const Token& t = take();
      Piece right = (this->*operand)();
      needKind(left, Kind::Condition);
      needKind(right, Kind::Condition);
      left = {left.sql + t.lead + word + right.sql, Kind::Condition};
    }
    return left;
  }

  // NOT binds looser than a comparison here, but MySQL's "!" binds tighter:
  // anything but a single operand is put in parentheses.
  Piece notExpression() {
    if (!nextIs(Tok::Not)) return comparison();
    const Token& op = take();
    if (deletedCallAhead()) {
      if (table_.deletedName.empty()) throw Untranslatable{};
      at_ += 3;
      return {op.lead + "A." + sql::SR_DBQUALIFY(table_.deletedName, table_.systemId) + " = ' '", Kind::Condition,
              true};
    }
    Piece operand = notExpression();
    needKind(operand, Kind::Condition);
    const std::string word = op.text == "!" ? "!" : " ! ";
    VOREL_GCC12_STRING_COPY_RESTRICT_OFF
    std::string sql = operand.single ? operand.sql : "(" + platform::ltrim(operand.sql) + ")";
    VOREL_GCC12_WARNING_ON
    return {op.lead + word + sql, Kind::Condition, true};
  }

  bool deletedCallAhead() const {
    return nextIs(Tok::Name) && platform::upper(peek()->text) == "DELETED" && nextIs(Tok::Open, 1) &&
           nextIs(Tok::Close, 2);
  }

  Piece comparison() {
    Piece left = sum();
    if (!nextIs(Tok::Compare)) return left;
    const Token& op = take();
    Piece right = sum();
    if (left.kind == Kind::Condition || left.kind != right.kind) throw Untranslatable{};
    return {left.sql + op.lead + op.text + right.sql, Kind::Condition};
  }

  Piece sum() {
    Piece left = product();
    while (nextIs(Tok::Arith) && (peek()->text == "+" || peek()->text == "-"))
      left = arithmetic(left, &Parser::product);
    return left;
  }

  Piece product() {
    Piece left = unary();
    while (nextIs(Tok::Arith) && (peek()->text == "*" || peek()->text == "/")) left = arithmetic(left, &Parser::unary);
    return left;
  }

  Piece arithmetic(const Piece& left, Piece (Parser::*operand)()) {
    const Token& op = take();
    Piece right = (this->*operand)();
    needKind(left, Kind::Number);
    needKind(right, Kind::Number);
    return {left.sql + op.lead + op.text + right.sql, Kind::Number};
  }

  // A sign always has a blank before it, so two minus signs never meet and
  // start a comment.
  Piece unary() {
    if (!nextIs(Tok::Arith) || (peek()->text != "-" && peek()->text != "+")) return primary();
    const Token& op = take();
    Piece operand = unary();
    needKind(operand, Kind::Number);
    return {(op.lead.empty() ? std::string(" ") : op.lead) + op.text + operand.sql, Kind::Number, operand.single};
  }

  Piece primary() {
    const Token& t = take();
    switch (t.kind) {
      case Tok::Open: {
        Piece inner = orExpression();
        const Token& close = take();
        if (close.kind != Tok::Close) throw Untranslatable{};
        return {t.lead + "(" + inner.sql + close.lead + ")", inner.kind, true};
      }
      case Tok::Number:
        return {t.lead + t.text, Kind::Number, true};
      case Tok::Text:
        return {t.lead + sql::SR_SUBQUOTED("C", platform::Value(t.text), table_.systemId), Kind::Text, true};
      case Tok::Name:
        return column(t);
      default:
        throw Untranslatable{};
    }
  }

  // A column, or an alias, "->" and a column. Memory variables (M->,
  // MEMVAR->) are values of the program, not of the table.
  Piece column(const Token& first) {
    const Token* name = &first;
    if (nextIs(Tok::Arrow)) {
      const std::string alias = platform::upper(first.text);
      if (alias == "M" || (alias.size() >= 4 && std::string_view("MEMVAR").starts_with(alias))) throw Untranslatable{};
      take();
      name = &take();
      if (name->kind != Tok::Name || nextIs(Tok::Arrow)) throw Untranslatable{};
    }
    if (nextIs(Tok::Open)) throw Untranslatable{};  // a function call
    const std::string upper = platform::upper(name->text);
    const char type = table_.columnType ? table_.columnType(upper) : 0;
    Kind kind;
    switch (type) {
      case 'C':
      case 'M':
        kind = Kind::Text;
        break;
      case 'N':
        kind = Kind::Number;
        break;
      case 'D':
        kind = Kind::Date;
        break;
      case 'T':
        kind = Kind::Timestamp;
        break;
      case 'L':
        kind = Kind::Logical;
        break;
      default:
        throw Untranslatable{};
    }
    const std::string ref = "A." + sql::SR_DBQUALIFY(upper, table_.systemId);
    const bool nullable = table_.columnNullable && table_.columnNullable(upper);
    if (nullable && kind == Kind::Number) return {first.lead + "COALESCE(" + ref + ", 0)", kind, true};
    if (nullable && kind == Kind::Text && type == 'C') return {first.lead + "COALESCE(" + ref + ", '')", kind, true};
    return {first.lead + ref, kind, true};
  }

  std::vector<Token> tokens_;
  const ConditionTable& table_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<std::string> translateCondition(std::string_view text, const ConditionTable& table) {
  try {
    return Parser(tokenize(platform::alltrimView(text)), table).condition();
  } catch (const Untranslatable&) {
    return std::nullopt;
  }
}

}  // namespace vorel::sqlarea
