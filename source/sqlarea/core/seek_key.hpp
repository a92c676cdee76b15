#pragma once
// A key value split over the columns of an order, as the seek and the scopes
// turn it into SQL conditions, and the literal that matches a text prefix.

#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.hpp"
#include "source/sql/column_description.hpp"
#include "source/sqlarea/core/order_entry.hpp"

namespace vorel::sqlarea {

class SR_WORKAREA;

// One column's share of a text key.
struct KeyPiece {
  KeyColumn column;  // name and position in aFields
  const sql::ColumnDescription* field = nullptr;
  std::string text;            // the characters of the key that fell to the column
  platform::Value converted;   // the text as a value of the column's type
  bool shortOfColumn = false;  // the key ended inside this column
};

struct SplitKey {
  std::vector<KeyPiece> pieces;
  bool partial = false;  // some piece was shorter than its column (or a partial date)
};

// Splits a text key over the key columns of an order (all but the record-
// number column that closes it, at least one). like: a partial character
// piece gets "%" appended by the conversion. stopAtPercent: a piece that is
// "%" after trimming ends the split (scope values).
// periodEnd: a date or timestamp given in part stands for the end of the
// period it names (find-last, a bottom bound), not for its beginning.
SplitKey splitTextKey(SR_WORKAREA& wa, const OrderEntry& order, const std::string& key, bool like, bool stopAtPercent,
                      bool periodEnd = false);

// The literal of a LIKE pattern that matches every text beginning with
// prefix: "%", "_" and the escape character of the value stand for
// themselves, a "%" follows. Both servers take the backslash as the LIKE
// escape by default. PostgreSQL matches a character column without its
// trailing blanks, so there the prefix loses its own unless keepBlanks (a
// synthetic key, where the record number follows the blanks).
std::string likePrefixLiteral(SR_WORKAREA& wa, const std::string& prefix, bool keepBlanks = false);

// The condition that a key column's value begins with prefix, as the
// blank-padded field of the DBF does. The servers hand LIKE a character
// column's value without its trailing blanks ("ABC     " is 'ABC' to it),
// so a prefix that ends in blanks ("ABC ") also matches the value that is
// the prefix without them; a synthetic key keeps its blanks before the
// record number and needs no such term.
std::string prefixCondition(SR_WORKAREA& wa, const std::string& ref, const std::string& prefix, bool synthetic);

// The first date whose "YYYYMMDD" form is not below the digits of a partial
// date: the first day of the period it names ("20" gives 2000-01-01,
// "202403" 2024-03-01), as an index of DTOS keys finds it; digits that name
// no month or day ("202413") go on to the next one that exists.
platform::Date firstDateOfPrefix(const std::string& digits);
// The same for a timestamp given in part: the first millisecond of the period.
platform::Timestamp firstTimestampOfPrefix(const std::string& text);

// The last date whose "YYYYMMDD" form begins with the digits of a partial
// date ("2024" gives 2024-12-31, "202402" 2024-02-29): where a partial date
// read backward starts, so that the whole period lies ahead.
platform::Date lastDateOfPrefix(const std::string& digits);
// The same for a timestamp given in part ("YYYYMMDD HHMMSS" cut short): the
// last millisecond of the period ("2024" gives 2024-12-31 23:59:59.999).
platform::Timestamp lastTimestampOfPrefix(const std::string& text);

// NULL in a key column reads as the column's empty value (0, the blank text,
// the empty date) and stands first in the order; another program's rows may
// hold the empty value itself too. How a seek or a scope piece takes rows
// holding NULL:
//  - KeyOrder (seeks, which position on a row of the order): a NULL is the
//    empty piece (" = ", " >= ", " <= " an empty value) and lies before
//    every other value (" < ", " <= " a value);
//  - KeyValue (scopes, which keep the rows whose key lies in a range): a NULL
//    is the empty value, a number's 0 compared as a number, the blank text
//    and the empty date below every other text and date.
enum class NullRule { KeyOrder, KeyValue };
// Whether a NULL passes `column op value` (op " = ", " >= ", " > ", " <= ",
// " < " or " LIKE " with a prefix) under the rule.
bool nullPasses(const platform::Value& value, const std::string& op, NullRule rule);
// The comparison, widened by "OR ref IS NULL" when the column may hold NULL
// and a NULL passes it.
std::string withNulls(const std::string& comparison, const std::string& ref, const sql::ColumnDescription& column,
                      const platform::Value& value, const std::string& op, NullRule rule);
// The literal of a piece as a value, never NULL except for an empty date or
// timestamp, which the table can hold only as NULL: a blank or a zero piece
// compares as the blank or zero it is (the NULLs are withNulls' to take).
std::string pieceLiteral(SR_WORKAREA& wa, const KeyPiece& p, const platform::Value& value);

// A text of the code page as a collation blind to letter case and accents
// compares it: every letter in capitals without its accent ("jos\xE9" is
// "JOSE"). The servers' default collations make ties of such texts; a
// collation that tells some of them apart (a Swedish one keeps "\xC4"
// apart from "A") makes fewer ties, never more.
std::string blindText(std::string_view text);

// The operator and literal of a key comparison as they are sent. MariaDB
// keeps a REAL or DOUBLE column of fixed decimals rounded to them, but a
// negative value not always as the double nearest it: -0.01 is held a few
// units of the last bit below -0.01. An index range for ">= -0.01" then
// starts above the held value and passes over every row holding it, where
// the same compare without the index keeps them (">", "<=", "<" and "="
// agree with it). So " >= " with a negative number on a number column with
// decimals is sent half a unit of its last decimal lower where the dialect
// says so (lowersNegativeDecimalBounds: the MySQL family): the same rows for
// a column that holds those decimals, and a bound clear of the rounding.
// Every other comparison is op + literal.
std::string comparedTo(int systemId, const sql::ColumnDescription& column, const std::string& op,
                       const std::string& literal);

// The top (or bottom) scope value of an order as it was set.
platform::Value scopeValueAsSet(const OrderEntry& e, bool bottom);

// The current order of an area, null for the natural order.
OrderEntry* currentOrderEntry(SR_WORKAREA& wa);

}  // namespace vorel::sqlarea
