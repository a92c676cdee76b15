#pragma once
// The layer's numbered failure messages, in seven language tables of 32
// texts each (Latin-1 bytes). The work area also uses a message number as the
// sub-code of the errors it raises.

#include <string>

#include "platform/value/value.hpp"

namespace vorel::sql {

// Message n in the base language; "" outside 1..32.
std::string SR_MSG(int n);
int SR_GETERRMESSAGEMAX();

// Each returns the previous number. SR_SETMSGCOUNT takes any number; the
// language setters take a number from 1 to the language count, else ignore it.
platform::Value SR_SETMSGCOUNT(const platform::Value& n = {});
platform::Value SR_SETBASELANG(const platform::Value& n = {});
platform::Value SR_SETSECONDLANG(const platform::Value& n = {});
platform::Value SR_SETROOTLANG(const platform::Value& n = {});

// Readers for the row converters and the work area (multi-language memos).
int SR_GETBASELANG();
int SR_GETSECONDLANG();
int SR_GETROOTLANG();

// The start-up state: seven languages, base and second 1, root 2.
void SR_INIT2();

// Message numbers the connection layer itself raises.
namespace msg {
inline constexpr int UndefinedSqlType = 2;
inline constexpr int InvalidRecord = 6;
inline constexpr int NotConnected = 7;
inline constexpr int UnsupportedDatabase = 22;
}  // namespace msg

}  // namespace vorel::sql
