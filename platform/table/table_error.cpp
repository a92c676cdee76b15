/*
 * Builds the engine's Error values and throws them; raiseNoTable() supplies fixed codes and goes
 * through raiseTableError(), which adds the file name and system code.
 */
#include "platform/table/table_error.hpp"

#include "platform/value/text.hpp"

namespace vorel::platform {

void raiseNoTable(const std::string& operation) {
  raiseTableError(tableErr::NoTable, tableErr::SubNoArea, "DBCMD", "Workarea not in use", operation);
}

// The upper-cased alias takes the place of the operation name in the error.
void raiseNoAlias(std::string_view alias) {
  Error e(gen::NoAlias, 1002, "BASE", "Alias does not exist", upper(alias));
  e.canRetry = true;
  throw e;
}

void raiseTableError(int genCode, int subCode, const std::string& subSystem, const std::string& description,
                     const std::string& operation, const std::string& fileName, int osCode) {
  Error e(genCode, subCode, subSystem, description, operation);
  e.fileName = fileName;
  e.osCode = osCode;
  throw e;
}

}  // namespace vorel::platform
