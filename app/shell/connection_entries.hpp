#pragma once
// Connecting with the entries that a form or vorel.ini gives, and the shared
// variables that remember a successful connection.

#include <string>

#include "platform/value/value.hpp"

namespace vorel::app {

// The same test the connection itself makes: a type beginning with "P" is
// PostgreSQL, anything else MySQL.
bool isPostgresType(const platform::Value& type);
bool isPostgresType(const std::string& type);
// The connection type (sql::conntype) of a server type entry.
int serverConnectionType(const platform::Value& type);

// SR_ADDCONNECTION(nType, the connection text of the entries): the new
// connection's number, or -1 when it was refused (with `failure`, the words
// for a server that did not answer in time). A password that cannot be part
// of a connection text is refused before any server is asked; the error log
// says why, without the password. A setting of seconds the text carries
// that is no whole number (LOCKWAIT=abc, CONNTIMEOUT=0) is named first, in
// the log and on the status line, for kSettingNoteSeconds.
int connectWithEntries(int nType, const std::string& host, const std::string& database, const std::string& user,
                       const std::string& password, std::string* failure = nullptr);
inline constexpr double kSettingNoteSeconds = 3;

// Connects with the entries WBANCOD, WARQUI, WBASED, WUSUAR and WSENHA (the
// type serverConnectionType gives) and leaves the number in NCNN. Connected: the
// active connection's row locks fail at once instead of waiting, and the
// active-connection variables take the entries. Refused: the message, NCNN
// 0, and false.
bool connectWithEntryVariables();

}  // namespace vorel::app
