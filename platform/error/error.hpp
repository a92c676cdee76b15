#pragma once
// The platform's error object, thrown as a C++ exception. Every layer raises
// it (connections, work areas, the table engine); the program's top level
// hands it to the default handler (error_handler.hpp).

#include <exception>
#include <string>
#include <vector>

#include "platform/value/value.hpp"

namespace vorel::platform {

// General codes the platform itself uses (the layers add their own numbers).
namespace gen {
inline constexpr int Arg = 1;          // argument error (wrong type)
inline constexpr int Bound = 2;        // array index out of range
inline constexpr int NoVar = 14;       // variable does not exist
inline constexpr int Open = 21;        // open error
inline constexpr int Create = 20;      // create error
inline constexpr int Read = 23;        // read error
inline constexpr int Write = 24;       // write error
inline constexpr int Corruption = 32;  // corrupt file
inline constexpr int DataType = 33;    // data type error
inline constexpr int DataWidth = 34;   // data width error
inline constexpr int NoFunc = 16;      // function not registered
inline constexpr int Syntax = 15;      // expression does not compile
inline constexpr int ZeroDiv = 5;      // division by zero
inline constexpr int Lock = 41;        // lock required / failed
inline constexpr int Unsupported = 30;
inline constexpr int NoAlias = 17;     // alias does not exist
inline constexpr int StrOverflow = 3;  // text result too long
}  // namespace gen

// A place in this program's source. The compilers' builtins stand in for
// std::source_location, which the fuzz build's compiler lacks with this
// standard library; as default arguments they give the caller's place.
struct SourcePlace {
  const char* file = "";
  const char* function = "";
  unsigned line = 0;

  const char* file_name() const { return file; }
  const char* function_name() const { return function; }
  unsigned line_number() const { return line; }

  static SourcePlace current(const char* file = __builtin_FILE(), const char* function = __builtin_FUNCTION(),
                             unsigned line = __builtin_LINE()) {
    return {file, function, line};
  }
};

struct Error : std::exception {
  int genCode = 0;
  int subCode = 0;
  int severity = 2;
  bool canRetry = false;
  bool canDefault = false;
  bool canSubstitute = false;
  std::string subSystem;
  std::string operation;
  std::string description;
  std::string fileName;
  int osCode = 0;
  std::vector<Value> args;
  // Where in this program the error object was made, for reports that name
  // the module, routine and line. An error built field by field has none
  // (empty names, line 0).
  SourcePlace raisedAt;

  Error() = default;
  Error(int gen, int sub, std::string subsystem, std::string desc, std::string oper = {},
        SourcePlace where = SourcePlace::current())
      : genCode(gen),
        subCode(sub),
        subSystem(std::move(subsystem)),
        operation(std::move(oper)),
        description(std::move(desc)),
        raisedAt(where) {}

  const char* what() const noexcept override { return description.c_str(); }

  // One line for logs and reports: "SUBSYS/gen  description: operation (file)".
  std::string summary() const;
};

// Shorthands for the platform's own raises (subsystem "BASE").
[[noreturn]] void raiseArgError(std::string operation, std::string desc = "Argument error");
[[noreturn]] void raiseBoundError(std::string operation);

}  // namespace vorel::platform
