#pragma once
// The export's check that the database can name a column after each field of
// a file, made before any table is touched.

#include <string>

#include "platform/value/value.hpp"

namespace vorel::sql {
class SR_CONNECTION;
}

namespace vorel::app {

// Why the database of `connection` cannot hold a column under the name of
// every field of `structure` (the table engine's structure rows), so that
// the run would drop the file's table and then fail to make it or to fill it:
// a name the database refuses or gives back as another, two names MariaDB
// takes for one (it folds the case of letters
// beyond ASCII). Empty when it can hold them all. Only a file with a name
// that has bytes outside printable ASCII is asked of the server, with
// statements that read no table; without a connection nothing is asked.
std::string columnNameFault(const platform::Value& structure, sql::SR_CONNECTION* connection);

}  // namespace vorel::app
