#pragma once
// The table-info array that the table-info block answers for a file name
// (15 slots, padded to 16), read once into named members: the open and the
// create of an area take their members from here. The array itself goes
// into the table-info cache row, from which a later open of the file reads
// it again, so the two changes an area makes to it are written through.

#include <optional>
#include <string>
#include <vector>

#include "platform/value/value.hpp"

namespace vorel::sqlarea {

class TableInfo {
 public:
  TableInfo() = default;
  // The array as the block answered it (or as a cache row kept it).
  static TableInfo read(platform::Value array);
  // The table info of a SELECT text, as the open makes it itself.
  static TableInfo ofQuery(const std::string& select);

  std::string tableName;             // 1
  std::vector<std::string> filters;  // 2: SQL texts
  std::string keyColumn;             // 3: trimmed, upper-case
  int relationType = 0;              // 4
  std::string owner;                 // 5
  std::optional<bool> allInCache;    // 6: none = the connection's setting
  std::string customSql;             // 7
  bool canInsert = false;            // 8
  bool canUpdate = false;            // 9
  bool canDelete = false;            // 10
  bool historic = false;             // 11
  std::string recnoName;             // 12: as given; empty = the default name
  std::string deletedName;           // 13: as given; empty = the default name
  platform::Value connection;        // 14: empty = the area's own
  // 15, the qualified name, is not read
  bool useTransact = false;  // 16: the transaction connection

  // Slot 6 left empty takes the connection's all-in-cache setting.
  void defaultAllInCache(bool setting);
  // A table created as historic is historic also where the block said not.
  void setHistoric(bool on);
  // The array with those two changes, for the cache row.
  const platform::Value& array() const { return array_; }

 private:
  platform::Value array_;
};

}  // namespace vorel::sqlarea
