#pragma once
// Helpers of the driver tests: readable values in failures and a temporary
// current folder for the logs the drivers write.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/value/value.hpp"

namespace vorel::platform {
// Readable values in test failures.
inline void PrintTo(const Value& v, std::ostream* os) {
  switch (v.type()) {
    case ValueType::Nil:
      *os << "NIL";
      break;
    case ValueType::Logical:
      *os << (v.asLogical() ? ".T." : ".F.");
      break;
    case ValueType::Number:
      *os << v.asNumber();
      break;
    case ValueType::Text:
      *os << '"' << v.asText() << '"';
      break;
    case ValueType::Date:
      *os << "date " << v.asDate().julian;
      break;
    case ValueType::Timestamp:
      *os << "ts " << v.asTimestamp().julian << "/" << v.asTimestamp().millis;
      break;
    default:
      *os << "value of type " << v.typeLetter();
      break;
  }
}
inline void PrintTo(const Timestamp& t, std::ostream* os) { *os << "ts " << t.julian << "/" << t.millis; }
inline void PrintTo(const Date& d, std::ostream* os) { *os << "date " << d.julian; }
}  // namespace vorel::platform

namespace vorel::test {

// Runs the test in a fresh temporary folder (the drivers write their logs to
// the current folder) and goes back afterwards.
class TempCwd {
 public:
  TempCwd() {
    old_ = std::filesystem::current_path();
    char tmpl[] = "/tmp/vorel_test_XXXXXX";
    dir_ = mkdtemp(tmpl);
    std::filesystem::current_path(dir_);
  }
  ~TempCwd() {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::filesystem::path& dir() const { return dir_; }
  std::string read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path old_, dir_;
};

}  // namespace vorel::test
