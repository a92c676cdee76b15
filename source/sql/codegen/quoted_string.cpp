/*
 * Turns values into SQL literals by type, leaving what differs between systems to the dialect, and
 * cuts dates into fixed text forms. SR_SQLQUOTEDSTRING settles empty values first and calls itself
 * for the elements of an array.
 */
#include "source/sql/codegen/quoted_string.hpp"

#include "platform/value/date.hpp"
#include "platform/value/number_text.hpp"
#include "platform/value/text.hpp"
#include "source/sql/dialect.hpp"
#include "source/sql/literals.hpp"

namespace vorel::sql {

using platform::Value;

namespace {

std::string textLiteral(std::string_view text, int systemId) {
  // Trailing blanks are a field's padding, not data the server should keep.
  const std::string body = SR_ESCAPESTRING(platform::rtrimView(text), systemId);
  // The opening comes from the dialect; only the closing quote is written here.
  return std::string(dialectOf(systemId).escapedTextOpening()) + body + "'";
}

std::string dateParts(platform::Date d, std::string_view sep) {
  const std::string s = platform::dtos(d);
  // With "-", the digits 20240315 split into 2024, 03 and 15 and give 2024-03-15.
  return s.substr(0, 4) + std::string(sep) + s.substr(4, 2) + std::string(sep) + s.substr(6, 2);
}

}  // namespace

std::string SR_SQLQUOTEDSTRING(const Value& value, int systemId, bool notNull) {
  if (value.isEmpty()) {
    // Tested before the type, so 0 and .F. become NULL too. With notNull they go on to the switch,
    // where 0 is written as a number, but NIL still ends as NULL.
    if (!notNull) return "NULL";
    if (value.isText()) return "' '";
  }
  switch (value.type()) {
    case platform::ValueType::Text:
      return textLiteral(value.asText(), systemId);
    case platform::ValueType::Date: {
      const std::string digits = platform::dtos(value.asDate());
      return dialectOf(systemId).generatedDateLiteral(digits);
    }
    case platform::ValueType::Number:
      return platform::numberText(value.asNumberFull());
    case platform::ValueType::Logical:
      return std::string(dialectOf(systemId).builtLogicalLiteral(value.asLogical()));
    // No parentheses are added, and a nested array flattens: {1, {2, 3}} gives "1, 2, 3".
    case platform::ValueType::Array: {
      std::string out;
      for (const Value& element : *value.asArray()) {
        if (!out.empty()) out += ", ";
        out += SR_SQLQUOTEDSTRING(element, systemId, notNull);
      }
      return out;
    }
    case platform::ValueType::Object:
      return textLiteral(serialForm(value), systemId);
    default:
      return "NULL";
  }
}

std::string SR_DTOSDOT(platform::Date d) { return dateParts(d, "-"); }
std::string SR_DTODOT(platform::Date d) { return dateParts(d, "."); }
// Month and day go before the year, without separators: 20240315 gives 03152024.
std::string SR_DTOUS(platform::Date d) {
  const std::string s = platform::dtos(d);
  return s.substr(4, 2) + s.substr(6, 2) + s.substr(0, 4);
}

}  // namespace vorel::sql
