// The select list of row reads, lazy single-column reads, the WHERE
// restrictions of every row read, and the counting answers.

#include "source/sqlarea/area_support.hpp"
#include "source/sqlarea/sr_workarea.hpp"

namespace vorel::sqlarea {

long long SR_WORKAREA::sqlRecSize() {
  long long size = 0;
  for (const auto& f : aFields) size += f.length;
  return size;
}

}  // namespace vorel::sqlarea
