#pragma once
// The configuration file vorel.ini: enciphered by the ERP, read here and never
// written. After deciphering it holds the marker "-VOREL=" followed by a
// fixed-column record of type, user, password, database and host.

#include <cstddef>
#include <string>

#include "platform/value/value.hpp"

namespace vorel::app {

inline constexpr const char* kVorelIniFile = "vorel.ini";
inline constexpr const char* kVorelIniMarker = "-VOREL=";
inline constexpr const char* kDefaultIniKey = "vepro_tiklu_m_r";

// The key the file is deciphered with: the one set with SETINIKEY, else the
// environment variable VOREL_INI_KEY when it is set, else the ERP's default
// key. SETINIKEY returns the key in force before the call and sets a new one
// when given a non-empty text.
platform::Value SETINIKEY(const platform::Value& key = {});
std::string iniKey();
// Forgets a key set with SETINIKEY (tests).
void resetIniKey();

// The most vorel.ini may hold: its record is 181 characters after the marker,
// and text before the marker is the ERP's own (a few lines at most).
inline constexpr std::size_t kVorelIniMaxBytes = 8192;

// What stands as vorel.ini in the current folder: nothing, a regular file of
// at most kVorelIniMaxBytes, or something else (a folder, a FIFO, a device, a
// larger file), which is never read.
enum class IniFileState { Missing, Usable, Refused };
IniFileState vorelIniState();

// LER_ARQUIVO_INI: sets the five values to those of a missing file (type "M",
// user, password and database 20 blanks, host 120 blanks), then reads the
// file of the current folder. True when the marker was found; the values then
// come from the record, each without its surrounding blanks except the type.
// A file that is not usable (see vorelIniState) counts as an empty one.
bool LER_ARQUIVO_INI(std::string& type, std::string& user, std::string& password, std::string& database,
                     std::string& host);

}  // namespace vorel::app
