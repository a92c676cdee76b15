// The driver's cache walk: one row per call through the record cache, with
// the driver's own go-bottom and go-to as the fall-backs of a step back from
// the phantom record.

#include "source/sqlarea/cache_walk.hpp"
#include "source/sqlarea/sqlarea_driver.hpp"

namespace vorel::sqlarea {

bool SqlWorkAreaRecord::skipRaw(long long count) {
  EnginePosition pos{bof_, eof_, found_};
  const FallbackMoves moves{[this] { goBottom(); }, [this](RecNo recno) { goToId(Value(recno)); }};
  sqlarea::skipRaw(*object_, count, pos, afterDeletion_, moves);
  bof_ = pos.bof;
  eof_ = pos.eof;
  found_ = pos.found;
  if (count != 0 && !relations().empty()) syncChildren();
  return true;
}

}  // namespace vorel::sqlarea
