// The answers for a system the layer has no texts for, and the dialect of a
// system number.

#include "source/sql/dialect.hpp"

#include "platform/compiler/false_positives.hpp"
#include "platform/value/date.hpp"
#include "source/sql/system_ids.hpp"

namespace vorel::sql {

namespace {

// NUL cannot travel inside a statement text (the client libraries end the
// text there), so it is dropped rather than allowed to cut the literal.
std::string doubledQuotes(std::string_view text) {
  std::string out;
  // The 8 spare bytes cover a few doubled characters without a second allocation; a text with more
  // of them still works, the string just grows.
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\0') continue;
    if (c == '\'')
      out += "''";
    else if (c == '\\')
      out += "\\\\";
    else
      out += c;
  }
  return out;
}

}  // namespace

std::string Dialect::escapeText(std::string_view text) const { return doubledQuotes(text); }

// The call to escapeText is virtual, so a family that overrides only the escaping changes this
// literal too. With the base escaping, O'Neil becomes 'O''Neil'.
std::string Dialect::textLiteral(std::string_view body) const {
  VOREL_GCC12_STRING_COPY_RESTRICT_OFF
  return "'" + escapeText(body) + "'";
  VOREL_GCC12_WARNING_ON
}

std::string Dialect::timestampLiteral(const platform::Timestamp& t) const {
  VOREL_GCC12_STRING_COPY_RESTRICT_OFF
  return "'" + platform::timestampIsoText(t) + "'";
  VOREL_GCC12_WARNING_ON
}

// The digits go in unescaped and must be year, month and day without separators, as 20240131, to
// fit the format beside them.
std::string Dialect::generatedDateLiteral(const std::string& digits) const {
  return "str_to_date( '" + digits + "', '%Y%m%d' )";
}

std::vector<Dialect::SessionStep> Dialect::sessionSteps(std::string_view) const { return {}; }

std::string Dialect::clientEncoding(std::string_view) const { return "LATIN1"; }

std::optional<Dialect::SetupLock> Dialect::catalogueSetupLock(const std::string&, int) const { return std::nullopt; }

// The number is sent without a unit: 1500 gives "SET lock_timeout = 1500".
std::string Dialect::lockWaitText(long long millis) const { return "SET lock_timeout = " + std::to_string(millis); }

std::string Dialect::renamedTableName(const std::string&, const std::string&) const { return {}; }

std::string Dialect::listTablesQuery(const std::string&) const { return {}; }

bool Dialect::usesSyntheticMinimum() const { return systemId() == sysid::Oracle; }

const Dialect& dialectOf(int systemId) {
  switch (systemId) {
    case sysid::MySql:
    case sysid::MariaDb:
      return mariaDbFamilyDialect(systemId);
    case sysid::PostgreSql:
      return postgresDialect();
    default:
      break;
  }
  // One constant object per system number the detection can give.
  static const struct Others {
    // A system number is used directly as the index, so each object must stand at the position of
    // its own number. Dialect cannot be copied; the elements are built in place. A longer list
    // needs the bound in the range check below raised with it.
    Dialect list[20] = {Dialect(0),  Dialect(1),  Dialect(2),  Dialect(3),  Dialect(4),  Dialect(5),  Dialect(6),
                        Dialect(7),  Dialect(8),  Dialect(9),  Dialect(10), Dialect(11), Dialect(12), Dialect(13),
                        Dialect(14), Dialect(15), Dialect(16), Dialect(17), Dialect(18), Dialect(19)};
  } others;
  // A number outside 0..19 gets the object of system 0, so its systemId() answers 0 and not the
  // number asked for.
  if (systemId < 0 || systemId >= 20) return others.list[0];
  return others.list[systemId];
}

// --- reads and seeks ---

std::string Dialect::highestRecnoQuery(const std::string& recno, const std::string& table) const {
  // Over an empty table MAX gives one row holding NULL. Both names are inserted as they come, so
  // the caller quotes and qualifies them.
  return "SELECT MAX( " + recno + " ) FROM " + table;
}

std::string Dialect::escapedTextLiteral(std::string_view text) const {
  const std::string_view opening = escapedTextOpening();
  // An empty text skips the virtual call and leaves just the opening and the closing quote.
  const std::string escaped = text.empty() ? std::string() : escapeText(text);
  std::string literal;
  literal.reserve(opening.size() + escaped.size() + 1);
  literal.append(opening).append(escaped) += '\'';
  return literal;
}

// --- writes and table definitions ---

// The bytes doubledQuotes changes.
bool Dialect::escapeKeepsText(std::string_view text) const {
  // The length 3 is needed because the set starts with a NUL: without it the view would be empty,
  // nothing would be found and every text would pass as unchanged. The set must match what
  // escapeText alters, so an override of one calls for a look at the other.
  return text.find_first_of(std::string_view("\0'\\", 3)) == std::string_view::npos;
}

std::string Dialect::recnoColumnDefinition(int length, int decimals, const std::string& sequenceLiteral) const {
  return "NUMERIC (" + std::to_string(length) + "," + std::to_string(decimals) + ") default (nextval(" +
         sequenceLiteral + ")) NOT NULL UNIQUE";
}

// The column type is ignored because this form changes the rule alone: true gives SET NOT NULL,
// false DROP NOT NULL.
std::string Dialect::nullabilityClause(const std::string& quotedColumn, const std::string&, bool notNull) const {
  return " ALTER COLUMN " + quotedColumn + (notNull ? " SET NOT NULL" : " DROP NOT NULL");
}

// The closing blank lets the caller append the type directly.
std::string Dialect::addColumnClause(const std::string& quotedColumn) const {
  return " ADD COLUMN " + quotedColumn + " ";
}

std::string Dialect::changeColumnClause(const std::string& quotedColumn) const {
  return " ALTER " + quotedColumn + " TYPE " + " ";
}

// --- catalogue probes and the program's questions ---------------------------

std::string Dialect::relationExistsCondition(const std::string&) const { return {}; }

std::string Dialect::indexExistsCondition(const std::string&, const std::string&) const { return {}; }

std::string Dialect::columnExistsCondition(const std::string&, const std::string&) const { return {}; }

std::string Dialect::constraintExistsCondition(const std::string&, const std::string&, bool) const { return {}; }

std::string Dialect::recnoKeptUniqueQuery(const std::string&, const std::string&) const { return {}; }

// The empty text is a signal, not a query, so a caller tests for it before sending.
std::string Dialect::columnNameKeysQuery(const std::vector<std::string>&) const { return {}; }

}  // namespace vorel::sql
