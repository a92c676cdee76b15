#pragma once
// Connection strings: KEY=value pairs separated by semicolons. A value runs
// from the first "=" to the next ";", so it may hold "="; a value that must
// hold ";" (or begin with "{") is written in braces, {...}, with "}}" for a
// "}" inside. buildConnectionString writes that form, so any text arrives
// intact and no value can add or override another key.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorel::sql {

struct ConnectionPair {
  std::string key;    // as written; callers upper-case and trim it as they need
  std::string value;  // as written (not trimmed), braces resolved
  bool hasValue = false;
};

std::vector<ConnectionPair> splitConnectionString(std::string_view text);

// "KEY=value;KEY=value", bracing the values that need it.
std::string buildConnectionString(const std::vector<std::pair<std::string, std::string>>& pairs);
std::string connectionValue(std::string_view value);

// The string with the value of PWD replaced, for messages and logs.
std::string redactConnectionString(std::string_view text);

}  // namespace vorel::sql
