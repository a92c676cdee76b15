#pragma once
// The SELECT that reads rows of a table area into its cache: the first page
// of a go-top or go-bottom, the one row of a go-to, and the page a skip reads
// past the rows the ring holds. One builder for the four, so that their texts
// differ only in the parts that differ.

#include <string>
#include <vector>

namespace vorel::sqlarea {

class SR_WORKAREA;

struct PageSelect {
  std::string limitHead;                // after SELECT: the row-limit text of the system
  std::string columns;                  // the select list (GetSelectList)
  std::string table;                    // cQualifiedTableName, read as A
  std::string where;                    // " WHERE ..." as it follows the FROM; may be empty
  std::vector<std::string> unionTerms;  // PostgreSQL keyset terms: each read by a SELECT of its own
  std::string orderBy;
  std::string limitTail;  // the row-limit text at the end
  std::string comment;    // empty unless the connection asks for comments

  // The statement. With union terms, every term reads its page in a
  // sub-select and the union is ordered again (without the alias A).
  std::string text() const;
};

// The first page of the current order (top) or its last page (bottom), of
// the area's current page size.
PageSelect firstPageSelect(SR_WORKAREA& wa, bool top);
// The row with record number n.
PageSelect recordSelect(SR_WORKAREA& wa, double n);
// The page after (direction 1) or before (2) the current row, of the area's
// current page size.
PageSelect nextPageSelect(SR_WORKAREA& wa, int direction);

}  // namespace vorel::sqlarea
