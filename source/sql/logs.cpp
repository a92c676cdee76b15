/*
 * Writes lists of values as lines of the text logs and raises the layer's runtime error.
 * SR_LOGFILE does the writing; SR_MSGLOGFILE and SR_RUNTIMEERR both reach "sqlerror.log" through
 * it, and the runtime error is logged before it is thrown.
 */
#include "source/sql/logs.hpp"

#include "platform/os/file.hpp"
#include "platform/os/log_writer.hpp"
#include "source/sql/literals.hpp"
#include "source/sql/text_form.hpp"

namespace vorel::sql {

using platform::Value;
namespace tf = textform;

void SR_LOGFILE(const std::string& file, const std::vector<Value>& items, bool timeStamp) {
  std::vector<std::string> texts;
  for (const Value& item : items) {
    if (item.isNil()) break;
    texts.push_back(SR_VAL2CHARQ(item));
  }
  std::string line = platform::logLine(texts, timeStamp);
  // An unstamped line whose first item is empty starts with that item's TAB, which is cut here. A
  // line of nothing but blanks loses its CR LF as well and becomes empty.
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n')) ++i;
  line.erase(0, i);
  try {
    platform::appendFile(file, line);
  } catch (const platform::Error&) {
    // A log that cannot be written must not end the statement being logged.
  }
}

void SR_MSGLOGFILE(std::initializer_list<Value> values) {
  std::vector<Value> items;
  for (const Value& v : values) {
    if (items.size() == 9) break;
    items.push_back(v);
  }
  SR_LOGFILE("sqlerror.log", items);
}

platform::Error makeRuntimeError(const std::string& text, const std::string& subSystem, const std::string& operation) {
  platform::Error e(99, 0, subSystem, text + " - RollBack executed.", operation);
  e.severity = 2;
  e.canRetry = true;
  e.canDefault = false;
  e.canSubstitute = false;
  e.osCode = 0;
  return e;
}

void SR_RUNTIMEERR(const std::string& operation, const std::string& description) {
  std::string text = tf::trim(description);
  platform::Error e = makeRuntimeError(text, "SQLAREA", operation);
  // The log gets the bare description; the " - RollBack executed." ending stands only in the error
  // object.
  SR_LOGFILE("sqlerror.log", {Value(text)});
  throw e;
}

}  // namespace vorel::sql
