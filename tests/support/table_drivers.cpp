/*
 * Puts the registration of both table drivers behind one call for test programs.
 */
#include "tests/support/table_drivers.hpp"

#include "platform/dbf/dbfntx_driver.hpp"
#include "source/sqlarea/driver/sqlarea_driver.hpp"

namespace vorel::test {

void registerTableDrivers() {
  platform::registerDbfntxDriver();
  sqlarea::registerSqlAreaDriver();
}

}  // namespace vorel::test
