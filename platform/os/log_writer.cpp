/*
 * Composes a log line in memory and hands it to appendFile whole, so that one call opens, writes
 * and closes the log. The overloads for strings and for string views share buildLine and
 * appendLine.
 */
#include "platform/os/log_writer.hpp"

#include "platform/error/error.hpp"
#include "platform/os/file.hpp"
#include "platform/value/date.hpp"

namespace vorel::platform {
namespace {

template <typename Range>
std::string buildLine(const Range& items, bool withTimestamp) {
  std::string line;
  if (withTimestamp) {
    line = dtoc(today());
    line += ' ';
    line += timeText();
    line += ": ";
  }
  for (const auto& item : items) {
    // The last item gets its tab too: "a" and "b" give "a\tb\t\r\n".
    line.append(item);
    line += '\t';
  }
  line += "\r\n";
  return line;
}

// An Error, such as a failed open or write, becomes false; other exceptions pass through.
bool appendLine(std::string_view fileName, const std::string& line) {
  try {
    appendFile(fileName, line);
    return true;
  } catch (const Error&) {
    return false;
  }
}

}  // namespace

std::string logLine(std::span<const std::string> items, bool withTimestamp) { return buildLine(items, withTimestamp); }
std::string logLine(std::initializer_list<std::string_view> items, bool withTimestamp) {
  return buildLine(items, withTimestamp);
}

bool appendLogLine(std::string_view fileName, std::span<const std::string> items, bool withTimestamp) {
  return appendLine(fileName, buildLine(items, withTimestamp));
}

bool appendLogLine(std::string_view fileName, std::initializer_list<std::string_view> items, bool withTimestamp) {
  return appendLine(fileName, buildLine(items, withTimestamp));
}

}  // namespace vorel::platform
