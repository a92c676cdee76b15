/*
 * Turns values into SQL literals and quoted names, and texts back into values. The writing side
 * asks dialectOf for the rules of the system number it is given, so quoting and escaping differ
 * per server while the choice by field type is made here. A value whose type does not fit the
 * requested letter still gets a literal, through its serial form. The reading side goes from text
 * to number through numericText, which SR_ESCAPENUM and SR_UCHARTOVAL share. Apart from two
 * constant tables the functions keep no state, so they can be called in any order.
 */
#include "source/sql/literals.hpp"

#include <cerrno>
#include <cstdlib>

#include "platform/compiler/false_positives.hpp"
#include "platform/error/error.hpp"
#include "platform/os/file.hpp"
#include "platform/serial/serial_text.hpp"
#include "platform/value/decimal_digits.hpp"
#include "platform/value/text.hpp"
#include "source/sql/dialect.hpp"
#include "source/sql/field_types.hpp"
#include "source/sql/text_form.hpp"

namespace vorel::sql {

using platform::Value;
namespace tf = textform;

namespace {

// The right trim comes before the quoting, so the padding of a fixed-width field does not reach
// the statement.
std::string textLiteral(std::string_view text, const Dialect& dialect) { return dialect.textLiteral(tf::rtrim(text)); }

}  // namespace

std::string SR_ESCAPESTRING(std::string_view text, int systemId) {
  // An empty text returns before the dialect is looked up. Unlike textLiteral, nothing is trimmed
  // here, and the caller adds the quotes.
  if (text.empty()) return {};
  return dialectOf(systemId).escapeText(text);
}

StatementValue textValue(std::string_view body, int systemId) {
  StatementValue v{StatementValue::Kind::Text, std::string(body)};
  // A server whose texts hold no NUL byte gets the text without them.
  if (!keepsNulByte(FieldType::Character, serverFamily(systemId))) std::erase(v.text, '\0');
  return v;
}

StatementValue unescapedTextValue(std::string_view body) {
  // The length 3 is needed: built from the bare literal, the view would end at the NUL and the
  // search would miss that byte. A body with one of the three gives a default StatementValue,
  // whose kind is Literal.
  if (body.find_first_of(std::string_view("'\\\0", 3)) != std::string_view::npos) return {};
  return {StatementValue::Kind::Text, std::string(body)};
}

StatementValue numberValue(std::string_view text) {
  text = platform::alltrimView(text);
  // Only a minus is skipped, so "+5" ends the scan at once and is refused.
  std::size_t i = text.starts_with('-') ? 1 : 0;
  std::size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++digits;
  // The whole text must be used up and hold a digit on either side of the point: "12." and ".5"
  // pass, while "-", "." and "1e5" do not.
  if (i != text.size() || digits == 0) return {};
  return {StatementValue::Kind::Number, std::string(text)};
}

// The words are the same for every system, unlike the literal SR_SUBQUOTED writes, which the
// dialect chooses.
StatementValue logicalValue(bool value) { return {StatementValue::Kind::Logical, value ? "true" : "false"}; }

namespace {

std::string quotedIdentifier(std::string_view name, int systemId, bool fold) {
  const Dialect& dialect = dialectOf(systemId);
  const char quote = dialect.identifierQuote();
  // Lower case needs both the caller's wish and a dialect that folds names; otherwise the name
  // keeps its case.
  const bool lowerCase = fold && dialect.foldsIdentifiers();
  std::string body = lowerCase ? tf::lower(name) : std::string(name);
  std::string out(1, quote);
  for (char c : body) {
    if (c == '\0') continue;
    out += c;
    if (c == quote) out += quote;  // a quote inside the name cannot end it
  }
  out += quote;
  return out;
}

}  // namespace

std::string SR_DBQUALIFY(std::string_view name, int systemId) { return quotedIdentifier(name, systemId, true); }

std::string quotedColumn(std::string_view name, int systemId) {
  return quotedIdentifier(name, systemId, platform::asciiOnly(name));
}

// Each branch needs the letter and the value's real type to agree, since the accessor that follows
// depends on the type. An "N" with a text value, or a letter without a branch such as "F", falls
// through to the serial form at the end.
std::string SR_SUBQUOTED(std::string_view type, const Value& value, int systemId) {
  const Dialect& dialect = dialectOf(systemId);
  const FieldType field = fieldType(type);
  if ((field == FieldType::Character || field == FieldType::Memo) && value.isText())
    return textLiteral(value.asText(), dialect);
  VOREL_GCC12_STRING_COPY_RESTRICT_OFF
  if (field == FieldType::Date && value.isDate()) return "'" + tf::dtos(value.asDate()) + "'";
  VOREL_GCC12_WARNING_ON
  if (field == FieldType::Numeric && value.isNumber()) return tf::numberTrimmed(value.asNumberFull());
  if (field == FieldType::Logical && value.isLogical()) {
    return dialect.logicalLiteral(value.asLogical());
  }
  if (field == FieldType::Timestamp && value.isTimestamp()) {
    platform::Timestamp t = value.asTimestamp();
    // An empty timestamp becomes a bare NULL without quotes, before the dialect is asked for a
    // literal.
    if (t.empty()) return "NULL";
    return dialect.timestampLiteral(t);
  }
  return textLiteral(serialForm(value), dialect);
}

std::string SR_CDBVALUE(const Value& value, int sys) {
  char letter = value.typeLetter();
  // The view points at the local letter, which outlives the call; the result is a string of its
  // own.
  return SR_SUBQUOTED(std::string_view(&letter, 1), value, sys);
}

std::string SR_STRTOHEX(std::string_view bytes) { return platform::strToHex(bytes); }

std::string SR_HEXTOSTR(std::string_view hex) { return platform::hexToStr(hex); }

std::string serialForm(const Value& value) { return platform::toSerialText(value); }

Value SR_DESERIALIZE(std::string_view serial) { return platform::fromSerialText(serial); }

// Tries the cheapest reading first and goes on to the next only when the text does not fit: plain
// integer, short decimal, long exact decimal, then the longest numeric prefix. Length and decimals
// only label the result; the value is not rounded to them here.
platform::Number numericText(std::string_view text, int length, int decimals) {
  auto number = [&](double v) {
    return platform::Number{v, static_cast<std::int16_t>(length), static_cast<std::int16_t>(decimals)};
  };
  // Most numbers a server sends are plain integers: read those in place,
  // within 18 digits, where the sum cannot overflow.
  {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative || (!text.empty() && text[0] == '+')) ++i;
    const std::size_t first = i;
    long long v = 0;
    while (i < text.size() && i - first < 18 && text[i] >= '0' && text[i] <= '9') v = v * 10 + (text[i++] - '0');
    if (i == text.size() && i > first) {
      platform::Number n = platform::integerNumber(negative, static_cast<unsigned long long>(v));
      n.width = static_cast<std::int16_t>(length);
      n.decimals = static_cast<std::int16_t>(decimals);
      return n;
    }
    // And decimals of up to 15 digits ("1234.50"): both the digits as an
    // integer and the power of ten are exact doubles, so their quotient is
    // the correctly rounded value strtod would give.
    if (i < text.size() && text[i] == '.' && i > first && i - first <= 15) {
      // Indexed by the count of digits after the point. For "1234.50" v is 123450 and point is 4,
      // so i - point - 1 is 7 - 4 - 1 = 2 and the result is 123450 / 100 = 1234.5.
      static constexpr double kTens[] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
      const std::size_t point = i++;
      while (i < text.size() && i - first <= 16 && text[i] >= '0' && text[i] <= '9') v = v * 10 + (text[i++] - '0');
      // The span from first includes the point, so 16 characters mean 15 digits. The loop may read
      // one character more, and this test then sends the text on to the next reading.
      if (i == text.size() && i - first <= 16) {
        const double value = static_cast<double>(v) / kTens[i - point - 1];
        return number(negative ? -value : value);
      }
    }
  }
  // A plain decimal of more digits (a BIGINT near its limit, a NUMERIC
  // of 16 to 20 digits) keeps them, which a double would round.
  {
    platform::Number n = number(0);
    // Any answer but NotDecimal is final; only texts of another shape, such as "1,5" or "1.5e-05",
    // go on.
    if (platform::readDecimal(text, n) != platform::DecimalRead::NotDecimal) return n;
  }
  std::string t(text);
  for (char& c : t)
    if (c == ',') c = '.';
  // Take the longest prefix that reads as a decimal number, as servers print
  // them: sign, digits, fraction, and an exponent with its own sign.
  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  std::size_t start = i;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  bool fraction = false;
  if (i < t.size() && t[i] == '.') {
    fraction = true;
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  }
  // Without a digit there is no number to read, and the result is zero.
  if (digits == 0) return number(0);
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
    std::size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    std::size_t k = j;
    while (k < t.size() && t[k] >= '0' && t[k] <= '9') ++k;
    // The exponent counts only when a digit follows it, so "5e+" reads as 5. Setting fraction
    // sends "2e3" to strtod; strtoll would stop at the "e" and give 2.
    if (k > j) {
      fraction = true;
      i = k;
    }
  }
  std::string num = t.substr(start, i - start);
  if (!fraction) {
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would be
    // taken for a new one. A real overflow falls through to strtod.
    errno = 0;
    long long v = std::strtoll(num.c_str(), nullptr, 10);
    if (errno != ERANGE) return number(static_cast<double>(v));
  }
  return number(std::strtod(num.c_str(), nullptr));
}

Value SR_ESCAPENUM(std::string_view text, int length, int decimals) {
  return Value(numericText(text, length, decimals));
}

std::string SR_VAL2CHAR(const Value& value, std::optional<int> width, std::optional<int> decimals) {
  switch (value.type()) {
    case platform::ValueType::Text:
      return value.asText();
    case platform::ValueType::Number:
      // Both width and decimals must be given; one alone is ignored and the number's own format is
      // used.
      if (width && decimals) return tf::numberText(value.asNumber(), *width, *decimals);
      return tf::numberText(value.asNumberFull());
    case platform::ValueType::Date:
      return tf::dateText(value.asDate());
    case platform::ValueType::Logical:
      return value.asLogical() ? ".T." : ".F.";
    default:
      return {};
  }
}

// Differs from SR_VAL2CHAR in that texts are trimmed, and types without a plain text get a fixed
// word instead of an empty result.
std::string SR_VAL2CHARQ(const Value& value) {
  switch (value.type()) {
    case platform::ValueType::Text:
      return tf::trim(value.asText());
    case platform::ValueType::Number:
      return tf::numberTrimmed(value.asNumberFull());
    case platform::ValueType::Date:
      return tf::dateText(value.asDate());
    case platform::ValueType::Timestamp:
      return tf::timestampText(value.asTimestamp());
    case platform::ValueType::Logical:
      return value.asLogical() ? ".T." : ".F.";
    case platform::ValueType::Array:
      return "{Array}";
    case platform::ValueType::Object:
      return "{Object}";
    case platform::ValueType::Block:
      return "{||Block}";
    default:
      return "NIL";
  }
}

Value SR_UCHARTOVAL(std::string_view text, std::string_view type, std::optional<int> length) {
  const FieldType field = fieldType(type);
  if (field == FieldType::Character) {
    std::string s(text);
    // Pads or cuts to the exact length: "abc" becomes "abc  " for 5 and "ab" for 2. A negative
    // length counts as 0, as the cast would otherwise make it a huge size.
    if (length) s.resize(static_cast<std::size_t>(std::max(0, *length)), ' ');
    return Value(s);
  }
  if (field == FieldType::Memo) return Value(std::string(text));
  if (field == FieldType::Date) return Value(tf::dateFromText(text));
  // The -1 for width and decimals goes no further, because only the bare double is taken from the
  // result.
  if (field == FieldType::Numeric) return Value(numericText(text, -1, -1).value);
  if (field == FieldType::Logical) return Value(std::string_view("1.T.SYsy.t.").find(text) != std::string_view::npos);
  return Value("");
}

Value SR_BLANKVAR(std::string_view type, int length, int decimals) {
  const FieldType field = fieldType(type);
  if (field == FieldType::Character || field == FieldType::Memo)
    return Value(std::string(static_cast<std::size_t>(std::max(0, length)), ' '));
  if (field == FieldType::Logical) return Value(false);
  if (field == FieldType::Date) return Value(platform::Date{});
  if (field == FieldType::Numeric) {
    // One to six decimals are kept, more become 2, and zero or less becomes 0: 4 stays 4, while 8
    // gives 2.
    int d = decimals <= 0 ? 0 : decimals <= 6 ? decimals : 2;
    return Value::number(0, length, d);
  }
  if (field == FieldType::Timestamp) return Value(platform::Timestamp{});
  return Value("");
}

bool SR_PHFILE(const Value& name) {
  // The type test comes first so that asText is only called on a text. Names of 263 bytes or more,
  // and empty ones, answer false without a look at the disk.
  if (!name.isText() || name.asText().size() >= 263 || name.asText().empty()) return false;
  return platform::fileExists(name.asText());
}

}  // namespace vorel::sql
