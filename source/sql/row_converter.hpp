#pragma once
// Turns the text of one column, as a server sends it, into a platform value,
// by the column's SqlTypeCode. Both drivers use it; they differ only in how a
// logical is spelled, in XML columns and in the log file that notes a type the
// converter cannot read.

#include <optional>
#include <string>
#include <string_view>

#include "platform/error/error.hpp"
#include "platform/value/value.hpp"
#include "source/sql/column_description.hpp"

namespace vorel::sql {

enum class RowDialect { MySql, PostgreSql };

// Memo texts may hold values the layer stored in an encoded form (the serial
// form, JSON, multi-language texts). Decoding them needs the layer's switches
// and its deserialiser; the driver class hands a decoder in. Without one a
// memo reads as its text.
class MemoDecoder {
 public:
  virtual ~MemoDecoder() = default;
  // The value of a non-empty memo text.
  virtual platform::Value decode(std::string_view text, bool translate) const = 0;
  // The value of a non-empty XML column (PostgreSQL).
  virtual platform::Value decodeXml(std::string_view text) const { return platform::Value(std::string(text)); }
};

// The converted value; NIL for a type code the converter does not know (a line
// then goes to "mysql.log" or "pgs.log" in the current folder).
platform::Value convertColumnText(const ColumnDescription& col, std::string_view text, bool translate,
                                  RowDialect dialect, const MemoDecoder* memo = nullptr);

// The same, into an existing value: a text column reuses the value's own
// storage, so a row read into the slot it read into before allocates nothing.
void convertColumnTextInto(platform::Value& out, const ColumnDescription& col, std::string_view text, bool translate,
                           RowDialect dialect, const MemoDecoder* memo = nullptr);

// A value that would be read changed is refused, not converted: the error
// names the column and what it holds (text cut to 40 bytes), and why; its
// first argument is the column's name.
[[noreturn]] void refuseColumnValue(const ColumnDescription& col, std::string_view text, RowDialect dialect,
                                    const std::string& why);
// The column a refusal of refuseColumnValue names; nothing for any other error.
std::optional<std::string> refusedColumn(const platform::Error& e);

// Readers of the servers' text forms, exposed for the tests and for callers
// that read single values (the version query, the backend id).
platform::Date dateFromIsoText(std::string_view text);         // YYYY-MM-DD; empty when not a date
platform::Date dateFromCompactText(std::string_view text);     // YYYYMMDD; empty when not a date
platform::Timestamp timestampFromText(std::string_view text);  // YYYY-MM-DD HH:MM:SS[.fff][zone]
platform::Timestamp timeOfDayFromText(std::string_view text);  // [-]H+:MM:SS[.fff], no date
platform::Value numberFromText(std::string_view text, int length, int decimals);

// The file a dialect writes its conversion notes to.
const char* driverLogFile(RowDialect dialect);
// Appends one line (a line feed is added) to a driver log in the current folder.
void appendDriverLog(RowDialect dialect, std::string_view line);

}  // namespace vorel::sql
