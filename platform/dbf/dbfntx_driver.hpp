#pragma once
// The "DBFNTX" driver: DBF tables with DBT memos and NTX indexes. The
// program registers it once at start-up, before any table is opened; it is
// the engine's default driver.

namespace vorel::platform {

// Registers the driver (a second call does nothing); answers 0 when it was
// newly registered, 1 when it already was.
int registerDbfntxDriver();

}  // namespace vorel::platform
