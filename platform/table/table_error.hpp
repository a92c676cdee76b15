#pragma once
// The errors the table engine itself raises (subsystem "DBCMD" for the
// commands, the driver's name for driver failures).

#include <string>
#include <string_view>

#include "platform/error/error.hpp"

namespace vorel::platform {

namespace tableErr {
inline constexpr int NoTable = 35;        // general code: no table in use in the area
inline constexpr int SubNoArea = 2001;    // ... sub-code
inline constexpr int SubArgument = 1001;  // bad argument to a table command
inline constexpr int SubNoDriver = 1015;  // driver name not registered
inline constexpr int SubAlias = 1002;     // alias already in use
inline constexpr int SubOpen = 1001;      // the open error's sub-code
inline constexpr int SubCorrupt = 1012;   // file contents do not fit the format
inline constexpr int SubFormat = 1013;    // a file format the driver does not read
inline constexpr int SubCreate = 1004;
inline constexpr int SubRead = 1010;
inline constexpr int SubWrite = 1011;
inline constexpr int SubLockRequired = 1022;
inline constexpr int SubReadOnly = 1025;
inline constexpr int SubNoOrder = 1020;
inline constexpr int SubKeyType = 1026;
// An open refused because the name holds no regular file (a folder, a FIFO,
// a device): the runs name it so.
inline constexpr int SubNotRegular = 1014;
}  // namespace tableErr

[[noreturn]] void raiseNoTable(const std::string& operation);
// "Alias does not exist": no open area has the alias. Retry is offered, as
// another routine may open it meanwhile.
[[noreturn]] void raiseNoAlias(std::string_view alias);
[[noreturn]] void raiseTableError(int genCode, int subCode, const std::string& subSystem,
                                  const std::string& description, const std::string& operation,
                                  const std::string& fileName = {}, int osCode = 0);

}  // namespace vorel::platform
