#pragma once
// What the export says of each file beside its refused records: how the
// records it read add up (written, refused by reason, deleted ones passed
// over), the values whose bytes in the file were no clean value or which
// the server cannot hold as they are (each named in sqlerror.log), and a
// header that counts fewer records than the file holds. Its lines make the
// counts part of the export log.

#include <map>
#include <string>
#include <vector>

#include "platform/table/table_types.hpp"
#include "platform/table/work_area.hpp"
#include "platform/value/value.hpp"
#include "source/sql/field_types.hpp"

namespace vorel::app {

// The values of one record that do not reach the table as the file has
// them: a number or date field whose bytes are no clean value (the driver
// reads "12,50" as 12, "20241340" as no date), and, bound for PostgreSQL,
// a text or memo with a NUL byte, which no PostgreSQL text holds (the byte
// is left out). Each is named in sqlerror.log with the file, the record,
// the field, the value written and the bytes found.
class ExportValueCheck {
 public:
  // `family`: the columns of the server the values go to (its dialect's
  // family()).
  ExportValueCheck(std::string file, const std::vector<platform::FieldInfo>& fields, sql::ServerFamily family);

  // Names what record recno (its bytes and its values, 1-based as the
  // fields) does not carry unchanged; answers how many values it named.
  int check(long long recno, const std::string& bytes, const std::vector<platform::Value>& values) const;

 private:
  void name(long long recno, const platform::FieldInfo& f, const std::string& what) const;

  std::string file_;
  std::vector<platform::FieldInfo> fields_;
  sql::ServerFamily family_;
};

// The records a file's header does not count: those its size holds past
// the header's record count (0 when none).
long long recordsBeyondHeader(platform::WorkArea& dbf);

// The account of one file's records.
class FileCounts {
 public:
  explicit FileCounts(std::string file) : file_(std::move(file)) {}

  // A live record was read; the records between the last one and it are
  // deleted ones the copy passed over.
  void reached(long long recno);
  void written() { ++written_; }
  // Refused by the server, or by the copy, for this reason (empty: the
  // server's refusal of the record).
  void refused(const std::string& reason);
  void named(int values) { named_ += values; }
  void beyondHeader(long long header, long long records) {
    header_ = header;
    beyond_ = records;
  }

  // The file's lines for the log: after the copy went through its last
  // record (`last`, the header's count), or, when it stopped, up to the
  // record it stood on.
  std::vector<std::string> lines(long long last, bool stopped) const;
  // Whether the account says more than "every live record written as it
  // was" (a refusal, a value named, a stop, records past the header).
  bool telling(bool stopped) const;

 private:
  std::string file_;
  long long lastReached_ = 0;
  long long live_ = 0;
  long long deleted_ = 0;
  long long written_ = 0;
  std::map<std::string, long long> refused_;
  long long named_ = 0;
  long long header_ = 0;
  long long beyond_ = 0;
};

}  // namespace vorel::app
