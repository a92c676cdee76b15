#pragma once
// The table drivers of the program, registered for the tests as the program
// entry registers them: "DBFNTX" (the default) first, then "SQLAREA".

namespace vorel::test {

// Registers both drivers; a second call changes nothing.
void registerTableDrivers();

}  // namespace vorel::test
