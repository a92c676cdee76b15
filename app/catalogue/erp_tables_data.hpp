#pragma once
// The text of erp_tables.json, built into the program: the catalogue is
// never read from disk at run time. The definition is generated at build
// time from the JSON file (embed_text.cmake).

#include <string_view>

namespace vorel::app {

std::string_view erpTablesJson();

}  // namespace vorel::app
