#pragma once
// Values into SQL texts and database texts back into values: literals per
// database system, escaping, identifier quoting, the serial form of values
// without an SQL type, and the text forms of values for logs and messages.
//
// Every value that reaches a statement goes through SR_SUBQUOTED /
// SR_CDBVALUE / SR_ESCAPESTRING, and every identifier from outside through
// SR_DBQUALIFY: both escape everything that could end the literal or name.

#include <optional>
#include <string>
#include <string_view>

#include "platform/value/value.hpp"

namespace vorel::sql {

// A value of a statement beside the literal its text carries, given by
// whoever wrote the literal, for a driver that sends the values apart from
// the text (PostgreSQL's pipeline binds them): what the literal stands for.
struct StatementValue {
  enum class Kind : char {
    Null,
    Text,     // a quoted text: its bytes
    Date,     // a quoted date or timestamp, in its literal's form ("20240229")
    Number,   // a bare number ("-12.50")
    Logical,  // "true" or "false"
    Literal,  // nothing surer than the literal: its statement goes as its text
  };
  Kind kind = Kind::Literal;
  std::string text;
};

// The value a quoted text of `body` stands for once SR_ESCAPESTRING has
// escaped it for the system: its bytes, without NUL outside MySQL (the other
// systems' escaping drops it).
StatementValue textValue(std::string_view body, int systemId);
// The value of `body` written between quotes as it stands, not escaped: its
// bytes, where no quote, backslash or NUL in it could read otherwise.
StatementValue unescapedTextValue(std::string_view body);
// The value of a bare number's text, blanks around it aside: a number where
// it has this layer's form of one (an optional minus, digits, a point and
// decimals); anything else (the asterisks of a number too wide) is none.
StatementValue numberValue(std::string_view text);
StatementValue logicalValue(bool value);

// Literal of a value of the given type letter ("C" "M" "D" "N" "L" "T"; any
// other letter: the serial form as a text literal).
std::string SR_SUBQUOTED(std::string_view type, const platform::Value& value, int systemId);
// SR_SUBQUOTED with the value's own type letter; without a system, the
// active connection's (message 7 when there is none).
std::string SR_CDBVALUE(const platform::Value& value, int systemId);
std::string SR_CDBVALUE(const platform::Value& value);
// The content of a text literal without its quotes.
std::string SR_ESCAPESTRING(std::string_view text, int systemId);
// A quoted identifier: lower-cased, with the quote character doubled inside.
std::string SR_DBQUALIFY(std::string_view name, int systemId);
// A column's name quoted: as SR_DBQUALIFY for a name of ASCII bytes; a name
// with a byte above 0x7F keeps every byte (see platform::fieldNameCase), as
// the column descriptions read it back. Table, index and constraint names
// keep SR_DBQUALIFY's rule.
std::string quotedColumn(std::string_view name, int systemId);

std::string SR_STRTOHEX(std::string_view bytes);
std::string SR_HEXTOSTR(std::string_view hex);

// "!#SERIAL#!", the hex length right-aligned in 10, the upper-case hex of the
// platform's serialisation.
std::string serialForm(const platform::Value& value);
platform::Value SR_DESERIALIZE(std::string_view serial);

// The numeric-text converter: a number of width length and the given decimals.
// Reads "1,5" as 1.5 and exponents as servers print them ("1.5e-05", "1.5E+02").
platform::Value SR_ESCAPENUM(std::string_view text, int length, int decimals);
platform::Number numericText(std::string_view text, int length, int decimals);

std::string SR_VAL2CHAR(const platform::Value& value, std::optional<int> width = std::nullopt,
                        std::optional<int> decimals = std::nullopt);
std::string SR_VAL2CHARQ(const platform::Value& value);
platform::Value SR_UCHARTOVAL(std::string_view text, std::string_view type, std::optional<int> length = std::nullopt);
platform::Value SR_BLANKVAR(std::string_view type, int length, int decimals);

// Historic (date-versioned) tables; date default: the active date; without a
// system, the active connection's.
std::string SR_HISTEXPRESSION(int kind, const std::string& table, const std::string& key,
                              std::optional<platform::Date> date, int systemId);
std::string SR_HISTEXPRESSION(int kind, const std::string& table, const std::string& key,
                              std::optional<platform::Date> date = std::nullopt);
std::string SR_HISTEXPRESSIONWHERE(int kind, const std::string& table, const std::string& key,
                                   std::optional<platform::Date> date, int systemId, const std::string& alias);
std::string SR_HISTEXPRESSIONWHERE(int kind, const std::string& table, const std::string& key,
                                   std::optional<platform::Date> date, std::optional<int> systemId,
                                   const std::string& alias);
void resetHistAliasCounter();

bool SR_PHFILE(const platform::Value& name);

// Sets a column default on the active connection (PostgreSQL only) and commits.
void SR_SETFIELDDEFAULT(const std::string& table, const std::string& column, const platform::Value& value);
// The table driver of a work area (default: the current one), or four blanks.
std::string SR_GETRDDNAME(std::optional<int> area = std::nullopt);

}  // namespace vorel::sql
