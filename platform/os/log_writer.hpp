#pragma once
// The text log line of the layers' logs ("sqlerror.log" and friends): the date
// in the current date format, a blank, the time hh:mm:ss, ": ", then each item
// followed by a tab, then CR LF. Without the time stamp (statement traces) the
// line is only the items and CR LF. Each call opens, appends and closes the
// file, so several processes can share a log.

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace vorel::platform {

// The line itself (for tests and for callers that collect lines).
std::string logLine(std::span<const std::string> items, bool withTimestamp = true);
std::string logLine(std::initializer_list<std::string_view> items, bool withTimestamp = true);

// Appends the line to the file (created when missing). A log that cannot be
// written must not end the operation being logged: returns false instead.
bool appendLogLine(std::string_view fileName, std::span<const std::string> items, bool withTimestamp = true);
bool appendLogLine(std::string_view fileName, std::initializer_list<std::string_view> items, bool withTimestamp = true);

}  // namespace vorel::platform
