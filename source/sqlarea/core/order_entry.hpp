#pragma once
// The rows a work area keeps about its indexes: one OrderEntry per open
// order (aIndex) and one IndexRegistryRow per index registered for the table
// in SR_MGMNTINDEXES (aIndexMgmnt). Order creation fills them; the paging,
// seek and scope code reads them.

#include <string>
#include <utility>
#include <vector>

#include "platform/value/value.hpp"

namespace vorel::sqlarea {

// One key column of an order: its name and its 1-based position in aFields.
struct KeyColumn {
  std::string name;
  int position = 0;
};

struct OrderEntry {
  std::string ascendingOrderBy;            // 1: " ORDER BY  A.col, ..."
  std::string descendingOrderBy;           // 2: the same with DESC
  std::vector<KeyColumn> keyColumns;       // 3: the record-number column last
  std::string keyExpression;               // 4: right-trimmed
  std::string condition;                   // 5: SQL text of the FOR clause
  std::string reserved6;                   // 6: always empty text
  platform::Value reserved7, reserved8;    // 7, 8: always empty
  std::string tagName;                     // 9
  std::string bagName;                     // 10
  platform::Value topScope;                // 11: NIL = none
  platform::Value bottomScope;             // 12: NIL = none
  bool bottomScopeMarked = false;          // 12 holds the value + "|" to tell it from an equal top
  std::string scopeRestriction;            // 13
  std::string forwardTemplate;             // 14: keyset template, built on first use
  std::string backwardTemplate;            // 15
  int syntheticColumn = 0;                 // 16: INDKEY_ column in aFields, 0 = a real index
  bool descending = false;                 // 17
  platform::Value reserved18, reserved19;  // 18, 19: empty on MySQL and PostgreSQL
  platform::Value keySource;               // 20: key block, or the INDKEY_ column's position
  std::string registryName;                // 21: IDXNAME_ it came from ("Direct": from a column list)
};

struct IndexRegistryRow {
  std::string table;           // 1: TABLE_
  std::string signature;       // 2: SIGNATURE_
  std::string indexName;       // 3: IDXNAME_, trimmed
  std::string key;             // 4: IDXKEY_
  std::string forText;         // 5: IDXFOR_
  std::string column;          // 6: IDXCOL_ (three digits), empty for a real index
  std::string tag;             // 7: TAG_, trimmed
  std::string tagNumber;       // 8: TAGNUM_
  platform::Value keyBlock;    // 9
  platform::Value forBlock;    // 10: NIL unless IDXFOR_ begins with "#"
  platform::Value reserved11;  // 11
  platform::Value reserved12;  // 12
  int keyColumnPosition = 0;   // 13: INDKEY_nnn in aNames
  int forColumnPosition = 0;   // 14: INDFOR_nnn in aNames
};

}  // namespace vorel::sqlarea
