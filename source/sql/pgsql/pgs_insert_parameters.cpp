#include "source/sql/pgsql/pgs_insert_parameters.hpp"

#include <cctype>

namespace vorel::sql {

namespace {

constexpr unsigned int kNumericOid = 1700;
constexpr unsigned int kBooleanOid = 16;

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// A number as this layer writes one: an optional minus, digits with an
// optional point and decimals, or a point and decimals ("-.25").
bool isPlainNumber(std::string_view t) {
  std::size_t i = t.starts_with('-') ? 1 : 0;
  std::size_t whole = 0;
  while (i < t.size() && isDigit(t[i])) ++i, ++whole;
  std::size_t decimals = 0;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && isDigit(t[i])) ++i, ++decimals;
  }
  return i == t.size() && whole + decimals > 0;
}

// The body of a quoted literal with its quotes doubled and, in an E'' one,
// its backslashes doubled: the only escapes this layer writes. A plain
// literal's backslash would mean what standard_conforming_strings says, so
// such a literal is not read.
std::optional<std::string> unquoted(std::string_view body, bool escaped) {
  std::string out;
  out.reserve(body.size());
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c == '\'' || (c == '\\' && escaped)) {
      if (i + 1 >= body.size() || body[i + 1] != c) return std::nullopt;
      ++i;
    } else if (c == '\\') {
      return std::nullopt;
    }
    out += c;
  }
  return out;
}

std::string_view trimmed(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

}  // namespace

std::optional<PgParameter> pgsParameterOf(std::string_view literal) {
  // The layer's literals of numbers and dates stored as texts carry a
  // trailing blank.
  const std::string_view t = trimmed(literal);
  if (t == "NULL") return PgParameter{PgParameterType::Null, {}};
  if (t == "true" || t == "false") return PgParameter{PgParameterType::Boolean, std::string(t)};
  if (isPlainNumber(t)) return PgParameter{PgParameterType::Numeric, std::string(t)};
  const bool escaped = t.starts_with("E'");
  const std::size_t open = escaped ? 2 : 1;
  if (t.size() < open + 1 || t[open - 1] != '\'' || t.back() != '\'') return std::nullopt;
  std::optional<std::string> body = unquoted(t.substr(open, t.size() - open - 1), escaped);
  if (!body) return std::nullopt;
  return PgParameter{PgParameterType::FromColumn, std::move(*body)};
}

std::string pgsParameterTypes(const std::vector<PgParameter>& row) {
  std::string types;
  types.reserve(row.size());
  // A NULL's place takes its type from the column, as a NULL literal's does.
  for (const PgParameter& p : row)
    types += static_cast<char>(p.type == PgParameterType::Null ? PgParameterType::FromColumn : p.type);
  return types;
}

bool pgsParametersFit(std::string_view types, const std::vector<PgParameter>& row) {
  if (types.size() != row.size()) return false;
  for (std::size_t i = 0; i < row.size(); ++i)
    if (row[i].type != PgParameterType::Null && static_cast<char>(row[i].type) != types[i]) return false;
  return true;
}

std::vector<unsigned int> pgsParameterOids(std::string_view types) {
  std::vector<unsigned int> oids;
  oids.reserve(types.size());
  for (const char t : types)
    oids.push_back(t == static_cast<char>(PgParameterType::Numeric)   ? kNumericOid
                   : t == static_cast<char>(PgParameterType::Boolean) ? kBooleanOid
                                                                      : 0);
  return oids;
}

std::string pgsParameterisedInsert(std::string_view head, std::size_t values, std::string_view tail) {
  std::string text(head);
  for (std::size_t k = 0; k < values; ++k) text += (k == 0 ? "( $" : ", $") + std::to_string(k + 1);
  text += " ) ";
  text += tail;
  return text;
}

}  // namespace vorel::sql
