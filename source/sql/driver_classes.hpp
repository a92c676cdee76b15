#pragma once
// The driver classes the registry can create by name.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "source/sql/connection.hpp"

namespace vorel::sql {

using ConnectionClassTable = std::map<std::string, std::function<std::shared_ptr<SR_CONNECTION>()>>;

// Fills the table with the classes this build links ("SR_MYSQL", "SR_PGS").
void installDriverClasses(ConnectionClassTable& table);

}  // namespace vorel::sql
